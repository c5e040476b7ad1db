// The list part of a drop-down combo box: the entries, the current one
// highlighted, and a scroll bar when they do not all fit.
#include "platform/controls/combo_box.h"
#include "platform/controls/controls.h"
#include "platform/controls/painter.h"

#include <algorithm>

namespace platform {
namespace {

// The list keeps only its mouse state and its scroll bar here. Entries, current index and top row
// stay in the owner's ComboData, fetched again through combo for each message, so box and list
// work on one state.
struct ListData : WindowExtension {
    HWND combo = 0;
    HWND bar = 0;
    bool tracking = false;
    // The current index at the button press, put back on release before the choice is reported.
    int startCurrent = -1;
};

ListData* DataOf(HWND hwnd) {
    Window* w = FindWindowRecord(hwnd);
    return w ? dynamic_cast<ListData*>(w->extension.get()) : nullptr;
}

int RowHeight() {
    return MetricsOf(DialogFont()).height;
}

// Runs from Paint, so the bar appears, goes and follows top whenever the list is redrawn.
void SyncBar(HWND hwnd, ListData& l, ComboData& c) {
    int n = static_cast<int>(c.entries.size());
    bool need = n > c.visibleRows;
    RECT r;
    GetClientRect(hwnd, &r);
    INT16 bw = static_cast<INT16>(std::min<int>(16, r.right / 3));
    if (need && !l.bar) {
        l.bar = CreateWindowEx(0, kScrollBarClass, "", WS_CHILD | WS_VISIBLE | SBS_VERT,
                               static_cast<INT16>(r.right - bw - 1), 1, bw,
                               static_cast<INT16>(std::max(0, r.bottom - 2)), hwnd, 1, 0, nullptr);
    } else if (!need && l.bar) {
        DestroyWindow(l.bar);
        // Zeroed so that the test below and Paint's width see no bar.
        l.bar = 0;
    }
    if (l.bar) {
        // The range ends at the largest top that still fills the list: 12 entries in 5 rows give 0
        // to 7, the same bound WM_VSCROLL clamps to.
        SetScrollRange(l.bar, SB_CTL, 0, static_cast<INT16>(n - c.visibleRows), FALSE);
        SetScrollPos(l.bar, SB_CTL, static_cast<INT16>(c.top), TRUE);
    }
}

// Row 0 starts one pixel down, below the frame. With rows 13 high and top 4, y 27 becomes 26, row
// 2, entry 6. The test y >= 0 is needed because division rounds towards zero: -5 / 13 would pass
// for row 0.
int RowAt(ComboData& c, INT16 y) {
    y = static_cast<INT16>(y - 1);
    int row = y / RowHeight();
    int i = c.top + row;
    return y >= 0 && row < c.visibleRows && i < static_cast<int>(c.entries.size()) ? i : -1;
}

void Paint(HWND hwnd) {
    PaintScope scope(hwnd);
    Painter& cv = scope.painter();
    RECT r;
    GetClientRect(hwnd, &r);
    ListData* l = DataOf(hwnd);
    ComboData* c = l ? ComboDataOf(l->combo) : nullptr;
    cv.fill(r, kWindowColour);
    cv.frame(r, kFrameColour);
    if (c) {
        // Must come before the width below, which depends on whether the bar exists.
        SyncBar(hwnd, *l, *c);
        // Repeats SyncBar's width formula, so rows end where the bar begins: in a client 100 wide
        // both come to 83. Change the two together.
        int right = (l->bar ? r.right - std::min<int>(16, r.right / 3) : r.right) - 1;
        int h = RowHeight();
        for (int row = 0; row < c->visibleRows; ++row) {
            int i = c->top + row;
            if (i >= static_cast<int>(c->entries.size())) break;
            RECT line = MakeRect(1, 1 + row * h, right, 1 + row * h + h);
            bool current = i == c->current;
            if (current) cv.fill(line, kSelectionColour);
            RECT text = Inset(line, 1, 0, 1, 0);
            cv.text(text, c->entries[static_cast<std::size_t>(i)], DT_SINGLELINE | DT_NOPREFIX,
                    current ? kSelectionTextColour : kTextColour);
        }
    }
}

} // namespace

LRESULT ComboListProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Window* w = FindWindowRecord(hwnd);
    if (!w) return 0;
    ListData* l = DataOf(hwnd);
    ComboData* c = l ? ComboDataOf(l->combo) : nullptr;
    switch (msg) {
    case WM_CREATE: {
        auto data = std::make_unique<ListData>();
        auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
        data->combo =
            cs ? static_cast<HWND>(reinterpret_cast<std::intptr_t>(cs->lpCreateParams)) : 0;
        w->extension = std::move(data);
        // The window's own rectangle is inside its border.
        return 0;
    }
    case WM_PAINT: Paint(hwnd); return 0;
    // Paint fills the whole client area itself, so nothing is erased beforehand.
    case WM_ERASEBKGND: return 1;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (l && c) {
            l->tracking = true;
            l->startCurrent = c->current;
            // With the capture, the release arrives here even when the pointer has left the list.
            SetCapture(hwnd);
            int i = RowAt(*c, GET_Y_LPARAM(lParam));
            if (i >= 0 && i != c->current) {
                c->current = i;
                InvalidateRect(hwnd, nullptr, FALSE);
            }
        }
        return 0;
    case WM_MOUSEMOVE:
        if (l && c && l->tracking) {
            int i = RowAt(*c, GET_Y_LPARAM(lParam));
            if (i >= 0 && i != c->current) {
                c->current = i;
                InvalidateRect(hwnd, nullptr, FALSE);
            }
        }
        return 0;
    case WM_LBUTTONUP:
        if (l && c && l->tracking) {
            // Tracking and capture end before the choice is reported, because reporting it closes
            // this list.
            l->tracking = false;
            ReleaseCapture();
            int i = RowAt(*c, GET_Y_LPARAM(lParam));
            // What the pointer passed over was only shown; the entry under
            // the release is the choice.
            c->current = l->startCurrent;
            if (i >= 0)
                ComboListChoice(l->combo, i, true);
            else
                InvalidateRect(hwnd, nullptr, FALSE);
        }
        return 0;
    case WM_VSCROLL:
        if (l && c) {
            int n = static_cast<int>(c->entries.size());
            int maxTop = std::max(0, n - c->visibleRows);
            int top = c->top;
            switch (wParam) {
            case SB_LINEUP: --top; break;
            case SB_LINEDOWN: ++top; break;
            case SB_PAGEUP: top -= c->visibleRows; break;
            case SB_PAGEDOWN: top += c->visibleRows; break;
            case SB_THUMBTRACK:
            case SB_THUMBPOSITION:
                top = static_cast<INT16>(LOWORD(static_cast<DWORD>(lParam)));
                break;
            case SB_TOP: top = 0; break;
            case SB_BOTTOM: top = maxTop; break;
            default: break;
            }
            // Paging may overshoot: with 12 entries in 5 rows, a page down from 4 asks for 9 and
            // gets 7. The repaint then passes the result to the bar.
            c->top = std::clamp(top, 0, maxTop);
            InvalidateRect(hwnd, nullptr, FALSE);
        }
        return 0;
    default: return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

} // namespace platform
