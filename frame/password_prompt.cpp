/*
 * Decides whether input may end the saver by running a modal prompt over its window and turning
 * the outcome into 1 or 0. A typed text is normalised and compared with the latched password; a
 * wrong one is counted, the notice opens over the prompt, and the prompt then ends with 0. The
 * count and time of wrong guesses live in the current run, so the growing wait carries over to the
 * next prompt. Two more flags there tell the dialog procedures when the activation may move.
 */
#include "frame/password_prompt.h"

#include "frame/frame_run.h"
#include "frame/password.h"

namespace {

constexpr DWORD kFirstGuessWaitMs = 1000;
constexpr DWORD kLongestGuessWaitMs = 30000;
// How often the notice counts the wait down.
constexpr UINT kGuessWaitTimer = 1;
constexpr UINT kGuessWaitTickMs = 250;

// The platform uses the low four bits of a WM_SYSCOMMAND parameter itself, so they are cleared
// before comparing: 0xF063 becomes 0xF060, SC_CLOSE.
constexpr WPARAM SystemCommand(WPARAM wParam) {
    return wParam & 0xFFF0;
}

void SetIcon(HWND dialog, UINT iconId) {
    HICON icon = LoadIcon(0, iconId);
    SendDlgItemMessage(dialog, IDC_PROMPT_ICON, STM_SETICON, icon, 0);
}

// Centred on the monitor of the saver window it opens over.
void CentreOnScreen(HWND dialog) {
    RECT r{};
    GetWindowRect(dialog, &r);
    RECT owner{};
    GetWindowRect(GetParent(dialog), &owner);
    RECT m{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    const POINT centre{static_cast<INT16>((owner.left + owner.right) / 2),
                       static_cast<INT16>((owner.top + owner.bottom) / 2)};
    if (GetParent(dialog) != 0) GetMonitorRect(MonitorFromPoint(centre), &m, nullptr);
    // The last term is minus half the dialog's width: on a monitor from 640 to 1280, a dialog 200
    // wide gets 640 + 320 - 100 = 860.
    const int x = m.left + (m.right - m.left) / 2 + (r.left - r.right) / 2;
    const int y = m.top + (m.bottom - m.top) / 2 + (r.top - r.bottom) / 2;
    MoveWindow(dialog, static_cast<INT16>(x), static_cast<INT16>(y),
               static_cast<INT16>(r.right - r.left), static_cast<INT16>(r.bottom - r.top), FALSE);
}

void InitPrompt(HWND dialog) {
    SetIcon(dialog, IDI_EXCLAMATION);
    SetWindowText(dialog, "");
    CentreOnScreen(dialog);
    PostMessage(GetDlgItem(dialog, IDC_PROMPT_PASSWORD), EM_LIMITTEXT, PasswordMaxChars, 0);
    ShowWindow(dialog, SW_SHOWNORMAL);
    EnableMenuItem(GetSystemMenu(dialog, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED | MF_DISABLED);
}

// Ends the prompt with "go on", as Cancel does.
void EndPromptGoingOn(HWND dialog) {
    GetSystemMenu(dialog, TRUE);
    EndDialog(dialog, 0);
}

void ShowWrongPasswordNotice(HWND dialog) {
    const HINSTANCE instance = GetWindowWord(dialog, GWW_HINSTANCE);
    WORD& noticeActive = CurrentRun().noticeActive;
    // Set before the notice opens, because opening it deactivates the prompt, and DLGGETPASSWORD
    // holds on to the activation while this is 0.
    noticeActive = 1;
    DLGPROC proc = MakeProcInstance(DLGINVALIDPASSWORD, instance);
    if (proc) {
        DialogBox(instance, IDD_WRONG_PASSWORD, dialog, proc);
        FreeProcInstance(proc);
    }
    noticeActive = 0;
}

// Answers TRUE when the typed password was right and the prompt ends with 1.
BOOL TestPassword(HWND dialog) {
    char typed[PasswordBufferBytes] = {};
    char stored[PasswordBufferBytes] = {};
    GetDlgItemText(dialog, IDC_PROMPT_PASSWORD, typed, PasswordBufferBytes);
    typed[PasswordMaxChars] = 0;
    LatchedPassword(stored);
    // The latched password is already normalised, so only the typed text is converted.
    NormalizePassword(typed);
    const bool right = PasswordMatches(stored, typed);
    WipePassword(typed, sizeof typed);
    WipePassword(stored, sizeof stored);
    // The field's text is not needed any more, whatever the outcome.
    SetDlgItemText(dialog, IDC_PROMPT_PASSWORD, "");
    if (right) {
        EndDialog(dialog, 1);
        return TRUE;
    }
    FrameRun& run = CurrentRun();
    ++run.wrongGuesses;
    // Recorded before the notice opens, because the notice reads the remaining wait as it starts.
    run.lastWrongAt = GetTickCount();
    ShowWrongPasswordNotice(dialog);
    EndPromptGoingOn(dialog);
    return FALSE;
}

// The notice's caption says how long the next guess must wait; empty when
// it may be given.
void ShowGuessWait(HWND notice) {
    const DWORD left = GuessWaitLeftMs();
    char caption[64] = {};
    if (left) {
        char format[48] = {};
        LoadString(CurrentRun().instance, IDS_GUESS_WAIT, format, sizeof format);
        // Rounds up, so that the caption never says 0 while a wait is left: 1 ms gives 1, 1001 ms
        // gives 2.
        wsprintf(caption, format, static_cast<int>((left + 999) / 1000));
    } else {
        KillTimer(notice, kGuessWaitTimer);
    }
    SetWindowText(notice, caption);
}

} // namespace

DWORD GuessWaitMs(DWORD wrongGuesses) {
    if (wrongGuesses == 0) return 0;
    DWORD wait = kFirstGuessWaitMs;
    // One to six wrong guesses give 1, 2, 4, 8, 16 and 30 s, the sixth cut from 32. Stopping at
    // the limit also keeps the doubling from overflowing for a large count.
    for (DWORD n = 1; n < wrongGuesses && wait < kLongestGuessWaitMs; ++n)
        wait *= 2;
    return wait < kLongestGuessWaitMs ? wait : kLongestGuessWaitMs;
}

DWORD GuessWaitLeftMs() {
    const FrameRun& run = CurrentRun();
    const DWORD wait = GuessWaitMs(run.wrongGuesses);
    // Unsigned subtraction stays right when the tick count wraps to zero: from 0xFFFFFF00 to 0x100
    // is 512 ms.
    const DWORD since = GetTickCount() - run.lastWrongAt;
    return since < wait ? wait - since : 0;
}

WORD CheckSaverPassword(HWND saverWindow) {
    const HINSTANCE instance = GetWindowWord(saverWindow, GWW_HINSTANCE);
    if (!SaverProtected()) return 1;
    DLGPROC proc = MakeProcInstance(DLGGETPASSWORD, instance);
    if (!proc) return 0;
    const INT16 result = DialogBox(instance, IDD_PASSWORD_PROMPT, saverWindow, proc);
    FreeProcInstance(proc);
    // Only the 1 of a right password lets a protected saver end; Cancel, a wrong guess and a
    // dialog that could not open leave it running.
    return result == 1 ? 1 : 0;
}

BOOL DLGGETPASSWORD(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    (void)lParam;
    switch (msg) {
    case WM_INITDIALOG: InitPrompt(dialog); return TRUE;
    case WM_COMMAND:
        // A guess given before the last one's wait is over is not tried.
        if (wParam == IDOK && GuessWaitLeftMs()) return TRUE;
        if (wParam == IDOK) return TestPassword(dialog);
        if (wParam == IDCANCEL) EndPromptGoingOn(dialog);
        return FALSE;
    case WM_ACTIVATE:
    case WM_ACTIVATEAPP:
    case WM_NCACTIVATE:
        // Keep the prompt active: nothing may take the focus from it, except
        // the notice that it opens itself.
        return wParam == 0 && !CurrentRun().noticeActive ? TRUE : FALSE;
    case WM_SYSCOMMAND:
        switch (SystemCommand(wParam)) {
        case SC_NEXTWINDOW:
        case SC_PREVWINDOW: return CurrentRun().noticeActive ? FALSE : TRUE;
        case SC_CLOSE:
        case SC_TASKLIST:
        case SC_HOTKEY: return TRUE;
        default: return FALSE;
        }
    default: return FALSE;
    }
}

BOOL DLGINVALIDPASSWORD(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    (void)lParam;
    switch (msg) {
    case WM_INITDIALOG:
        // May still be 1 from an earlier notice of the same run.
        CurrentRun().noticeClosing = 0;
        SetIcon(dialog, IDI_HAND);
        ShowWindow(dialog, SW_SHOWNORMAL);
        SetWindowText(dialog, "");
        // Kept up, counting down, until the next guess may be given.
        if (GuessWaitLeftMs()) {
            SetTimer(dialog, kGuessWaitTimer, kGuessWaitTickMs, nullptr);
            ShowGuessWait(dialog);
        }
        return TRUE;
    case WM_TIMER:
        if (wParam == kGuessWaitTimer) ShowGuessWait(dialog);
        return TRUE;
    case WM_COMMAND:
        // Any command closes the notice once the wait is over; before that it only refreshes the
        // caption, even for the IDCANCEL posted when a monitor goes.
        if (GuessWaitLeftMs()) {
            ShowGuessWait(dialog);
            return TRUE;
        }
        KillTimer(dialog, kGuessWaitTimer);
        // Set before EndDialog, so that the WM_NCACTIVATE case below lets the activation go.
        CurrentRun().noticeClosing = 1;
        EndDialog(dialog, 1);
        return TRUE;
    case WM_NCACTIVATE: return wParam == 0 && !CurrentRun().noticeClosing ? TRUE : FALSE;
    case WM_SYSCOMMAND:
        switch (SystemCommand(wParam)) {
        case SC_NEXTWINDOW:
        case SC_PREVWINDOW:
        case SC_TASKLIST:
        case SC_HOTKEY: return TRUE;
        default: return FALSE;
        }
    default: return FALSE;
    }
}
