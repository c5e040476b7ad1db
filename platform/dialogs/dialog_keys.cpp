// The dialog keyboard: Tab and Shift+Tab through tab stops, arrows within a
// group, Enter for the default button, Esc for Cancel, mnemonics.
#include "platform/controls/combo_box.h"
#include "platform/controls/controls.h"
#include "platform/dialogs/dialog_manager.h"
#include "platform/text/ansi_case.h"
#include "platform/text/font_layout.h"

#include <algorithm>

namespace platform {
namespace {

bool Usable(HWND h) {
    Window* w = FindWindowRecord(h);
    return w && w->visible() && w->enabled();
}

bool HasStyle(HWND h, DWORD style) {
    Window* w = FindWindowRecord(h);
    return w && (w->style & style) != 0;
}

bool IsPushButton(HWND h) {
    int k = ButtonKind(h);
    return k == static_cast<int>(BS_PUSHBUTTON) || k == static_cast<int>(BS_DEFPUSHBUTTON);
}

bool IsLabel(HWND h) {
    return IsClass(h, kStaticClass) || ButtonKind(h) == static_cast<int>(BS_GROUPBOX);
}

// A disabled button swallows the press. An id without a control still sends WM_COMMAND, with a
// null handle, and this is how Esc reaches a dialog that has no Cancel button.
void PressButton(HWND dialog, WORD id) {
    HWND b = GetDlgItem(dialog, static_cast<INT16>(id));
    if (b && !IsWindowEnabled(b)) return;
    SendMessage(dialog, WM_COMMAND, id, MAKELPARAM(b, BN_CLICKED));
}

// Alt plus the underlined letter, or the letter alone where the focused
// control takes no characters.
bool Mnemonic(HWND dialog, HWND current, BYTE ch) {
    BYTE key = AnsiUpperByte(ch);
    if (key <= ' ') return false;
    std::vector<HWND> all = ControlsOf(dialog);
    if (all.empty()) return false;
    std::size_t start = 0;
    auto it = std::find(all.begin(), all.end(), current);
    // The search begins just after the focused control and wraps round to it last, so repeating a
    // letter cycles through the controls that share it. With five controls and the focus on index
    // 3 the order is 4, 0, 1, 2, 3. An unknown current control starts it at index 0.
    if (it != all.end()) start = static_cast<std::size_t>(it - all.begin()) + 1;
    for (std::size_t n = 0; n < all.size(); ++n) {
        HWND h = all[(start + n) % all.size()];
        Window* w = FindWindowRecord(h);
        if (!w || !Usable(h) || MnemonicOf(w->text) != key) continue;
        // Static text with SS_NOPREFIX shows its ampersands as they are, so none of them marks a
        // mnemonic.
        if (IsClass(h, kStaticClass) && (w->style & SS_NOPREFIX)) continue;
        if (IsLabel(h)) {
            // A label hands on to the control that follows it.
            std::size_t i =
                static_cast<std::size_t>(std::find(all.begin(), all.end(), h) - all.begin());
            // Further labels are passed over, but the first real control ends the walk even when
            // it is hidden or disabled. The focus then stays where it is, and the key still counts
            // as used. The walk does not wrap to the start.
            for (std::size_t k = i + 1; k < all.size(); ++k) {
                if (IsLabel(all[k])) continue;
                if (Usable(all[k])) FocusDialogControl(dialog, all[k]);
                break;
            }
            return true;
        }
        // A push button acts at once through WM_COMMAND, and this path does not move the focus to
        // it.
        if (IsPushButton(h)) {
            PressButton(dialog, w->id);
            return true;
        }
        FocusDialogControl(dialog, h);
        // Other button kinds, such as check boxes, take the focus first and are then clicked; a
        // control that is no button just gets the focus.
        if (ButtonKind(h) >= 0) SendMessage(h, kButtonClick, 0, 0);
        return true;
    }
    return false;
}

// A press anywhere but on a dropped list or its own box closes the list;
// the press itself goes on to where it landed.
void CloseListsOutside(HWND dialog, HWND target) {
    Window* d = FindWindowRecord(dialog);
    if (!d) return;
    std::vector<HWND> children = d->children; // closing a list destroys a child
    for (HWND h : children) {
        if (!IsClass(h, kComboBoxClass)) continue;
        ComboData* c = ComboDataOf(h);
        if (!c || !c->list) continue;
        if (target == h || IsChild(h, target) || target == c->list || IsChild(c->list, target))
            continue;
        SendMessage(h, CB_SHOWDROPDOWN, FALSE, 0);
    }
}

void MoveInGroup(HWND dialog, HWND current, bool previous) {
    HWND next = GetNextDlgGroupItem(dialog, current, previous ? TRUE : FALSE);
    // GetNextDlgGroupItem answers the control itself when the group has no other usable member,
    // and then nothing should be focused or clicked again.
    if (!next || next == current) return;
    FocusDialogControl(dialog, next);
    // For an automatic radio button, moving there also selects it. Other kinds of control only
    // receive the focus.
    if (ButtonKind(next) == static_cast<int>(BS_AUTORADIOBUTTON))
        SendMessage(next, kButtonClick, 0, 0);
}

} // namespace

} // namespace platform

using namespace platform;

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
    std::vector<HWND> all = ControlsOf(dialog);
    if (all.empty()) return 0;
    int n = static_cast<int>(all.size());
    int at = -1;
    if (control) {
        // A window inside a control, such as the edit field of a combo box, is first mapped to the
        // control that the dialog's list holds.
        auto it = std::find(all.begin(), all.end(), DialogControlOf(dialog, control));
        if (it != all.end()) at = static_cast<int>(it - all.begin());
    }
    // Without a known control the start is placed so that the first step lands on an end of the
    // list: with four controls, forward starts at 3 and tries 0 first, while backward starts at 0
    // and tries 3 first.
    int start = at >= 0 ? at : (previous ? 0 : n - 1);
    for (int k = 1; k <= n; ++k) {
        // Adding n twice keeps the dividend positive, since start - k can go down to -n. The last
        // step, k = n, comes back to the start, so a lone tab stop finds itself.
        int i = previous ? (start - k + n * 2) % n : (start + k) % n;
        HWND h = all[static_cast<std::size_t>(i)];
        if (HasStyle(h, WS_TABSTOP) && Usable(h)) return h;
    }
    // Nothing usable has WS_TABSTOP: the given control is answered as it is, or 0 when there was
    // none.
    return at >= 0 ? all[static_cast<std::size_t>(at)] : 0;
}

HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) {
    HWND c = DialogControlOf(dialog, control);
    if (!c) return 0;
    std::vector<HWND> group = ControlGroupOf(c);
    auto it = std::find(group.begin(), group.end(), c);
    if (it == group.end()) return c;
    int n = static_cast<int>(group.size());
    int at = static_cast<int>(it - group.begin());
    // Stops before coming back to c, which is the answer below if no other member is visible,
    // enabled and something other than a label.
    for (int k = 1; k < n; ++k) {
        int i = previous ? (at - k + n) % n : (at + k) % n;
        HWND h = group[static_cast<std::size_t>(i)];
        if (Usable(h) && !IsLabel(h)) return h;
    }
    return c;
}

// TRUE means that the message has been dealt with, either used here or translated and dispatched
// at the end, so the caller must not dispatch it again. FALSE means that it belongs to another
// window or that the dialog is gone.
BOOL IsDialogMessage(HWND dialog, MSG* msg) {
    if (!msg || !FindWindowRecord(dialog)) return FALSE;
    if (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd)) return FALSE;
    HWND current = DialogControlOf(dialog, msg->hwnd);
    // Asks the window that holds the key, which may lie inside the current control, what input it
    // wants for itself. It is a lambda so that WM_GETDLGCODE is sent only for keys that need the
    // answer.
    auto code = [&] {
        return msg->hwnd ? SendMessage(msg->hwnd, WM_GETDLGCODE, msg->wParam,
                                       reinterpret_cast<LPARAM>(msg))
                         : 0;
    };
    switch (msg->message) {
    case WM_KEYDOWN: {
        bool ctrl = GetKeyState(VK_CONTROL) < 0;
        bool shift = GetKeyState(VK_SHIFT) < 0;
        switch (msg->wParam) {
        case VK_ESCAPE:
            // Ctrl+Esc asks for the task list before the control is consulted, so a control that
            // wants all keys cannot keep it.
            if (ctrl) {
                SendMessage(dialog, WM_SYSCOMMAND, SC_TASKLIST, 0);
                return TRUE;
            }
            // The break leaves only the inner switch; the key then goes on to TranslateMessage and
            // DispatchMessage, and so to the control.
            if (code() & DLGC_WANTALLKEYS) break;
            PressButton(dialog, IDCANCEL);
            return TRUE;
        case VK_RETURN: {
            if (code() & DLGC_WANTALLKEYS) break;
            HWND focus = current;
            // A focused push button takes Enter ahead of the dialog's default button.
            if (focus && IsPushButton(focus)) {
                PressButton(dialog, static_cast<WORD>(GetDlgCtrlID(focus)));
            } else {
                LRESULT def = SendMessage(dialog, DM_GETDEFID, 0, 0);
                // The low word is used as an id only when the high word carries this marker.
                // Without it Enter presses nothing, but it is still consumed.
                if (HIWORD(static_cast<DWORD>(def)) == 0x534B)
                    PressButton(dialog, LOWORD(static_cast<DWORD>(def)));
            }
            return TRUE;
        }
        case VK_TAB: {
            if (code() & (DLGC_WANTTAB | DLGC_WANTALLKEYS)) break;
            HWND next = GetNextDlgTabItem(dialog, current, shift ? TRUE : FALSE);
            if (next) FocusDialogControl(dialog, next);
            return TRUE;
        }
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN:
            if (code() & (DLGC_WANTARROWS | DLGC_WANTALLKEYS)) break;
            if (current)
                MoveInGroup(dialog, current, msg->wParam == VK_LEFT || msg->wParam == VK_UP);
            return TRUE;
        default: break;
        }
        break;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN: CloseListsOutside(dialog, msg->hwnd); break;
    // WM_SYSCHAR comes with Alt held, so the control is not asked whether it wants characters. A
    // letter that matches nothing is dispatched as usual.
    case WM_SYSCHAR:
        if (Mnemonic(dialog, current, static_cast<BYTE>(msg->wParam))) return TRUE;
        break;
    case WM_CHAR:
        // Characters below a space, and those for a control that takes characters, are typed input
        // and skip the mnemonic search.
        if (msg->wParam < ' ' || (code() & (DLGC_WANTCHARS | DLGC_WANTALLKEYS))) break;
        if (Mnemonic(dialog, current, static_cast<BYTE>(msg->wParam))) return TRUE;
        break;
    default: break;
    }
    TranslateMessage(msg);
    DispatchMessage(msg);
    return TRUE;
}
