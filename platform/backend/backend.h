// What the platform core needs of the machine: the outputs (monitors), OS
// windows to show 8-bit surfaces in, input events, the pointer, and a
// millisecond clock. What only a desktop with other programs' windows and
// shared resources can offer is a separate, optional interface
// (DesktopServices). The core never sees SDL or X; only the backends do.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// Key codes the backends report are the platform's virtual keys (VK_*).
struct BackendEvent {
    enum class Type {
        None,
        KeyDown,        // vk, repeat
        KeyUp,          // vk
        Text,           // text: UTF-8 of typed characters
        MouseMove,      // x, y in screen pixels
        ButtonDown,     // button 0 left, 1 right, 2 middle; x, y
        ButtonUp,       // button; x, y
        FocusGained,    // window
        FocusLost,      // window
        CloseRequest,   // window: the desktop asks the window to close
        Exposed,        // window must be presented again
        WindowLost,     // window: another program destroyed or unmapped it; the
                        // backend has put a new one in its place, shown and
                        // grabbed as before, to be presented again
        OutputsChanged, // an output came, went, moved or changed size:
                        // outputs() answers the new list
        Quit,           // a termination signal or the end of the session
    };
    Type type = Type::None;
    int window = 0; // backend window id, 0 when none applies
    std::uint16_t vk = 0;
    bool repeat = false;
    int button = 0;
    int x = 0;
    int y = 0;
    std::string text;
};

// One monitor as the backend sees it. Positions count screen pixels from
// the primary output's top-left corner, so the primary is at (0, 0) and
// another output may lie at negative coordinates.
struct BackendOutput {
    int id = 0;       // > 0, kept while the output exists; never reused for another
    std::string name; // the system's name for it ("DP-1"), may be empty
    int x = 0, y = 0, width = 1, height = 1;
    int scale = 1; // the output's own integer scale, 1 where the system has none
    bool primary = false;
};

struct BackendWindowSpec {
    int x = 0, y = 0, width = 1, height = 1; // screen pixels of the client area
    std::string title;                       // UTF-8
    // Borderless and covering one output exactly: the output of that id, or
    // the primary one for 0. x, y, width and height are then that output's.
    bool fullscreen = false;
    int output = 0;
    bool topmost = false;
    bool decorated = true; // the desktop draws its frame and caption
    int modalFor = 0;      // backend window to stay in front of, 0 none
};

// What a desktop shared with other programs offers on top of the core: their
// active window, stacking over it, the desktop's resources, and the input
// taken before the saver covers the screen. A backend without such a desktop
// (a host's window, a compositor's lock surface) offers none of it.
class DesktopServices {
  public:
    virtual ~DesktopServices() = default;

    // The desktop's active window when it belongs to another program: its
    // native id and its client area in screen pixels. False when there is
    // none or the desktop does not say.
    struct ForeignWindow {
        unsigned long id = 0;
        int x = 0, y = 0, width = 0, height = 0;
    };
    virtual bool activeForeignWindow(ForeignWindow*) = 0;

    // Keeps a backend window, not yet shown, in front of another program's
    // window (the native id activeForeignWindow gave), as its dialog.
    virtual void stackOver(int window, unsigned long foreign) = 0;

    // The desktop's resources as text of "name:\tvalue" lines, where the
    // desktop's Xft.dpi is; empty when there are none.
    virtual std::string desktopResources() = 0;

    // Takes the keyboard and the pointer for this process before a window
    // covers the screen, waiting up to waitMs while another program holds
    // them; false when the keyboard stays taken. What it took passes to the
    // window that grabs the input next.
    virtual bool holdInputForCover(std::uint32_t waitMs) = 0;
};

// What changed in a frame since the window's previous one, for a backend
// that still holds that previous frame converted: only the marked blocks of
// pixels hold a new index or one whose colour moved, and only the
// rectangles need to reach the screen again.
struct FrameChanges {
    // Bit c of a row stands for columns [c << columnShift, (c + 1) << columnShift).
    int columnShift = 6;
    const std::uint64_t* rows = nullptr; // one word per row of the frame
    struct Rect {
        int x, y, width, height;
    };
    const Rect* rects = nullptr; // together they cover every marked block
    int rectCount = 0;
};

class Backend {
  public:
    virtual ~Backend() = default;

    // Every output, the primary among them; never empty. Answered from what
    // the backend last heard, without a round trip: an OutputsChanged event
    // says when it changes.
    virtual std::vector<BackendOutput> outputs() const = 0;
    // The primary output's size, from outputs().
    int screenWidth() const;
    int screenHeight() const;

    // Milliseconds of a monotonic clock, wrapping at 32 bits.
    virtual std::uint32_t ticks() = 0;

    virtual int createWindow(const BackendWindowSpec& spec) = 0;
    virtual void destroyWindow(int window) = 0;
    virtual void moveWindow(int window, int x, int y, int width, int height) = 0;
    virtual void setTitle(int window, const std::string& title) = 0;
    virtual void showWindow(int window, bool show) = 0;
    virtual void raiseWindow(int window) = 0;
    // Keyboard and pointer go to this window only while grabbed.
    virtual void grabInput(int window, bool grab) = 0;

    // Shows one frame: width x height palette indices with the given row
    // pitch, looked up in a 256-entry table of 0x00RRGGBB colours.
    virtual void present(int window, const std::uint8_t* pixels, int width, int height, int pitch,
                         const std::uint32_t* colours) = 0;
    // The same frame when the window showed the previous one of the same
    // size: a backend that keeps what it showed converts and copies only the
    // changes; one that does not shows the whole frame.
    virtual void presentChanges(int window, const std::uint8_t* pixels, int width, int height,
                                int pitch, const std::uint32_t* colours,
                                const FrameChanges& changes) {
        (void)changes;
        present(window, pixels, width, height, pitch, colours);
    }

    virtual void getCursorPos(int* x, int* y) = 0;
    virtual void setCursorPos(int x, int y) = 0;
    virtual void showCursor(bool show) = 0;

    // Takes the next pending event without waiting; false when none.
    virtual bool pollEvent(BackendEvent* event) = 0;
    // Waits until an event is pending or the clock reaches untilTick (a tick
    // count); waitForever ignores untilTick.
    virtual void waitEvent(std::uint32_t untilTick, bool waitForever) = 0;

    // The desktop services this backend offers; null when it has none.
    virtual DesktopServices* desktop() { return nullptr; }
};

// The primary output of a list (the first when none says it is).
BackendOutput PrimaryOutput(const std::vector<BackendOutput>& outputs);

Backend& CurrentBackend();
void InstallBackend(std::unique_ptr<Backend> backend);
bool HasBackend();

} // namespace platform
