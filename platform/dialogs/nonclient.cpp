// The frames and captions of our top-level windows: a dialog frame, a
// caption with the system-menu box and a close button, dragging by the
// caption.
#include "platform/context/context.h"
#include "platform/controls/painter.h"
#include "platform/dialogs/dialog_manager.h"

#include <algorithm>

namespace platform {
namespace {

constexpr INT16 kFrame = 4;    // modal and dialog frames
constexpr INT16 kBorder = 1;   // WS_BORDER alone
constexpr INT16 kCaption = 19; // caption bar, its bottom line included

// WS_CAPTION is made of two bits, WS_BORDER and WS_DLGFRAME. A plain nonzero test would take a
// window with only a thin border for a captioned one.
bool HasCaption(DWORD style) {
    return (style & WS_CAPTION) == WS_CAPTION;
}
bool HasDialogFrame(DWORD style, DWORD exStyle) {
    return (exStyle & WS_EX_DLGMODALFRAME) || (style & DS_MODALFRAME) ||
           ((style & WS_DLGFRAME) && !(style & WS_BORDER)) || HasCaption(style);
}

// A captioned window gets 4 pixels at the left, right and bottom and 4 + 19 = 23 at the top.
// WS_BORDER alone gives 1 on each side, and a window with neither gets 0.
void Insets(DWORD style, DWORD exStyle, INT16* left, INT16* top, INT16* right, INT16* bottom) {
    INT16 f = 0;
    if (HasDialogFrame(style, exStyle))
        f = kFrame;
    else if (style & WS_BORDER)
        f = kBorder;
    *left = *right = *bottom = f;
    *top = static_cast<INT16>(f + (HasCaption(style) ? kCaption : 0));
}

// Positions relative to the window's top left corner. Without WS_SYSMENU the menu and close boxes
// stay empty, and Inside is then false for every point.
struct Boxes {
    RECT caption{}, menu{}, close{};
};

// Painting and hit testing both take their boxes from here, so what is drawn and what reacts stay
// in step. In a window 200 wide with a frame of 4, the caption spans y 4 to 22 and the close box x
// 179 to 195, y 5 to 21, with the far edges excluded.
Boxes BoxesOf(const Window* w) {
    Boxes b;
    INT16 f = w->ncLeft;
    b.caption = MakeRect(f, f, w->width() - f, f + kCaption - 1);
    INT16 h = static_cast<INT16>(kCaption - 1);
    if (w->style & WS_SYSMENU) {
        b.menu = MakeRect(f, f, f + h, f + h);
        b.close = MakeRect(w->width() - f - h + 1, f + 1, w->width() - f - 1, f + h - 1);
    }
    return b;
}

// Right and bottom are excluded, so boxes that touch do not share a pixel.
bool Inside(const RECT& r, int x, int y) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// Holds the pointer and window position at the press. Moves are worked out from these and not from
// the last step, so a window stopped at a limit falls back in line with the pointer when it
// returns.
struct Drag {
    HWND window = 0;
    enum { None, Move, Close } what = None;
    POINT start{};
    RECT startRect{};
    bool closePressed = false;
};
// The one drag of a frame or close box under way.
Drag& CurrentDrag() {
    return ContextState<Drag>();
}

void Paint(Window* w, bool active) {
    if (!w || !w->surface || !(w->ncLeft || w->ncTop)) return;
    Surface* s = w->surface.get();
    Painter c(s, 0, 0, MakeRect(0, 0, s->width, s->height));
    RECT all{0, 0, w->width(), w->height()};
    INT16 f = w->ncLeft;
    // The thin border is just an outline; caption and raised band belong to the wider frame.
    if (f == kBorder) {
        c.frame(all, kFrameColour);
        return;
    }
    // The frame: black outline, a raised grey band, and a line to the client.
    c.frame(all, kFrameColour);
    RECT band = Inset(all, 1, 1);
    // With a frame of 4 this draws two grey rings, between the black outline and the inner black
    // line.
    for (int i = 0; i < f - 2; ++i)
        c.frame(Inset(band, i, i), kFaceColour);
    c.hline(band.left, band.right - 1, band.top, kHighlightColour);
    c.vline(band.left, band.top, band.bottom - 1, kHighlightColour);
    // Drawn after the highlight, so the shadow owns the corners where the two meet.
    c.hline(band.left, band.right, band.bottom - 1, kShadowColour);
    c.vline(band.right - 1, band.top, band.bottom, kShadowColour);
    c.frame(Inset(all, f - 1, f - 1), kFrameColour);
    if (!HasCaption(w->style)) return;
    Boxes b = BoxesOf(w);
    std::uint8_t bar = active ? kActiveCaptionColour : kInactiveCaptionColour;
    c.fill(b.caption, bar);
    c.hline(b.caption.left, b.caption.right, b.caption.bottom, kFrameColour);
    RECT textBox = b.caption;
    if (w->style & WS_SYSMENU) {
        // System-menu box: a grey square with its bar.
        c.fill(b.menu, kFaceColour);
        c.vline(b.menu.right, b.menu.top, b.menu.bottom, kFrameColour);
        int cy = (b.menu.top + b.menu.bottom) / 2;
        c.fill(b.menu.left + 3, cy - 1, b.menu.right - 3, cy + 2, kHighlightColour);
        c.frame(MakeRect(b.menu.left + 3, cy - 1, b.menu.right - 3, cy + 2), kFrameColour);
        c.hline(b.menu.left + 4, b.menu.right - 2, cy + 2, kShadowColour);
        // Close button, greyed while the system menu's Close is.
        bool pressed = CurrentDrag().window == w->handle && CurrentDrag().what == Drag::Close &&
                       CurrentDrag().closePressed;
        c.buttonFace(b.close, pressed);
        std::uint8_t ink = w->closeGrayed ? kGrayTextColour : kTextColour;
        // While pressed, the cross moves one pixel right and down.
        int x0 = b.close.left + 4 + (pressed ? 1 : 0), y0 = b.close.top + 4 + (pressed ? 1 : 0);
        // A 16-pixel box gives n = 8: eight rows, each with a two-pixel piece of both diagonals.
        int n = std::min(b.close.right - b.close.left, b.close.bottom - b.close.top) - 8;
        for (int i = 0; i < n; ++i) {
            c.fill(x0 + i, y0 + i, x0 + i + 2, y0 + i + 1, ink);
            c.fill(x0 + n - 1 - i, y0 + i, x0 + n + 1 - i, y0 + i + 1, ink);
        }
        // The title is centred between the two boxes and not over the whole bar.
        textBox.left = static_cast<INT16>(b.menu.right + 1);
        textBox.right = static_cast<INT16>(b.close.left - 1);
    }
    c.text(textBox, w->text, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX,
           active ? static_cast<std::uint8_t>(kWhite) : kTextColour, true);
}

bool MouseDown(Window* w, POINT screen) {
    if (!w) return false;
    int x = screen.x - w->rect.left, y = screen.y - w->rect.top;
    if (!HasCaption(w->style)) return true; // the frame takes the press and does nothing
    Boxes b = BoxesOf(w);
    // Clears whatever an earlier press left behind. The window is recorded even if the press then
    // starts neither a move nor a close.
    CurrentDrag() = Drag{};
    CurrentDrag().window = w->handle;
    if ((w->style & WS_SYSMENU) && Inside(b.close, x, y)) {
        CurrentDrag().what = Drag::Close;
        CurrentDrag().closePressed = true;
        // The frame has to be marked as well as the window for the pressed look to be painted.
        w->ncDirty = true;
        MarkDirty(w);
        return true;
    }
    // The menu box lies inside the caption rectangle, so it must be excluded or pressing it would
    // start a move.
    if (Inside(b.caption, x, y) && !Inside(b.menu, x, y)) {
        CurrentDrag().what = Drag::Move;
        CurrentDrag().start = screen;
        CurrentDrag().startRect = w->rect;
    }
    return true;
}

void MouseMove(Window* w, POINT screen) {
    if (!w || CurrentDrag().window != w->handle) return;
    if (CurrentDrag().what == Drag::Move) {
        int dx = screen.x - CurrentDrag().start.x, dy = screen.y - CurrentDrag().start.y;
        INT16 sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
        int nx = CurrentDrag().startRect.left + dx, ny = CurrentDrag().startRect.top + dy;
        // The caption stays reachable on the screen.
        if (sw > 0 && sh > 0) {
            // At least 40 pixels of the width stay on the screen: a window 200 wide on a 640
            // screen may have its left edge from -160 to 600. The top cannot go above 0, nor so
            // low that the caption bar's height no longer fits.
            nx = std::clamp(nx, 40 - w->width(), sw - 40);
            ny = std::clamp(ny, 0, sh - kCaption);
        }
        MoveWindow(w->handle, static_cast<INT16>(nx), static_cast<INT16>(ny), w->width(),
                   w->height(), FALSE);
    } else if (CurrentDrag().what == Drag::Close) {
        Boxes b = BoxesOf(w);
        bool in = Inside(b.close, screen.x - w->rect.left, screen.y - w->rect.top);
        // Repaints only when the pointer crosses the edge of the box, not on each move.
        if (in != CurrentDrag().closePressed) {
            CurrentDrag().closePressed = in;
            w->ncDirty = true;
            MarkDirty(w);
        }
    }
}

void MouseUp(Window* w, POINT screen) {
    // A release for another window, or for none, just drops the drag.
    if (!w || CurrentDrag().window != w->handle) {
        CurrentDrag() = Drag{};
        return;
    }
    bool close = false;
    if (CurrentDrag().what == Drag::Close) {
        Boxes b = BoxesOf(w);
        // The release decides: sliding off the box before letting go cancels the close.
        close = Inside(b.close, screen.x - w->rect.left, screen.y - w->rect.top);
        w->ncDirty = true;
        MarkDirty(w);
    }
    HWND hwnd = w->handle;
    CurrentDrag() = Drag{};
    // Posted and not sent, so the window is not closed while this hook is still running. A greyed
    // Close animates but posts nothing.
    if (close && !w->closeGrayed) PostMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
}

} // namespace

// The functions above have no outside name and are reached through this table. Calling it again
// stores the same pointers.
void InstallNonClientHooks() {
    NonClientHooks& h = NonClient();
    h.insets = &Insets;
    h.paint = &Paint;
    h.mouseDown = &MouseDown;
    h.mouseMove = &MouseMove;
    h.mouseUp = &MouseUp;
}

} // namespace platform
