// Modal dialogs: creation from a template, the nested message loop, the
// dialog window's default behaviour and EndDialog.
#include "platform/context/context.h"
#include "platform/controls/controls.h"
#include "platform/controls/painter.h"
#include "platform/dialogs/dialog_manager.h"

#include <algorithm>

namespace platform {
namespace {

struct DialogClass {
    bool classRegistered = false;
};
DialogClass& D() {
    return ContextState<DialogClass>();
}

// Creation data handed to the dialog window through CreateWindowEx.
struct DialogCreateInfo {
    // Read only while WM_NCCREATE is handled, so the structure can live on the stack of
    // CreateDialogWindow.
    DLGPROC proc;
};

// Messages whose answer is the dialog procedure's own BOOL rather than the
// value it left in DWL_MSGRESULT.
bool AnswersDirectly(UINT msg) {
    return msg == WM_INITDIALOG || msg == WM_CTLCOLOR || msg == WM_GETDLGCODE;
}

HWND FirstTabStop(HWND dialog) {
    return GetNextDlgTabItem(dialog, 0, FALSE);
}

// Gives 0 when the id belongs to some other kind of control, such as a check box, so that only
// push buttons are ever given the default look.
HWND ButtonWithId(HWND dialog, WORD id) {
    HWND h = GetDlgItem(dialog, static_cast<INT16>(id));
    return ButtonKind(h) == static_cast<int>(BS_PUSHBUTTON) ||
                   ButtonKind(h) == static_cast<int>(BS_DEFPUSHBUTTON)
               ? h
               : 0;
}

// Shows the default look on the button Enter would press now: the focused
// push button, else the dialog's default button.
void UpdateDefaultLook(HWND dialog, HWND focus) {
    DialogData* d = DialogDataOf(dialog);
    Window* dw = FindWindowRecord(dialog);
    if (!d || !dw) return;
    HWND target = 0;
    int kind = ButtonKind(focus);
    if (focus &&
        (kind == static_cast<int>(BS_PUSHBUTTON) || kind == static_cast<int>(BS_DEFPUSHBUTTON)))
        target = focus;
    else
        target = ButtonWithId(dialog, d->defId);
    // Only buttons whose look is wrong get a message. With OK as default and the focus moving to
    // Cancel, OK turns plain and Cancel takes the look; once the focus enters an edit field, defId
    // brings it back to OK. The id itself is not changed here.
    for (HWND h : dw->children) {
        int k = ButtonKind(h);
        if (k == static_cast<int>(BS_DEFPUSHBUTTON) && h != target)
            SendMessage(h, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
        else if (k == static_cast<int>(BS_PUSHBUTTON) && h == target)
            SendMessage(h, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    }
}

void RestoreFocus(HWND dialog, DialogData* d) {
    HWND target = d->savedFocus;
    // The noted control may since have been destroyed or disabled; then the first tab stop takes
    // the focus, or the dialog itself if it has none.
    if (!target || !IsWindow(target) || !IsChild(dialog, target) || !IsWindowEnabled(target))
        target = FirstTabStop(dialog);
    if (target)
        FocusDialogControl(dialog, target);
    else
        SetFocus(dialog);
}

void NextDialogControl(HWND dialog, WPARAM wParam, LPARAM lParam) {
    HWND target;
    // The message has two forms: with a nonzero low word in lParam, wParam is the control to
    // focus; otherwise wParam only tells the direction, nonzero meaning backwards.
    if (LOWORD(static_cast<DWORD>(lParam)))
        target = static_cast<HWND>(wParam);
    else
        target = GetNextDlgTabItem(dialog, DialogControlOf(dialog, GetFocus()), wParam != 0);
    // A handle from outside the dialog is ignored, so the message cannot move the focus elsewhere.
    if (target && IsChild(dialog, target)) FocusDialogControl(dialog, target);
}

// What a dialog does with messages its procedure left unhandled; DefDlgProc calls it last.
LRESULT DialogDefaults(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    DialogData* d = DialogDataOf(hwnd);
    switch (msg) {
    case WM_ERASEBKGND: {
        Painter c(static_cast<HDC>(wParam));
        RECT r;
        GetClientRect(hwnd, &r);
        c.fill(r, kFaceColour);
        return 1;
    }
    case WM_CLOSE: {
        // Closing a dialog is its Cancel, unless the Cancel button is disabled.
        HWND cancel = GetDlgItem(hwnd, IDCANCEL);
        if (cancel && !IsWindowEnabled(cancel)) return 0;
        // Posted, so the cancel runs later as an ordinary command, and the dialog procedure
        // decides whether to call EndDialog. A dialog without a Cancel button gets the command
        // too, with a control handle of 0.
        PostMessage(hwnd, WM_COMMAND, IDCANCEL, MAKELPARAM(cancel, BN_CLICKED));
        return 0;
    }
    case WM_ACTIVATE:
        if (!d) return 0;
        // Losing activation notes the focused control and regaining it puts the focus back. While
        // the dialog is initialising nothing is restored, so the focus does not move before
        // WM_INITDIALOG has run.
        if (LOWORD(wParam) == WA_INACTIVE) {
            HWND f = GetFocus();
            if (f && IsChild(hwnd, f)) d->savedFocus = f;
        } else if (!d->initialising) {
            RestoreFocus(hwnd, d);
        }
        return 0;
    case WM_SETFOCUS:
        // Focus given to the dialog window itself is passed on to one of its controls.
        if (d && !d->initialising) RestoreFocus(hwnd, d);
        return 0;
    case WM_NEXTDLGCTL: NextDialogControl(hwnd, wParam, lParam); return 0;
    case DM_SETDEFID:
        if (d) {
            d->defId = wParam;
            HWND f = GetFocus();
            // A focus outside this dialog counts as none, so the look falls to the button with the
            // new id.
            UpdateDefaultLook(hwnd, IsChild(hwnd, f) ? f : 0);
        }
        return TRUE;
    case DM_GETDEFID: return d ? MAKELONG(d->defId, 0x534B) : 0;
    case WM_SYSKEYDOWN:
        // Alt+F6 steps to the next (Shift: previous) window.
        if (wParam == VK_F6) {
            SendMessage(hwnd, WM_SYSCOMMAND,
                        GetKeyState(VK_SHIFT) < 0 ? SC_PREVWINDOW : SC_NEXTWINDOW, 0);
            return 0;
        }
        return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_GETDLGCODE: return 0;
    default: return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

LRESULT DialogWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // The dialog's data is attached at this early message and before DefDlgProc runs, so the
    // dialog procedure already receives WM_NCCREATE and what follows. Other code recognises a
    // dialog by this data.
    if (msg == WM_NCCREATE) {
        Window* w = FindWindowRecord(hwnd);
        auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
        if (w && cs) {
            auto data = std::make_unique<DialogData>();
            if (auto* info = static_cast<const DialogCreateInfo*>(cs->lpCreateParams))
                data->proc = info->proc;
            w->extension = std::move(data);
        }
    }
    return DefDlgProc(hwnd, msg, wParam, lParam);
}

void RegisterDialogClass() {
    // EnsureDialogSystem runs for every dialog, so repeated calls must end here.
    if (D().classRegistered) return;
    D().classRegistered = true;
    WNDCLASS wc{};
    wc.style = CS_SAVEBITS | CS_DBLCLKS;
    wc.lpfnWndProc = &DialogWindowProc;
    wc.cbWndExtra = 30; // DWL_MSGRESULT and the words a dialog procedure may keep
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.lpszClassName = kDialogClass;
    RegisterClass(&wc);
}

struct Geometry {
    INT16 x, y, width, height;
};

Geometry PlaceDialog(const DialogTemplate& t, HWND owner) {
    INT16 left = 0, top = 0, right = 0, bottom = 0;
    if (NonClient().insets)
        NonClient().insets(t.style, (t.style & DS_MODALFRAME) ? WS_EX_DLGMODALFRAME : 0, &left,
                           &top, &right, &bottom);
    Geometry g{};
    // The template gives the client size; the frame is added around it. With a base width of 8, a
    // cx of 100 makes 200, and insets of 3 on either side make 206.
    g.width = static_cast<INT16>(DialogUnitsX(t.cx) + left + right);
    g.height = static_cast<INT16>(DialogUnitsY(t.cy) + top + bottom);
    POINT p{DialogUnitsX(t.x), DialogUnitsY(t.y)};
    // Template positions count from the owner's client area unless DS_ABSALIGN asks for screen
    // coordinates.
    if (owner && !(t.style & DS_ABSALIGN)) ClientToScreen(owner, &p);
    // Keep the whole dialog on the monitor it opens on.
    RECT m{};
    if (GetMonitorRect(MonitorFromPoint(p), &m, nullptr) && m.right > m.left && m.bottom > m.top) {
        // The left edge is applied last and so wins: a dialog wider than the monitor starts at its
        // left and runs over on the right. On a monitor from 0 to 800, a dialog 300 wide asked for
        // at 600 is moved to 500.
        p.x = static_cast<INT16>(std::max<int>(m.left, std::min<int>(p.x, m.right - g.width)));
        p.y = static_cast<INT16>(std::max<int>(m.top, std::min<int>(p.y, m.bottom - g.height)));
    }
    g.x = p.x;
    g.y = p.y;
    return g;
}

// Returns the hidden dialog with all its controls, or 0. One control that cannot be made fails the
// whole dialog, and what was built so far is destroyed.
HWND CreateDialogWindow(const DialogTemplate& t, HINSTANCE instance, HWND owner, DLGPROC proc) {
    Geometry g = PlaceDialog(t, owner);
    DialogCreateInfo info{proc};
    DWORD ex = (t.style & DS_MODALFRAME) ? WS_EX_DLGMODALFRAME : 0;
    // WS_VISIBLE is held back because RunModalDialog shows the dialog once its controls exist.
    // WS_CHILD is removed so that it is a top-level window and the handle passed is its owner, not
    // its parent.
    HWND dialog = CreateWindowEx(ex, kDialogClass, t.caption ? t.caption : "",
                                 t.style & ~(WS_VISIBLE | WS_CHILD), g.x, g.y, g.width, g.height,
                                 owner, 0, instance, &info);
    if (!dialog) return 0;
    for (std::size_t i = 0; i < t.itemCount; ++i) {
        const DialogItemTemplate& item = t.items[i];
        HWND c = CreateWindowEx(0, item.className, item.text ? item.text : "",
                                WS_CHILD | WS_VISIBLE | item.style, DialogUnitsX(item.x),
                                DialogUnitsY(item.y), DialogUnitsX(item.cx), DialogUnitsY(item.cy),
                                dialog, static_cast<HMENU>(static_cast<WORD>(item.id)), instance,
                                nullptr);
        // Creating a control sends messages, and one of them may have destroyed the dialog, so its
        // handle is tested before it is used again.
        if (!c || !IsWindow(dialog)) {
            if (IsWindow(dialog)) DestroyWindow(dialog);
            return 0;
        }
    }
    // The type bits have other meanings in other classes, so the control's class is tested as
    // well. The first match wins.
    if (DialogData* d = DialogDataOf(dialog)) {
        // The default button is the template's own default push button.
        for (std::size_t i = 0; i < t.itemCount; ++i)
            if ((t.items[i].style & BS_TYPEMASK) == BS_DEFPUSHBUTTON &&
                IsClass(GetDlgItem(dialog, t.items[i].id), kButtonClass)) {
                d->defId = static_cast<WORD>(t.items[i].id);
                break;
            }
    }
    return dialog;
}

// A control got the focus: its dialog shows which push button Enter presses.
void DialogFocusChanged(HWND control) {
    // Climbs to the nearest dialog above the control, so focus inside a nested part of a control
    // still updates the right one.
    Window* w = FindWindowRecord(control);
    while (w && w->isChild()) {
        if (DialogDataOf(w->parent)) {
            UpdateDefaultLook(w->parent, control);
            return;
        }
        w = FindWindowRecord(w->parent);
    }
}

} // namespace

// Must run before a dialog is placed or created: PlaceDialog asks the frame hooks for insets, and
// the dialog and control classes have to be registered.
void EnsureDialogSystem() {
    RegisterControlClasses(&DialogFocusChanged);
    RegisterDialogClass();
    InstallNonClientHooks();
}

DialogData* DialogDataOf(HWND hwnd) {
    Window* w = FindWindowRecord(hwnd);
    // Null both for windows that are not dialogs and for destroyed ones, so the modal loop can use
    // it as its test that the dialog still exists.
    return w ? dynamic_cast<DialogData*>(w->extension.get()) : nullptr;
}

INT16 DialogUnitsX(int du) {
    int bx = 0;
    DialogBaseUnits(&bx, nullptr);
    // Multiplied before dividing to keep the fraction: 3 units with a base of 7 give 21 / 4 = 5.
    // The clamp stops large values from wrapping in the INT16.
    return static_cast<INT16>(std::clamp(du * bx / 4, -32768, 32767));
}

INT16 DialogUnitsY(int du) {
    int by = 0;
    DialogBaseUnits(nullptr, &by);
    // Vertical units are eighths of the base height: 14 units with a base of 16 give 28.
    return static_cast<INT16>(std::clamp(du * by / 8, -32768, 32767));
}

HWND DialogControlOf(HWND dialog, HWND hwnd) {
    Window* w = FindWindowRecord(hwnd);
    // Finds the dialog's direct child that holds the window, since the focus may sit deeper,
    // inside a compound control. The dialog itself and windows outside it give 0.
    while (w && w->isChild()) {
        if (w->parent == dialog) return w->handle;
        w = FindWindowRecord(w->parent);
    }
    return 0;
}

void FocusDialogControl(HWND dialog, HWND control) {
    if (!control) return;
    (void)dialog;
    SetFocus(control);
    // Controls that report a text selection get all their text selected, so that typing replaces
    // it.
    if (SendMessage(control, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL)
        SendMessage(control, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
}

// Runs the dialog to its end and returns the result given to EndDialog, -1 if the dialog could not
// be made, or 0 if its window was destroyed from elsewhere.
INT16 RunModalDialog(const DialogTemplate& t, HINSTANCE instance, HWND owner, DLGPROC proc,
                     LPARAM init, INT16 filterCode) {
    EnsureDialogSystem();
    if (owner && !IsWindow(owner)) owner = 0;
    HWND top = owner;
    // Raised to the top-level window, so that disabling it blocks the whole window and not just
    // one control.
    if (Window* o = TopLevelOf(FindWindowRecord(owner))) top = o->handle;
    HWND dialog = CreateDialogWindow(t, instance, top, proc);
    if (!dialog) return -1;
    bool disabledOwner = false;
    // An owner that was already disabled is left alone, now and at the end, so a nested dialog
    // does not enable what an outer one has blocked.
    if (top && IsWindowEnabled(top)) {
        // Disabling the owner takes its focus away: an owning dialog notes
        // the control first, so that it gets the focus back afterwards.
        HWND f = GetFocus();
        if (DialogData* od = DialogDataOf(top); od && f && IsChild(top, f)) od->savedFocus = f;
        EnableWindow(top, FALSE);
        disabledOwner = true;
    }
    // Shown before its initialisation, so that the focus the procedure sets
    // there lands in an active window; nothing is presented until the loop.
    ShowWindow(dialog, SW_SHOW);
    DialogData* d = DialogDataOf(dialog);
    HWND first = FirstTabStop(dialog);
    LRESULT focusFirst = IsWindow(dialog) ? SendMessage(dialog, WM_INITDIALOG, first, init) : 0;
    // Looked up again because the dialog procedure may have destroyed the window during
    // WM_INITDIALOG.
    if ((d = DialogDataOf(dialog)) != nullptr) {
        d->initialising = false;
        // A nonzero answer asks for the default focus; zero means that the procedure has placed
        // it. The first tab stop is searched for anew, since the procedure may have changed the
        // controls.
        if (focusFirst && !d->ended) {
            if (HWND f = FirstTabStop(dialog)) FocusDialogControl(dialog, f);
        }
        HWND f = GetFocus();
        UpdateDefaultLook(dialog, IsChild(dialog, f) ? f : 0);
    }
    bool quit = false;
    WPARAM quitCode = 0;
    // The data is fetched on each pass, as any dispatched message may end or destroy the dialog.
    while ((d = DialogDataOf(dialog)) != nullptr && !d->ended) {
        MSG m;
        if (!GetMessage(&m, 0, 0, 0)) {
            quit = true;
            quitCode = m.wParam;
            break;
        }
        // A message that the filter claims goes no further; the rest are offered to the dialog's
        // keyboard handling before normal dispatch.
        if (CallMsgFilter(&m, filterCode)) continue;
        if (!IsDialogMessage(dialog, &m)) {
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
    }
    INT16 result = d ? d->result : 0;
    // Enabled before the dialog is destroyed, so that activation can go back to the owner instead
    // of passing to some other window.
    if (disabledOwner && IsWindow(top)) EnableWindow(top, TRUE);
    if (IsWindow(dialog)) {
        if (top && IsWindow(top) && GetActiveWindow() == dialog) SetActiveWindow(top);
        DestroyWindow(dialog);
    }
    // This loop has used up the quit message, so it is posted again for the loop outside, which
    // would otherwise keep running.
    if (quit) PostQuitMessage(static_cast<INT16>(quitCode));
    return result;
}

} // namespace platform

using namespace platform;

INT16 DialogBox(HINSTANCE instance, UINT templateId, HWND owner, DLGPROC proc) {
    return DialogBoxParam(instance, templateId, owner, proc, 0);
}

INT16 DialogBoxParam(HINSTANCE instance, UINT templateId, HWND owner, DLGPROC proc, LPARAM init) {
    const DialogTemplate* t = FindDialogTemplate(templateId);
    if (!t) return -1;
    return RunModalDialog(*t, instance, owner, proc, init, MSGF_DIALOGBOX);
}

void EndDialog(HWND dialog, INT16 result) {
    DialogData* d = DialogDataOf(dialog);
    if (!d || d->ended) return;
    // Only marks the end; RunModalDialog destroys the window after its loop, so the procedure may
    // go on using it until it returns. The first call sets the result and later ones are ignored.
    d->ended = true;
    d->result = result;
    // Wakes the modal loop, which may be waiting for input, to see the end.
    PostMessage(dialog, WM_NULL, 0, 0);
}

LRESULT DefDlgProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    DialogData* d = DialogDataOf(hwnd);
    if (d && d->proc) {
        // Cleared first, so that a handled message whose procedure sets no result answers 0 and
        // not the value left by an earlier message.
        SetWindowLong(hwnd, DWL_MSGRESULT, 0);
        BOOL handled = d->proc(hwnd, msg, wParam, lParam);
        if (handled) {
            if (AnswersDirectly(msg)) return handled;
            return GetWindowLong(hwnd, DWL_MSGRESULT);
        }
        // The procedure may have destroyed the window, and then the defaults must not run. For
        // WM_INITDIALOG its zero is itself the answer, telling RunModalDialog to leave the focus
        // alone.
        if (!IsWindow(hwnd) || msg == WM_INITDIALOG) return 0;
    } else if (msg == WM_INITDIALOG) {
        // Without a procedure nobody has placed the focus, so the first tab stop is asked for.
        return TRUE;
    }
    return DialogDefaults(hwnd, msg, wParam, lParam);
}
