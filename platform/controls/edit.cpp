// Edit control: a single-line field with caret, selection and the editing
// keys, password masking, a length limit and an optional sideways scroll;
// multi-line fields wrap their text by words.
#include "platform/controls/controls.h"
#include "platform/controls/painter.h"
#include "platform/core/window.h"
#include "platform/text/ansi_case.h"

#include <algorithm>
#include <cstring>

namespace platform {
namespace {

constexpr int kMargin = 3; // pixels between the border and the text
// Counted in bytes. ReplaceSelection enforces it; WM_SETTEXT does not consult it.
constexpr int kDefaultLimit = 30000;

// Caret and anchor are byte offsets into the window record's text, from 0 to its size. The anchor
// may lie on either side of the caret, and equal values mean no selection. Code that changes the
// text must set both again, since they are used as indices without further checks.
struct EditData : WindowExtension {
    int anchor = 0; // selection from anchor to caret
    int caret = 0;
    int limit = kDefaultLimit;
    int scroll = 0; // pixels of the text scrolled out at the left
    bool selecting = false;
    char mask = '*';
};

EditData* DataOf(HWND hwnd) {
    Window* w = FindWindowRecord(hwnd);
    return w ? dynamic_cast<EditData*>(w->extension.get()) : nullptr;
}

// True for the edit field inside a combo box, which hands list keys to its parent and uses a
// narrower margin.
bool InCombo(Window* w) {
    return w->isChild() && IsClass(w->parent, kComboBoxClass);
}

bool Multi(const Window* w) {
    return (w->style & ES_MULTILINE) != 0;
}
bool ReadOnly(const Window* w) {
    return (w->style & ES_READONLY) != 0;
}
bool Bordered(const Window* w) {
    return (w->style & WS_BORDER) != 0;
}

// What the field shows for its text.
std::string Shown(const Window* w, const EditData& d) {
    // One mask character stands for each byte, so an offset into the text is also valid in the
    // shown string: "abc" gives "***".
    if (w->style & ES_PASSWORD) return std::string(w->text.size(), d.mask);
    return w->text;
}

// In window coordinates. A bordered field of its own loses 2 + 2 pixels at each side, so a client
// 100 wide leaves 4 to 96; a borderless one in a combo box loses 1. The max calls keep a tiny
// field from getting a right edge left of its left one.
RECT TextArea(HWND hwnd, const Window* w) {
    RECT r;
    GetClientRect(hwnd, &r);
    int inset = (Bordered(w) ? 2 : 0) + (InCombo(const_cast<Window*>(w)) ? 1 : kMargin - 1);
    r.left = static_cast<INT16>(r.left + inset);
    r.right = static_cast<INT16>(std::max<int>(r.left, r.right - inset));
    r.top = static_cast<INT16>(r.top + (Bordered(w) ? 2 : 0));
    r.bottom = static_cast<INT16>(std::max<int>(r.top, r.bottom - (Bordered(w) ? 2 : 0)));
    return r;
}

// Measures the shown string, so caret and selection line up with the mask in a password field.
int XOf(const Window* w, const EditData& d, int index) {
    std::string shown = Shown(w, d);
    return TextWidth(DialogFont(),
                     std::string_view(shown).substr(0, static_cast<std::size_t>(index)));
}

// Keeps the caret in view for a field that scrolls sideways.
void ScrollToCaret(HWND hwnd, Window* w, EditData& d) {
    if (Multi(w)) return;
    RECT a = TextArea(hwnd, w);
    int width = a.right - a.left;
    int x = XOf(w, d, d.caret);
    // Jumps a quarter of the width further than needed, so that typing does not scroll at each
    // character. With width 100, scroll 0 and the caret at 150, scroll becomes 150 - 100 + 1 + 25
    // = 76.
    if (x - d.scroll > width - 1) d.scroll = x - width + 1 + width / 4;
    if (x - d.scroll < 0) d.scroll = std::max(0, x - width / 4);
    int total = XOf(w, d, static_cast<int>(w->text.size()));
    // Takes back scrolling past the end of the text but leaves one pixel for the caret. If the
    // text above is 150 wide in total, 76 is cut to 51 and the caret stands in the last column,
    // 99.
    d.scroll = std::clamp(d.scroll, 0, std::max(0, total - width + 1));
    if (x - d.scroll < 0) d.scroll = x;
}

void Redraw(HWND hwnd) {
    InvalidateRect(hwnd, nullptr, FALSE);
}

// Called once text and caret are stored, so a parent that reads the field in its handler gets the
// new state.
void Changed(HWND hwnd) {
    NotifyParent(hwnd, EN_UPDATE);
    NotifyParent(hwnd, EN_CHANGE);
}

std::pair<int, int> Selection(const EditData& d) {
    return {std::min(d.anchor, d.caret), std::max(d.anchor, d.caret)};
}

// A password field's text leaves no copy behind in freed memory: its buffer
// is cleared before it is reused or given back.
void Wipe(std::string& t) {
    // Clears the capacity, not just the size, to reach bytes left past the end by a longer earlier
    // text. A plain memset could be dropped by the optimizer; explicit_bzero is not.
    explicit_bzero(t.data(), t.capacity());
    t.clear();
}

// Uses up next, by moving or wiping it, so callers must not read it afterwards.
void StoreText(Window* w, std::string& next) {
    if (!(w->style & ES_PASSWORD)) {
        w->text = std::move(next);
        return;
    }
    // Wiped before reserve, which may free the old buffer.
    Wipe(w->text);
    w->text.reserve(std::max<std::size_t>(next.size(), 64));
    w->text.assign(next);
    Wipe(next);
}

// Replaces the selection with text; false when it does not fit the limit or
// (without sideways scrolling) the width of the field.
bool ReplaceSelection(HWND hwnd, Window* w, EditData& d, const std::string& text) {
    // The new text is built apart and stored only after both checks, so a refusal leaves text and
    // selection alone. With "abcdef" and 2 to 4 selected, inserting "X" gives "abXef" and caret 3.
    auto [s, e] = Selection(d);
    std::string next;
    // Room for the whole result up front means that the appends never reallocate and so free no
    // buffer holding part of the text.
    next.reserve(w->text.size() + text.size());
    next.append(w->text, 0, static_cast<std::size_t>(s));
    next += text;
    next.append(w->text, static_cast<std::size_t>(e));
    // Deletions skip both checks, so a text set longer than the limit can still be shortened: with
    // limit 10, deleting one of 14 bytes is accepted.
    if (!text.empty() && static_cast<int>(next.size()) > d.limit) {
        if (w->style & ES_PASSWORD) Wipe(next);
        NotifyParent(hwnd, EN_MAXTEXT);
        return false;
    }
    if (!text.empty() && !Multi(w) && !(w->style & ES_AUTOHSCROLL)) {
        RECT a = TextArea(hwnd, w);
        std::string shown = (w->style & ES_PASSWORD) ? std::string(next.size(), d.mask) : next;
        // One pixel stays free for the caret: an area 100 wide takes text up to 99.
        if (TextWidth(DialogFont(), shown) > a.right - a.left - 1) {
            if (w->style & ES_PASSWORD) Wipe(next);
            NotifyParent(hwnd, EN_MAXTEXT);
            return false;
        }
    }
    StoreText(w, next);
    // Set before ScrollToCaret, which measures the new text up to the caret.
    d.caret = d.anchor = s + static_cast<int>(text.size());
    ScrollToCaret(hwnd, w, d);
    Redraw(hwnd);
    return true;
}

// Picks the gap nearest to x by comparing with the middle of each character. With characters 8
// wide, position 3 gives 0 and position 5 gives 1. Points left of the text give 0, points beyond
// its end the text's size.
int IndexAt(HWND hwnd, Window* w, EditData& d, int x) {
    RECT a = TextArea(hwnd, w);
    std::string shown = Shown(w, d);
    int pos = x - a.left + d.scroll;
    int acc = 0;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        // The cast to BYTE keeps characters above 0x7F from becoming negative codes.
        int cw = CharWidth(DialogFont(), static_cast<BYTE>(shown[i]));
        if (pos < acc + cw / 2) return static_cast<int>(i);
        acc += cw;
    }
    return static_cast<int>(shown.size());
}

// Only blanks and tabs separate words; punctuation belongs to the word it touches.
bool IsWordChar(char c) {
    return c != ' ' && c != '\t';
}

// Skips blanks first, then the word before them, so it lands on a word's start: in "foo  bar", 5
// goes to 0.
int WordLeft(const std::string& t, int i) {
    while (i > 0 && !IsWordChar(t[static_cast<std::size_t>(i - 1)]))
        --i;
    while (i > 0 && IsWordChar(t[static_cast<std::size_t>(i - 1)]))
        --i;
    return i;
}

// Skips the rest of the word, then the blanks, and so stops at the next word's start: in "foo
// bar", 0 goes to 5.
int WordRight(const std::string& t, int i) {
    int n = static_cast<int>(t.size());
    while (i < n && IsWordChar(t[static_cast<std::size_t>(i)]))
        ++i;
    while (i < n && !IsWordChar(t[static_cast<std::size_t>(i)]))
        ++i;
    return i;
}

void MoveCaret(HWND hwnd, Window* w, EditData& d, int to, bool extend) {
    // Callers may pass one step too far, such as -1 for Left at the start; the clamp turns that
    // into staying put.
    to = std::clamp(to, 0, static_cast<int>(w->text.size()));
    d.caret = to;
    if (!extend) d.anchor = to;
    ScrollToCaret(hwnd, w, d);
    Redraw(hwnd);
}

void KeyDown(HWND hwnd, Window* w, EditData& d, WPARAM vk) {
    // GetKeyState sets the top bit while a key is down, which makes its result negative.
    bool shift = GetKeyState(VK_SHIFT) < 0;
    bool ctrl = GetKeyState(VK_CONTROL) < 0;
    int n = static_cast<int>(w->text.size());
    auto [s, e] = Selection(d);
    switch (vk) {
    case VK_LEFT:
        // Without Shift, an arrow first collapses a selection to its edge on that side, and does
        // not step a character or word.
        if (!shift && s != e)
            MoveCaret(hwnd, w, d, s, false);
        else
            MoveCaret(hwnd, w, d, ctrl ? WordLeft(w->text, d.caret) : d.caret - 1, shift);
        break;
    case VK_RIGHT:
        if (!shift && s != e)
            MoveCaret(hwnd, w, d, e, false);
        else
            MoveCaret(hwnd, w, d, ctrl ? WordRight(w->text, d.caret) : d.caret + 1, shift);
        break;
    case VK_HOME: MoveCaret(hwnd, w, d, 0, shift); break;
    case VK_END: MoveCaret(hwnd, w, d, n, shift); break;
    case VK_DELETE:
        if (ReadOnly(w)) break;
        if (s == e) {
            // At the end there is nothing to delete, so the parent gets no change notices either.
            if (s >= n) break;
            // Selects the one byte after the caret, so that ReplaceSelection removes it like any
            // other selection.
            d.anchor = s;
            d.caret = s + 1;
        }
        ReplaceSelection(hwnd, w, d, "");
        Changed(hwnd);
        break;
    default: break;
    }
}

void Char(HWND hwnd, Window* w, EditData& d, BYTE c) {
    if (ReadOnly(w)) return;
    // Tested before the control characters are dropped below, since Backspace's code 8 is one of
    // them.
    if (c == VK_BACK) {
        auto [s, e] = Selection(d);
        if (s == e) {
            if (s == 0) return;
            // Selects the byte before the caret for ReplaceSelection to remove.
            d.anchor = s - 1;
            d.caret = s;
        }
        ReplaceSelection(hwnd, w, d, "");
        Changed(hwnd);
        return;
    }
    if (c < ' ' || c == 0x7F) return;
    if (w->style & ES_UPPERCASE) c = AnsiUpperByte(c);
    // A refused character has already sent EN_MAXTEXT and brings no change notices.
    if (ReplaceSelection(hwnd, w, d, std::string(1, static_cast<char>(c)))) Changed(hwnd);
}

void Paint(HWND hwnd) {
    PaintScope scope(hwnd);
    Painter& c = scope.painter();
    Window* w = FindWindowRecord(hwnd);
    EditData* d = DataOf(hwnd);
    if (!w || !d) return;
    RECT client;
    GetClientRect(hwnd, &client);
    bool enabled = w->enabled();
    std::uint8_t back = enabled && !ReadOnly(w) ? kWindowColour : kFaceColour;
    c.fill(client, back);
    if (Bordered(w)) c.sunkenEdge(client);
    RECT a = TextArea(hwnd, w);
    std::uint8_t ink = enabled ? kTextColour : kGrayTextColour;
    bool focused = GetFocus() == hwnd;
    // Limits drawing to the text area, so scrolled text cannot run over the border. The clip is in
    // surface coordinates and the area in window ones, hence the added origin: left 4 in a window
    // at 20 becomes 24.
    Painter inner(c.surface(), c.originX(), c.originY(),
                  MakeRect(std::max<int>(c.clip().left, a.left + c.originX()),
                           std::max<int>(c.clip().top, a.top + c.originY()),
                           std::min<int>(c.clip().right, a.right + c.originX()),
                           std::min<int>(c.clip().bottom, a.bottom + c.originY())));
    const FontFace& font = DialogFont();
    int lineHeight = MetricsOf(font).height;
    std::string shown = Shown(w, *d);
    if (Multi(w)) {
        RECT box = Inset(a, 1, 1, 0, 0);
        inner.text(box, shown, DT_WORDBREAK | DT_NOPREFIX, ink);
    } else {
        // Centres the line: 13 pixels in an area of 20 start 3 down. A line taller than the area
        // starts at its top.
        int top = a.top + std::max(0, (a.bottom - a.top - lineHeight) / 2);
        int x0 = a.left - d->scroll;
        // The far right edge keeps the box from cutting the text; the inner painter's clip does
        // that.
        RECT box = MakeRect(x0, top, 0x7000, top + lineHeight);
        inner.text(box, shown, DT_SINGLELINE | DT_NOPREFIX, ink);
        auto [s, e] = Selection(*d);
        if (focused && s != e) {
            int sx = x0 + XOf(w, *d, s), ex = x0 + XOf(w, *d, e);
            // Painted over the finished line: the selected stretch is filled, then its characters
            // are drawn again in the selection's colour.
            inner.fill(sx, top, ex, top + lineHeight, kSelectionColour);
            RECT sel = MakeRect(sx, top, 0x7000, top + lineHeight);
            inner.text(sel,
                       std::string_view(shown).substr(static_cast<std::size_t>(s),
                                                      static_cast<std::size_t>(e - s)),
                       DT_SINGLELINE | DT_NOPREFIX, kSelectionTextColour);
        }
        if (focused && enabled) {
            int cx = x0 + XOf(w, *d, d->caret);
            // At the end of a full field the caret would fall outside the clip, so it is held in
            // the last column.
            inner.vline(std::min<int>(cx, a.right - 1), top, top + lineHeight, kTextColour);
        }
    }
}

} // namespace

LRESULT EditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Window* w = FindWindowRecord(hwnd);
    if (!w) return 0;
    // Null until WM_CREATE has attached the data, so the cases below test it before use.
    EditData* d = DataOf(hwnd);
    switch (msg) {
    case WM_CREATE: {
        w->extension = std::make_unique<EditData>();
        EditData* nd = DataOf(hwnd);
        nd->caret = nd->anchor = 0;
        return 0;
    }
    case WM_DESTROY:
        // Done while the window record still holds the text.
        if (w->style & ES_PASSWORD) Wipe(w->text);
        return 0;
    case WM_PAINT: Paint(hwnd); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_GETDLGCODE: {
        LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
        // A read-only field has no use for Tab, Enter or Esc: the dialog
        // moves on or presses its buttons.
        if (Multi(w) && !ReadOnly(w)) code |= DLGC_WANTALLKEYS;
        // A dropped list takes Enter and Esc to close itself; Tab still
        // moves on, and the list closes as the field loses the focus.
        auto* m = reinterpret_cast<const MSG*>(lParam);
        if (InCombo(w) && m && m->message == WM_KEYDOWN &&
            (m->wParam == VK_RETURN || m->wParam == VK_ESCAPE) &&
            SendMessage(w->parent, CB_GETDROPPEDSTATE, 0, 0))
            code |= DLGC_WANTALLKEYS;
        return code;
    }
    case WM_SETTEXT: {
        auto* text = reinterpret_cast<LPCSTR>(lParam);
        // Reads at most 0x7FFF bytes; null counts as empty text.
        std::string next = text ? std::string(text, strnlen(text, 0x7FFF)) : std::string();
        StoreText(w, next);
        if (d) {
            // The old offsets could lie past the end of the new text.
            d->caret = d->anchor = 0;
            d->scroll = 0;
        }
        Redraw(hwnd);
        if (!Multi(w)) Changed(hwnd);
        return TRUE;
    }
    case EM_GETSEL: {
        if (!d) return 0;
        auto [s, e] = Selection(*d);
        return MAKELONG(static_cast<WORD>(s), static_cast<WORD>(e));
    }
    case EM_SETSEL: {
        if (!d) return 0;
        int n = static_cast<int>(w->text.size());
        // The low word is the anchor and the high word the caret, with 0xFFFF for the end of the
        // text: 0 and 0xFFFF select all 12 bytes of a 12-byte text.
        WORD s = LOWORD(static_cast<DWORD>(lParam)), e = HIWORD(static_cast<DWORD>(lParam));
        d->anchor = s == 0xFFFF ? n : std::min<int>(s, n);
        d->caret = e == 0xFFFF ? n : std::min<int>(e, n);
        ScrollToCaret(hwnd, w, *d);
        Redraw(hwnd);
        return TRUE;
    }
    case EM_LIMITTEXT:
        if (d) d->limit = wParam == 0 ? kDefaultLimit : wParam;
        return 0;
    case EM_SETREADONLY:
        if (wParam)
            w->style |= ES_READONLY;
        else
            w->style &= ~ES_READONLY;
        Redraw(hwnd);
        return TRUE;
    case EM_SETPASSWORDCHAR:
        if (d) {
            if (wParam) {
                // Only what Shown returns changes; the stored text stays as it is.
                d->mask = static_cast<char>(wParam);
                w->style |= ES_PASSWORD;
            } else {
                w->style &= ~ES_PASSWORD;
            }
            Redraw(hwnd);
        }
        return 0;
    case WM_KEYDOWN:
        // These keys work the list, so the combo box handles them and its result is returned.
        if (InCombo(w) &&
            (wParam == VK_UP || wParam == VK_DOWN || wParam == VK_F4 || wParam == VK_PRIOR ||
             wParam == VK_NEXT || wParam == VK_RETURN || wParam == VK_ESCAPE))
            return SendMessage(w->parent, msg, wParam, lParam);
        if (d) KeyDown(hwnd, w, *d, wParam);
        return 0;
    case WM_SYSKEYDOWN:
        if (InCombo(w) && (wParam == VK_UP || wParam == VK_DOWN))
            return SendMessage(w->parent, msg, wParam, lParam);
        return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_CHAR:
        if (d && !(InCombo(w) && (wParam == VK_RETURN || wParam == VK_ESCAPE)))
            Char(hwnd, w, *d, static_cast<BYTE>(wParam));
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (!d) return 0;
        if (GetFocus() != hwnd) SetFocus(hwnd);
        // In a password field a double click only places the caret, since selecting a word would
        // show where the blanks are.
        if (msg == WM_LBUTTONDBLCLK && !(w->style & ES_PASSWORD)) {
            int i = IndexAt(hwnd, w, *d, GET_X_LPARAM(lParam));
            // Starts one past the click so that a word's first letter finds its own word. In "foo
            // bar", a click at 4 searches from 5 and stays at 4; searching from 4 would run back
            // to 0. The caret goes to 7.
            d->anchor = WordLeft(w->text, std::min<int>(i + 1, static_cast<int>(w->text.size())));
            d->caret = WordRight(w->text, i);
            Redraw(hwnd);
            return 0;
        }
        MoveCaret(hwnd, w, *d, IndexAt(hwnd, w, *d, GET_X_LPARAM(lParam)),
                  GetKeyState(VK_SHIFT) < 0);
        d->selecting = true;
        SetCapture(hwnd);
        return 0;
    case WM_MOUSEMOVE:
        // Extending keeps the anchor set at the press while the caret follows the pointer.
        if (d && d->selecting)
            MoveCaret(hwnd, w, *d, IndexAt(hwnd, w, *d, GET_X_LPARAM(lParam)), true);
        return 0;
    case WM_LBUTTONUP:
        if (d && d->selecting) {
            d->selecting = false;
            ReleaseCapture();
        }
        return 0;
    case WM_SETFOCUS:
        ControlTookFocus(hwnd);
        Redraw(hwnd);
        NotifyParent(hwnd, EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        // Focus can go in the middle of a drag; without this the field would keep the mouse and go
        // on selecting.
        if (d && d->selecting) {
            d->selecting = false;
            ReleaseCapture();
        }
        Redraw(hwnd);
        NotifyParent(hwnd, EN_KILLFOCUS);
        return 0;
    case WM_ENABLE: Redraw(hwnd); return 0;
    case WM_SETCURSOR: SetCursor(LoadCursor(0, IDC_IBEAM)); return TRUE;
    default: return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

} // namespace platform
