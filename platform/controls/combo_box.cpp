// Drop-down combo box: an edit field with a button that drops a list of
// entries, kept sorted without regard to case when CBS_SORT is set.
#include "platform/controls/combo_box.h"

#include "platform/controls/controls.h"
#include "platform/controls/painter.h"
#include "platform/text/ansi_case.h"

#include <algorithm>
#include <cstring>

namespace platform {
namespace {

// Runs a combo box as up to three windows: the box itself, an edit child, and a list window that
// exists only while dropped. The ComboData attached in WM_CREATE holds the entries, the current
// index and both handles. Keys and choices from the list go through Choose, which fills the edit
// field and notifies the parent, while CB_SETCURSEL changes the same state without that
// notification. Notifications run the parent's code, so several paths look the ComboData up again
// before using it further.
constexpr WORD kEditId = 1001;

// Returns -1, 0 or 1. Bytes are compared unsigned after upper-casing, so values above 0x7F sort
// after the ASCII letters, and a text that is the start of another comes first: "AB" before "abc".
int CompareNoCase(const std::string& a, const std::string& b) {
    std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        BYTE x = AnsiUpperByte(static_cast<BYTE>(a[i])), y = AnsiUpperByte(static_cast<BYTE>(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// An empty prefix matches every text.
bool StartsWithNoCase(const std::string& text, const std::string& prefix) {
    if (prefix.size() > text.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (AnsiUpperByte(static_cast<BYTE>(text[i])) !=
            AnsiUpperByte(static_cast<BYTE>(prefix[i])))
            return false;
    return true;
}

int ButtonWidth(HWND hwnd) {
    RECT r;
    GetClientRect(hwnd, &r);
    // Slightly wider than the box is high, but at most half its width: a client of 100 x 24 gives
    // 25, one of 30 x 24 gives 15.
    return std::min<int>(r.bottom + 1, r.right / 2);
}

void Redraw(HWND hwnd) {
    InvalidateRect(hwnd, nullptr, FALSE);
}

void ShowEntryInEdit(ComboData& d) {
    // With no valid current entry the edit field is emptied.
    std::string text = d.current >= 0 && d.current < static_cast<int>(d.entries.size())
                           ? d.entries[static_cast<std::size_t>(d.current)]
                           : std::string();
    // While this is set, WM_COMMAND does not pass on EN_UPDATE and EN_CHANGE, so text put in by
    // the program is not reported to the parent as typing.
    d.settingEdit = true;
    SetWindowText(d.edit, text.c_str());
    // Selects the whole text, so that typing replaces it.
    SendMessage(d.edit, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
    d.settingEdit = false;
}

// The entry became current by the user's hand.
void Choose(HWND hwnd, ComboData& d, int index) {
    // Ignoring an index out of range is what stops the arrow keys at the ends: up from entry 0
    // asks for -1 and nothing happens.
    if (index < 0 || index >= static_cast<int>(d.entries.size())) return;
    bool changed = index != d.current;
    d.current = index;
    // Done even when the index stays the same, which puts the entry's text back over anything
    // typed. Only a change is notified.
    ShowEntryInEdit(d);
    if (d.list) InvalidateRect(d.list, nullptr, FALSE);
    if (changed) NotifyParent(hwnd, CBN_SELCHANGE);
}

void CloseList(HWND hwnd, ComboData& d) {
    if (!d.list) return;
    HWND list = d.list;
    // Cleared before the window is destroyed, so a call that comes back here meanwhile finds the
    // list closed and returns.
    d.list = 0;
    DestroyWindow(list);
    Redraw(hwnd);
    NotifyParent(hwnd, CBN_CLOSEUP);
}

void OpenList(HWND hwnd, ComboData& d) {
    Window* w = FindWindowRecord(hwnd);
    if (d.list || !w || !w->isChild()) return;
    // Sent before anything is measured, so the parent may still fill the entries in its handler.
    // The handler may also destroy the box, hence the second lookup.
    NotifyParent(hwnd, CBN_DROPDOWN);
    w = FindWindowRecord(hwnd);
    if (!w) return;
    Window* parent = FindWindowRecord(w->parent);
    if (!parent) return;
    int itemHeight = MetricsOf(DialogFont()).height;
    // An empty list still drops with one blank row.
    int wanted = std::max(1, static_cast<int>(d.entries.size()));
    // The height from the template less the closed box: 120 with a closed height of 24 leaves 96.
    int room = std::max(itemHeight, d.droppedHeight - w->height());
    RECT pc;
    GetClientRect(parent->handle, &pc);
    // The list stays inside the dialog, whole rows only.
    int below = pc.bottom - w->rect.bottom;
    // With 16-pixel rows, room 96 and 80 pixels below the box, min(96, 78) / 16 gives 4 rows and a
    // height of 66. The 2 is for the border, one pixel at the top and one at the bottom.
    int rows = std::min(wanted, std::max(1, std::min(room, below - 2) / itemHeight));
    int height = rows * itemHeight + 2;
    INT16 top = w->rect.bottom;
    // The height exceeds the space below only when not even one row fits there. The list then goes
    // above, if there is more space: with the box at 100, min(96, 98) / 16 gives 6 rows, height 98
    // and top 2.
    if (below < height && w->rect.top > below) {
        rows = std::min(wanted, std::max(1, std::min(room, w->rect.top - 2) / itemHeight));
        height = rows * itemHeight + 2;
        top = static_cast<INT16>(w->rect.top - height);
    }
    d.visibleRows = rows;
    // Starts at the current entry but leaves no blank rows at the end: entry 8 of 10 with 4 rows
    // gives top 6. No current entry (-1) gives 0.
    d.top = std::clamp(d.current, 0, std::max(0, static_cast<int>(d.entries.size()) - rows));
    // A child of the box's parent, since it must extend beyond the box; its position is therefore
    // in the parent's coordinates. The box's handle travels along as the creation parameter.
    d.list = CreateWindowEx(0, kComboListClass, "", WS_CHILD | WS_BORDER, w->rect.left, top,
                            w->width(), static_cast<INT16>(height), w->parent, 0, w->instance,
                            reinterpret_cast<void*>(static_cast<std::intptr_t>(hwnd)));
    // Shown without activation: the focus has to stay in the edit field, because losing it closes
    // the list.
    if (d.list) ShowWindow(d.list, SW_SHOWNA);
    Redraw(hwnd);
}

void Paint(HWND hwnd) {
    PaintScope scope(hwnd);
    Painter& c = scope.painter();
    RECT r;
    GetClientRect(hwnd, &r);
    ComboData* d = ComboDataOf(hwnd);
    Window* w = FindWindowRecord(hwnd);
    bool enabled = w && w->enabled();
    c.fill(r, enabled ? kWindowColour : kFaceColour);
    c.sunkenEdge(r);
    int bw = ButtonWidth(hwnd);
    RECT b = Inset(r, r.right - bw, 2, 2, 2);
    bool pressed = d && d->buttonDown;
    c.buttonFace(b, pressed);
    int cx = (b.left + b.right) / 2 + (pressed ? 1 : 0);
    int cy = (b.top + b.bottom) / 2 + (pressed ? 1 : 0);
    std::uint8_t ink = enabled ? kTextColour : kGrayTextColour;
    // Four lines of 7, 5, 3 and 1 pixels make the arrow pointing down.
    for (int i = 0; i < 4; ++i)
        c.hline(cx - 3 + i, cx + 4 - i, cy - 1 + i, ink);
}

void Layout(HWND hwnd, ComboData& d) {
    RECT r;
    GetClientRect(hwnd, &r);
    int bw = ButtonWidth(hwnd);
    if (d.edit)
        MoveWindow(d.edit, 2, 2, static_cast<INT16>(std::max(0, r.right - 4 - bw)),
                   static_cast<INT16>(std::max(0, r.bottom - 4)), TRUE);
}

// A non-negative position is used as given, cut to the end of the list, and overrides sorting. A
// negative one means sorted when CBS_SORT is set, else last. Returns the index of the new entry.
LRESULT AddEntry(ComboData& d, DWORD style, const char* text, int at) {
    if (!text) return CB_ERR;
    if (d.entries.size() >= static_cast<std::size_t>(CB_MAXENTRIES)) return CB_ERRSPACE;
    std::string s(text, strnlen(text, 0x7FFF));
    std::size_t index;
    if (at >= 0) {
        index = std::min<std::size_t>(static_cast<std::size_t>(at), d.entries.size());
    } else if (style & CBS_SORT) {
        // After every entry that is not greater, so equal texts keep the
        // order in which they came.
        // A text not less than the last entry goes at the end at once: a
        // list loaded in its own order costs no search per entry.
        index = d.entries.size();
        // The comparison is strict, so "A" added to "a", "C" passes the equal "a" and lands at 1.
        if (!d.entries.empty() && CompareNoCase(s, d.entries.back()) < 0) {
            for (std::size_t i = 0; i < d.entries.size(); ++i)
                if (CompareNoCase(s, d.entries[i]) < 0) {
                    index = i;
                    break;
                }
        }
    } else {
        index = d.entries.size();
    }
    d.entries.insert(d.entries.begin() + static_cast<std::ptrdiff_t>(index), s);
    // Keeps the same entry current when one is put in at or before it: current 2 becomes 3 after
    // an insertion at 1. No current entry stays -1.
    if (d.current >= static_cast<int>(index)) ++d.current;
    if (d.list) InvalidateRect(d.list, nullptr, FALSE);
    return static_cast<LRESULT>(index);
}

} // namespace

ComboData* ComboDataOf(HWND hwnd) {
    Window* w = FindWindowRecord(hwnd);
    return w ? dynamic_cast<ComboData*>(w->extension.get()) : nullptr;
}

void ComboListChoice(HWND combo, int index, bool close) {
    ComboData* d = ComboDataOf(combo);
    if (!d) return;
    Choose(combo, *d, index);
    // Choose may have notified the parent, whose handler can destroy the box, so the data is
    // looked up again before closing.
    if (close && (d = ComboDataOf(combo)) != nullptr) CloseList(combo, *d);
}

LRESULT ComboBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Window* w = FindWindowRecord(hwnd);
    if (!w) return 0;
    ComboData* d = ComboDataOf(hwnd);
    switch (msg) {
    case WM_CREATE: {
        auto data = std::make_unique<ComboData>();
        // Kept before the rectangle is shortened below; OpenList works out the room for the list
        // from it.
        data->droppedHeight = w->height();
        w->extension = std::move(data);
        // Closed, the box is as tall as its edit field; the rest of the
        // height in the template is the room for the list.
        INT16 closed = static_cast<INT16>(MetricsOf(DialogFont()).height + 8);
        w->rect.bottom = static_cast<INT16>(w->rect.top + closed);
        // The lookup at the top ran before the record was attached.
        d = ComboDataOf(hwnd);
        DWORD editStyle =
            WS_CHILD | WS_VISIBLE | ((w->style & CBS_AUTOHSCROLL) ? ES_AUTOHSCROLL : 0);
        // The size is only provisional; Layout sets the real one. Without an edit field the box is
        // useless, so -1 makes its creation fail.
        d->edit = CreateWindowEx(0, kEditClass, "", editStyle, 2, 2, 10, 10, hwnd, kEditId,
                                 w->instance, nullptr);
        if (!d->edit) return -1;
        Layout(hwnd, *d);
        return 0;
    }
    case WM_SIZE:
        if (d) Layout(hwnd, *d);
        return 0;
    case WM_PAINT: Paint(hwnd); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_SETFOCUS:
        // The box does not keep the focus but hands it to the edit field.
        if (d && d->edit) SetFocus(d->edit);
        return 0;
    case WM_GETDLGCODE: {
        auto* m = reinterpret_cast<const MSG*>(lParam);
        // While the list is open, Enter and Escape are claimed from the dialog, so that they close
        // the list and do not press its default or cancel button.
        bool closing = d && d->list && m && m->message == WM_KEYDOWN &&
                       (m->wParam == VK_RETURN || m->wParam == VK_ESCAPE);
        return DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_HASSETSEL | (closing ? DLGC_WANTALLKEYS : 0);
    }
    case WM_ENABLE:
        if (d) {
            if (!wParam) CloseList(hwnd, *d);
            EnableWindow(d->edit, wParam ? TRUE : FALSE);
        }
        Redraw(hwnd);
        return 0;
    case WM_SETTEXT:
        // Changes only the text: the current entry stays, even if its text is different.
        if (d) SetWindowText(d->edit, reinterpret_cast<LPCSTR>(lParam));
        return TRUE;
    case WM_GETTEXT:
        return d ? GetWindowText(d->edit, reinterpret_cast<LPSTR>(lParam),
                                 static_cast<INT16>(std::min<int>(wParam, 0x7FFF)))
                 : 0;
    case WM_GETTEXTLENGTH: return d ? GetWindowTextLength(d->edit) : 0;
    case WM_COMMAND:
        // Notifications of the edit field become the combo box's own.
        if (d && wParam == kEditId) {
            WORD code = HIWORD(static_cast<DWORD>(lParam));
            if (code == EN_CHANGE && !d->settingEdit)
                NotifyParent(hwnd, CBN_EDITCHANGE);
            else if (code == EN_UPDATE && !d->settingEdit)
                NotifyParent(hwnd, CBN_EDITUPDATE);
            else if (code == EN_SETFOCUS)
                NotifyParent(hwnd, CBN_SETFOCUS);
            else if (code == EN_KILLFOCUS) {
                // The list goes first, so the parent gets CBN_CLOSEUP before CBN_KILLFOCUS.
                CloseList(hwnd, *d);
                NotifyParent(hwnd, CBN_KILLFOCUS);
            }
        }
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (d) {
            if (GetFocus() != d->edit) SetFocus(d->edit);
            if (d->list) {
                CloseList(hwnd, *d);
            } else {
                d->buttonDown = true;
                OpenList(hwnd, *d);
                // Opening notified the parent, which may have destroyed the box.
                d = ComboDataOf(hwnd);
                if (d) {
                    d->buttonDown = false;
                    Redraw(hwnd);
                }
            }
        }
        return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        if (!d) return 0;
        // F4, Alt+Up and Alt+Down toggle the list. Other keys with Alt go to the default handling.
        if (wParam == VK_F4 || (msg == WM_SYSKEYDOWN && (wParam == VK_DOWN || wParam == VK_UP))) {
            if (d->list)
                CloseList(hwnd, *d);
            else
                OpenList(hwnd, *d);
            return 0;
        }
        if (msg == WM_SYSKEYDOWN) return DefWindowProc(hwnd, msg, wParam, lParam);
        switch (wParam) {
        // With nothing current, both up and down choose the first entry.
        case VK_UP: Choose(hwnd, *d, d->current < 0 ? 0 : d->current - 1); break;
        case VK_DOWN: Choose(hwnd, *d, d->current < 0 ? 0 : d->current + 1); break;
        case VK_PRIOR:
            // A page is one row less than is visible, so one row stays in sight: with 4 rows,
            // entry 9 goes to 6. The step is at least 1, also before the list was ever opened.
            Choose(hwnd, *d, std::max(0, d->current - std::max(1, d->visibleRows - 1)));
            break;
        case VK_NEXT:
            // Stops at the last entry; with no entries this asks for -1, which Choose ignores.
            Choose(hwnd, *d,
                   std::min(static_cast<int>(d->entries.size()) - 1,
                            std::max(0, d->current) + std::max(1, d->visibleRows - 1)));
            break;
        case VK_RETURN:
        case VK_ESCAPE: CloseList(hwnd, *d); break;
        default: break;
        }
        if ((d = ComboDataOf(hwnd)) != nullptr && d->list) {
            // Keep the current entry in view.
            if (d->current < d->top) d->top = d->current;
            // Scrolls just far enough to make the current entry the last visible row: entry 5 with
            // 4 rows gives top 2.
            if (d->current >= d->top + d->visibleRows) d->top = d->current - d->visibleRows + 1;
            InvalidateRect(d->list, nullptr, FALSE);
        }
        return 0;
    case CB_ADDSTRING:
        return d ? AddEntry(*d, w->style, reinterpret_cast<const char*>(lParam), -1) : CB_ERR;
    case CB_INSERTSTRING:
        // A negative index becomes the entry count, so the text is appended even to a sorted box,
        // unlike with CB_ADDSTRING.
        return d ? AddEntry(*d, w->style, reinterpret_cast<const char*>(lParam),
                            static_cast<INT16>(wParam) < 0 ? static_cast<int>(d->entries.size())
                                                           : static_cast<INT16>(wParam))
                 : CB_ERR;
    case CB_DELETESTRING: {
        INT16 i = static_cast<INT16>(wParam);
        if (!d || i < 0 || i >= static_cast<int>(d->entries.size())) return CB_ERR;
        d->entries.erase(d->entries.begin() + i);
        // Deleting the current entry leaves none current, and deleting an earlier one moves the
        // index down with its entry: 4 becomes 3. The edit text is not touched.
        if (d->current == i)
            d->current = -1;
        else if (d->current > i)
            --d->current;
        if (d->list) InvalidateRect(d->list, nullptr, FALSE);
        return static_cast<LRESULT>(d->entries.size());
    }
    case CB_RESETCONTENT:
        if (d) {
            d->entries.clear();
            d->current = -1;
            if (d->list) InvalidateRect(d->list, nullptr, FALSE);
        }
        return 0;
    case CB_GETCOUNT: return d ? static_cast<LRESULT>(d->entries.size()) : 0;
    case CB_GETCURSEL: return d ? d->current : CB_ERR;
    case CB_SETCURSEL: {
        INT16 i = static_cast<INT16>(wParam);
        if (!d) return CB_ERR;
        // An index out of range, such as -1, clears the selection and the edit field and still
        // returns CB_ERR.
        if (i < 0 || i >= static_cast<int>(d->entries.size())) {
            d->current = -1;
            ShowEntryInEdit(*d);
            return CB_ERR;
        }
        d->current = i;
        ShowEntryInEdit(*d);
        if (d->list) InvalidateRect(d->list, nullptr, FALSE);
        return i;
    }
    case CB_GETLBTEXT: {
        INT16 i = static_cast<INT16>(wParam);
        auto* out = reinterpret_cast<char*>(lParam);
        if (!d || i < 0 || i >= static_cast<int>(d->entries.size()) || !out) return CB_ERR;
        const std::string& s = d->entries[static_cast<std::size_t>(i)];
        // Copies the text with its terminating zero; the caller's buffer must hold one byte more
        // than CB_GETLBTEXTLEN returns.
        std::memcpy(out, s.c_str(), s.size() + 1);
        return static_cast<LRESULT>(s.size());
    }
    case CB_GETLBTEXTLEN: {
        INT16 i = static_cast<INT16>(wParam);
        if (!d || i < 0 || i >= static_cast<int>(d->entries.size())) return CB_ERR;
        return static_cast<LRESULT>(d->entries[static_cast<std::size_t>(i)].size());
    }
    case CB_FINDSTRING:
    case CB_SELECTSTRING: {
        auto* text = reinterpret_cast<const char*>(lParam);
        if (!d || !text || d->entries.empty()) return CB_ERR;
        std::string prefix(text, strnlen(text, 0x7FFF));
        int n = static_cast<int>(d->entries.size());
        INT16 start = static_cast<INT16>(wParam);
        // The search begins after the given entry, wraps round and tries that entry last: start 2
        // of 5 goes 3, 4, 0, 1, 2. A start out of range begins at 0.
        int from = start < 0 || start >= n ? 0 : start + 1;
        for (int k = 0; k < n; ++k) {
            int i = (from + k) % n;
            if (StartsWithNoCase(d->entries[static_cast<std::size_t>(i)], prefix)) {
                if (msg == CB_SELECTSTRING) {
                    d->current = i;
                    ShowEntryInEdit(*d);
                }
                return i;
            }
        }
        return CB_ERR;
    }
    case CB_LIMITTEXT: return d ? SendMessage(d->edit, EM_LIMITTEXT, wParam, 0) : 0;
    case CB_GETEDITSEL: return d ? SendMessage(d->edit, EM_GETSEL, 0, 0) : 0;
    case CB_SETEDITSEL: return d ? SendMessage(d->edit, EM_SETSEL, 0, lParam) : 0;
    case CB_SHOWDROPDOWN:
        if (d) {
            if (wParam)
                OpenList(hwnd, *d);
            else
                CloseList(hwnd, *d);
        }
        return TRUE;
    case CB_GETDROPPEDSTATE: return d && d->list ? TRUE : FALSE;
    case WM_DESTROY:
        // The list is a sibling of the box, not its child, so it has to be destroyed here.
        // CloseList is not used, as it would redraw and notify for a box that is going away.
        if (d && d->list) {
            HWND list = d->list;
            d->list = 0;
            DestroyWindow(list);
        }
        return 0;
    default: return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

} // namespace platform
