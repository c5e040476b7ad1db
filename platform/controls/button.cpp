// Button control: push and default push buttons, check boxes, radio
// buttons (plain and automatic) and group boxes.
#include "platform/controls/controls.h"
#include "platform/controls/painter.h"
#include "platform/core/window.h"

#include <algorithm>

namespace platform {
namespace {

// Draws and runs the button kinds on one window procedure, telling them apart by the type bits of
// the window style. Each window carries a ButtonData, attached in WM_CREATE, with its check state
// and the state of a press in progress. Mouse and keyboard messages move that press state and end
// in Click, which changes the check of the automatic kinds through BM_SETCHECK and then notifies
// the parent. Painting reads the same record, so a handler that changes what is drawn only
// invalidates the window.
struct ButtonData : WindowExtension {
    UINT check = BST_UNCHECKED;
    bool pressed = false;  // drawn pushed in
    bool tracking = false; // the mouse button went down on it
    bool spaceDown = false;
};

// Null when the window is gone, has no extension yet (before WM_CREATE) or carries another
// control's record, so callers test the result before use.
ButtonData* DataOf(HWND hwnd) {
    Window* w = FindWindowRecord(hwnd);
    return w ? dynamic_cast<ButtonData*>(w->extension.get()) : nullptr;
}

bool IsPush(DWORD kind) {
    return kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON;
}
bool IsRadio(DWORD kind) {
    return kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON;
}
bool IsCheck(DWORD kind) {
    return kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX || kind == BS_3STATE ||
           kind == BS_AUTO3STATE;
}

constexpr int kBoxSize = 13;

void Redraw(HWND hwnd) {
    InvalidateRect(hwnd, nullptr, FALSE);
}

// Checking an automatic radio button clears the others of its group.
void CheckInGroup(HWND hwnd) {
    // The others are cleared before this one is set, each through BM_SETCHECK so that it redraws
    // itself. A button that is not a child window has no group here and its check is left alone.
    Window* w = FindWindowRecord(hwnd);
    if (!w || !w->isChild()) return;
    for (HWND h : ControlGroupOf(hwnd))
        if (h != hwnd && ButtonKind(h) == static_cast<int>(BS_AUTORADIOBUTTON))
            SendMessage(h, BM_SETCHECK, BST_UNCHECKED, 0);
    SendMessage(hwnd, BM_SETCHECK, BST_CHECKED, 0);
}

// Changes the check state first and notifies last, so a parent that asks for the state in its
// BN_CLICKED handler gets the new one. Kinds outside the cases, such as BS_CHECKBOX and
// BS_RADIOBUTTON, keep their state and only notify: the parent has to check them.
void Click(HWND hwnd) {
    Window* w = FindWindowRecord(hwnd);
    ButtonData* d = DataOf(hwnd);
    if (!w || !d) return;
    switch (w->style & BS_TYPEMASK) {
    case BS_AUTOCHECKBOX:
        SendMessage(hwnd, BM_SETCHECK, d->check ? BST_UNCHECKED : BST_CHECKED, 0);
        break;
    // Cycles 0, 1, 2 and back to 0.
    case BS_AUTO3STATE: SendMessage(hwnd, BM_SETCHECK, (d->check + 1) % 3, 0); break;
    case BS_AUTORADIOBUTTON: CheckInGroup(hwnd); break;
    default: break;
    }
    NotifyParent(hwnd, BN_CLICKED);
}

// Redraws only on a real change, so repeated mouse moves or key repeats during a press cost no
// painting.
void SetPressed(HWND hwnd, bool pressed) {
    ButtonData* d = DataOf(hwnd);
    if (d && d->pressed != pressed) {
        d->pressed = pressed;
        Redraw(hwnd);
    }
}

void PaintPush(Painter& c, const ControlInfo& info, const ButtonData& d, bool isDefault) {
    RECT r = info.client;
    c.fill(r, kFaceColour);
    // A black outline with the corners left out, doubled on the default button.
    c.hline(r.left + 1, r.right - 1, r.top, kFrameColour);
    c.hline(r.left + 1, r.right - 1, r.bottom - 1, kFrameColour);
    c.vline(r.left, r.top + 1, r.bottom - 1, kFrameColour);
    c.vline(r.right - 1, r.top + 1, r.bottom - 1, kFrameColour);
    RECT in = Inset(r, 1, 1);
    if (isDefault) {
        c.frame(in, kFrameColour);
        in = Inset(in, 1, 1);
    }
    if (d.pressed) {
        c.hline(in.left, in.right, in.top, kShadowColour);
        c.vline(in.left, in.top, in.bottom, kShadowColour);
    } else {
        // Raised look: two pixels of light at the top and left, two of shadow at the bottom and
        // right. The end coordinate of a line is not drawn. The shadow comes second because it
        // must win the pixel where the inner lines meet at the top right.
        c.hline(in.left, in.right - 1, in.top, kHighlightColour);
        c.vline(in.left, in.top, in.bottom - 1, kHighlightColour);
        c.hline(in.left + 1, in.right - 1, in.top + 1, kHighlightColour);
        c.vline(in.left + 1, in.top + 1, in.bottom - 2, kHighlightColour);
        c.hline(in.left, in.right, in.bottom - 1, kShadowColour);
        c.vline(in.right - 1, in.top, in.bottom, kShadowColour);
        c.hline(in.left + 1, in.right, in.bottom - 2, kShadowColour);
        c.vline(in.right - 2, in.top + 1, in.bottom, kShadowColour);
    }
    // The label moves one pixel right and down while pressed, and the focus frame moves with it
    // because it is measured from the same box.
    int shift = d.pressed ? 1 : 0;
    RECT box = Offset(in, shift, shift);
    UINT format = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
    if (info.enabled)
        c.text(box, info.text, format, kTextColour);
    else
        c.grayText(box, info.text, format);
    if (info.focused) {
        const FontFace& f = DialogFont();
        auto lines = LayoutText(f, info.text, box.right - box.left, format);
        int tw = lines.empty() ? 0 : lines[0].width;
        int th = MetricsOf(f).height;
        int cx = (box.left + box.right) / 2, cy = box.top + (box.bottom - box.top - th) / 2;
        // The right edge is taken from the left one plus tw, not from a second tw / 2, so an odd
        // width loses no pixel: with cx 50 and tw 41 the frame runs from 28 to 73, which is the
        // text and two pixels on either side. The limits keep a long label's frame inside the
        // bevel.
        RECT fr =
            MakeRect(std::max<int>(cx - tw / 2 - 2, in.left + 2), std::max<int>(cy - 1, in.top + 2),
                     std::min<int>(cx - tw / 2 + tw + 2, in.right - 3),
                     std::min<int>(cy + th + 1, in.bottom - 3));
        c.dottedFrame(fr, kFrameColour);
    }
}

void PaintCheckBox(Painter& c, int x, int y, UINT check, bool enabled, bool pressed) {
    RECT box = MakeRect(x, y, x + kBoxSize, y + kBoxSize);
    c.sunkenEdge(box);
    // The edge takes two pixels on every side, leaving 9 x 9 of the 13. The 7 x 7 tick starts at 3
    // and so keeps one pixel free all round.
    c.fill(x + 2, y + 2, x + kBoxSize - 2, y + kBoxSize - 2,
           enabled && !pressed ? kWindowColour : kFaceColour);
    if (!check) return;
    static const char* const kTick[] = {"......#", ".....##", "#...###", "##.###.",
                                        "#####..", ".###...", "..#...."};
    // The third state (2) shows the same tick in gray, as a disabled box does.
    std::uint8_t colour = check == 2 || !enabled ? kGrayTextColour : kTextColour;
    c.pixmap(x + 3, y + 3, kTick, 7, "#", &colour);
}

void PaintRadio(Painter& c, int x, int y, bool checked, bool enabled, bool pressed) {
    for (int j = 0; j < 12; ++j)
        for (int i = 0; i < 12; ++i) {
            // Distances are taken from pixel centres to the middle of the 12 x 12 square, which
            // lies between pixels, so the circle comes out symmetric. Squared radii 36, 25 and 16
            // bound the outer ring, the inner ring and the interior. Pixels beyond 36 are skipped
            // and keep the background filled by PaintMarked.
            double dx = i + 0.5 - 6.0, dy = j + 0.5 - 6.0;
            double dist2 = dx * dx + dy * dy;
            bool topLeft = dx + dy < 0;
            std::uint8_t colour;
            if (dist2 > 36.0) continue;
            if (dist2 > 25.0)
                colour = topLeft ? kShadowColour : kHighlightColour;
            else if (dist2 > 16.0)
                colour = topLeft ? kFrameColour : kFaceColour;
            else
                colour = enabled && !pressed ? kWindowColour : kFaceColour;
            // Centres lie at offsets 0.5, 1.5, 2.5 and so on: 1.5 and 1.5 give exactly 4.5 and are
            // in, 2.5 and 0.5 give 6.5 and are out, so the dot is 4 x 4 pixels.
            if (checked && dist2 <= 4.5) colour = enabled ? kTextColour : kGrayTextColour;
            c.pixel(x + i, y + j, colour);
        }
}

void PaintMarked(Painter& c, const ControlInfo& info, const ButtonData& d, DWORD kind) {
    RECT r = info.client;
    c.fill(r, kFaceColour);
    // Centres the mark vertically: a client 20 high puts it 3 pixels down.
    int boxY = r.top + (r.bottom - r.top - kBoxSize) / 2;
    if (IsRadio(kind))
        PaintRadio(c, r.left, boxY, d.check != 0, info.enabled, d.pressed);
    else
        PaintCheckBox(c, r.left, boxY, d.check, info.enabled, d.pressed);
    RECT text = Inset(r, kBoxSize + 4, 0, 0, 0);
    UINT format = DT_LEFT | DT_VCENTER | DT_SINGLELINE;
    if (info.enabled)
        c.text(text, info.text, format, kTextColour);
    else
        c.grayText(text, info.text, format);
    if (info.focused) {
        const FontFace& f = DialogFont();
        auto lines = LayoutText(f, info.text, text.right - text.left, format);
        int tw = lines.empty() ? 0 : lines[0].width;
        int th = MetricsOf(f).height;
        int ty = text.top + (text.bottom - text.top - th) / 2;
        // Two pixels wider than the text at each side, cut to the client area so that a long label
        // still shows a closed frame.
        RECT fr = MakeRect(text.left - 2, std::max<int>(ty - 1, r.top),
                           std::min<int>(text.left + tw + 2, r.right),
                           std::min<int>(ty + th + 1, r.bottom));
        c.dottedFrame(fr, kFrameColour);
    }
}

// The frame is etched; the interior belongs to the controls inside the box
// and is never erased, so that repainting the box does not wipe them.
void PaintGroupBox(Painter& c, const ControlInfo& info) {
    RECT r = info.client;
    const FontFace& f = DialogFont();
    int th = MetricsOf(f).height;
    // The frame starts at half the text height, so its top line runs through the middle of the
    // caption. The highlight lines lie one pixel right of and below the shadow lines, which makes
    // the groove.
    int y = r.top + th / 2;
    c.frame(MakeRect(r.left, y, r.right - 1, r.bottom - 1), kShadowColour);
    c.hline(r.left + 1, r.right - 2, y + 1, kHighlightColour);
    c.vline(r.left + 1, y + 1, r.bottom - 2, kHighlightColour);
    c.hline(r.left, r.right, r.bottom - 1, kHighlightColour);
    c.vline(r.right - 1, y, r.bottom, kHighlightColour);
    if (info.text.empty()) return;
    auto lines = LayoutText(f, info.text, r.right - r.left, DT_SINGLELINE);
    int tw = lines.empty() ? 0 : lines[0].width;
    int tx = r.left + 8;
    // Wipes the piece of the top line behind the caption with two pixels to spare on each side. It
    // must come after the frame and before the text.
    c.fill(tx - 2, r.top, std::min<int>(tx + tw + 2, r.right - 2), r.top + th, kFaceColour);
    RECT text = MakeRect(tx, r.top, r.right - 2, r.top + th);
    if (info.enabled)
        c.text(text, info.text, DT_SINGLELINE, kTextColour);
    else
        c.grayText(text, info.text, DT_SINGLELINE);
}

void Paint(HWND hwnd) {
    PaintScope scope(hwnd);
    Painter& c = scope.painter();
    ControlInfo info = InfoOf(hwnd);
    ButtonData* d = DataOf(hwnd);
    // Any kind that is neither a group box nor a push button is drawn with a mark, and as a check
    // box unless it is a radio kind.
    DWORD kind = info.style & BS_TYPEMASK;
    if (d) {
        if (kind == BS_GROUPBOX)
            PaintGroupBox(c, info);
        else if (IsPush(kind))
            PaintPush(c, info, *d, kind == BS_DEFPUSHBUTTON);
        else
            PaintMarked(c, info, *d, kind);
    }
}

bool InsideClient(HWND hwnd, LPARAM lParam) {
    RECT r;
    GetClientRect(hwnd, &r);
    // Signed 16-bit values, because with the mouse captured the pointer can be left of or above
    // the client area and its coordinates negative. The right and bottom edges are outside.
    INT16 x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

} // namespace

LRESULT ButtonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Window* w = FindWindowRecord(hwnd);
    if (!w) return 0;
    // Read afresh for each message, since BM_SETSTYLE can change the kind during the window's
    // life.
    DWORD kind = w->style & BS_TYPEMASK;
    ButtonData* d = DataOf(hwnd);
    // A group box lies over the controls it frames: the pointer goes
    // through it to whatever lies beneath.
    if (kind == BS_GROUPBOX && msg == WM_NCHITTEST) return HTTRANSPARENT;
    switch (msg) {
    case WM_CREATE: w->extension = std::make_unique<ButtonData>(); return 0;
    case WM_PAINT: Paint(hwnd); return 0;
    // Reports the background as erased without touching it. Painting fills what it needs, and a
    // group box relies on its interior being left alone.
    case WM_ERASEBKGND: return 1;
    case WM_GETDLGCODE:
        if (kind == BS_GROUPBOX) return DLGC_STATIC;
        if (kind == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        if (kind == BS_PUSHBUTTON) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        if (IsRadio(kind)) return DLGC_BUTTON | DLGC_RADIOBUTTON;
        return DLGC_BUTTON;
    case BM_GETCHECK: return d && (IsRadio(kind) || IsCheck(kind)) ? d->check : 0;
    case BM_SETCHECK:
        if (d && (IsRadio(kind) || IsCheck(kind))) {
            // Values above 2 count as checked, and 2 is kept only by the three-state kinds: 2 sent
            // to a BS_AUTOCHECKBOX is stored as 1.
            UINT v = wParam > 2 ? 1 : wParam;
            if (v == 2 && kind != BS_3STATE && kind != BS_AUTO3STATE) v = 1;
            if (d->check != v) {
                d->check = v;
                Redraw(hwnd);
            }
        }
        return 0;
    case BM_GETSTATE:
        // The check state is in the low two bits, 4 means pressed and 8 focused: a checked button,
        // held down with the focus, gives 1 + 4 + 8 = 13.
        return d ? (d->check | (d->pressed ? 4 : 0) | (GetFocus() == hwnd ? 8 : 0)) : 0;
    case BM_SETSTATE: SetPressed(hwnd, wParam != 0); return 0;
    case BM_SETSTYLE:
        // Only the type bits are replaced; the other style bits stay as they were.
        w->style = (w->style & ~BS_TYPEMASK) | (wParam & BS_TYPEMASK);
        if (LOWORD(static_cast<DWORD>(lParam))) Redraw(hwnd);
        return 0;
    case WM_LBUTTONDOWN:
    // The second press of a quick pair arrives as a double click and must count as a press like
    // the first.
    case WM_LBUTTONDBLCLK:
        if (!d) return 0;
        SetFocus(hwnd);
        // The capture keeps moves and the release coming here when the pointer leaves the button.
        SetCapture(hwnd);
        d->tracking = true;
        SetPressed(hwnd, true);
        return 0;
    case WM_MOUSEMOVE:
        // Dragging off lets the button up and dragging back pushes it down again; the press itself
        // goes on until release.
        if (d && d->tracking) SetPressed(hwnd, InsideClient(hwnd, lParam));
        return 0;
    case WM_LBUTTONUP:
        if (d && d->tracking) {
            // The press is fully undone before Click, so the parent's handler finds the button up
            // and the capture free. A release outside ends the press without a click.
            d->tracking = false;
            bool inside = InsideClient(hwnd, lParam);
            ReleaseCapture();
            SetPressed(hwnd, false);
            if (inside) Click(hwnd);
        }
        return 0;
    case WM_KEYDOWN:
        // Space does nothing while the mouse holds the button, so the two kinds of press cannot
        // overlap.
        if (d && wParam == VK_SPACE && !d->tracking) {
            d->spaceDown = true;
            SetPressed(hwnd, true);
        }
        return 0;
    case WM_KEYUP:
        // Counts only when the key went down here: space released after the focus has arrived from
        // elsewhere clicks nothing.
        if (d && wParam == VK_SPACE && d->spaceDown) {
            d->spaceDown = false;
            SetPressed(hwnd, false);
            Click(hwnd);
        }
        return 0;
    case WM_CHAR: return 0;
    case kButtonClick: Click(hwnd); return 0;
    case WM_SETFOCUS:
        ControlTookFocus(hwnd);
        Redraw(hwnd);
        return 0;
    case WM_KILLFOCUS:
        if (d) {
            // Losing the focus abandons a press of either kind without a click.
            d->spaceDown = false;
            if (d->tracking) {
                d->tracking = false;
                ReleaseCapture();
            }
            // Set directly, as the redraw below is needed anyway to remove the focus frame.
            d->pressed = false;
        }
        Redraw(hwnd);
        return 0;
    case WM_CANCELMODE:
        if (d && d->tracking) {
            d->tracking = false;
            ReleaseCapture();
            SetPressed(hwnd, false);
        }
        return 0;
    case WM_ENABLE: Redraw(hwnd); return 0;
    case WM_SETTEXT: {
        // The default handling stores the new text, so it has to run before the redraw.
        LRESULT r = DefWindowProc(hwnd, msg, wParam, lParam);
        Redraw(hwnd);
        return r;
    }
    default: return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

} // namespace platform
