// The core's record of a window, for the parts of the platform (drawing, dialogs, controls,
// backends) that work on windows directly.
#pragma once

#include "platform/pixels/surface.h"
#include "platform/platform.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// Per-window data that a control class or the dialog manager keeps; the
// window owns it and deletes it after WM_DESTROY.
struct WindowExtension {
    virtual ~WindowExtension() = default;
};

struct Window {
    HWND handle = 0;
    std::string className;
    WNDPROC proc = nullptr;
    UINT classStyle = 0;
    HBRUSH background = 0;
    HICON icon = 0;
    DWORD style = 0;
    DWORD exStyle = 0;
    HWND parent = 0; // child windows: the parent
    HWND owner = 0;  // top-level windows: the owner
    HINSTANCE instance = 0;
    WORD id = 0;      // child windows: the control id
    std::string text; // 8-bit text in the platform's character set
    // Window rectangle: for a child in its parent's client coordinates, for a
    // top-level window in screen coordinates.
    RECT rect{};
    // Non-client insets: the client area is rect shrunk by these.
    INT16 ncLeft = 0, ncTop = 0, ncRight = 0, ncBottom = 0;
    std::vector<BYTE> extra; // window extra bytes
    LONG userLong = 0;
    std::vector<HWND> children; // bottom to top
    bool destroying = false;
    bool needsPaint = false;
    bool needsErase = false;
    bool everShown = false;
    bool ncDirty = true; // frame and caption must be drawn again
    HMENU systemMenu = 0;
    bool closeGrayed = false; // SC_CLOSE greyed in the system menu
    // Top-level windows only: what they draw into, and where it is shown.
    std::unique_ptr<Surface> surface;
    int backendWindow = 0; // 0 when composited into the owner's backend window
    HWND displayHost = 0;  // the top-level window whose backend window shows it
    std::unique_ptr<WindowExtension> extension;
    std::unique_ptr<WindowData> programData; // the program's own record, see SetWindowData
    // Another program's window on the desktop, known by its native id: it
    // can own our windows (which then stay in front of it) and nothing else.
    unsigned long foreignId = 0;
    // Top-level windows only: drawn in the screen's own pixels (one that
    // covers the screen, the saver's), its rect and surface counting those;
    // every other window's units are pixels of the display scale.
    bool screenPixels = false;

    bool isChild() const { return (style & WS_CHILD) != 0; }
    bool visible() const { return (style & WS_VISIBLE) != 0; }
    bool enabled() const { return (style & WS_DISABLED) == 0; }
    INT16 width() const { return static_cast<INT16>(rect.right - rect.left); }
    INT16 height() const { return static_cast<INT16>(rect.bottom - rect.top); }
};

// The window of a handle, or null for a stale, foreign or destroyed one.
Window* FindWindowRecord(HWND hwnd);

// Counts the changes to what a drawing context derives from its window
// (windows made or gone, moved, sized, shown, hidden, restyled), so that a
// context can keep its surface, origin and clip while the count stays put.
// Whatever changes a window's rect, insets, style, surface or parent calls
// LayoutChanged.
inline std::uint64_t layoutGeneration = 1;
inline void LayoutChanged() {
    ++layoutGeneration;
}

// The top-level window that a window belongs to (itself when top-level).
Window* TopLevelOf(Window* w);

// Screen pixels per unit of a top-level window's rect and surface.
int PixelScaleOf(const Window* top);
// A top-level window's units (of its rect and surface) in screen
// coordinates, rounded down or up, and screen coordinates in its units.
int UnitsToScreen(const Window* top, int units, bool roundUp = false);
int ScreenToUnits(const Window* top, int screen);
// A top-level window's rectangle in screen coordinates, and in the
// screen's own pixels (where its backend window goes).
RECT ScreenRectOf(const Window* top);
RECT PixelRectOf(const Window* top);

// The client rectangle of a window in screen coordinates, and in the
// coordinates of its top-level window's surface.
RECT ClientRectOnScreen(const Window* w);
RECT ClientRectOnSurface(const Window* w);
// The part of the client area that is visible through all its ancestors, in
// surface coordinates (empty when hidden).
RECT VisibleClientOnSurface(const Window* w);

// Top-level windows, bottom to top.
const std::vector<HWND>& TopLevelOrder();
void BringToTop(HWND hwnd);

// Marks a top-level window's surface as changed so that it is presented.
void MarkDirty(Window* topLevel);

// Non-client parts that the platform draws itself (caption and frame of a
// window shown over another of its windows, such as a dialog over the saver).
// The dialog code installs these; without them such windows have no frame.
struct NonClientHooks {
    // Insets of the frame for a window of this style drawn by us.
    void (*insets)(DWORD style, DWORD exStyle, INT16* left, INT16* top, INT16* right,
                   INT16* bottom) = nullptr;
    // Draws the frame and caption into the window's surface.
    void (*paint)(Window* w, bool active) = nullptr;
    // A button press at a screen point inside the frame; answers true when
    // it was taken (the system-menu box, the close box).
    bool (*mouseDown)(Window* w, POINT screen) = nullptr;
    // After a mouseDown that was taken, the pointer's moves and the release
    // go to the same window until the release.
    void (*mouseMove)(Window* w, POINT screen) = nullptr;
    void (*mouseUp)(Window* w, POINT screen) = nullptr;
};
NonClientHooks& NonClient();

// True when the top-level window is drawn by us inside another window's
// backend window (its frame is ours), false when it has its own.
bool IsOverlay(const Window* topLevel);

} // namespace platform
