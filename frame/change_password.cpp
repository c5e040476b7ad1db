/*
 * Runs the dialog that replaces the stored password. Initialisation loads the stored password into
 * the run's record, and whether it is empty decides which fields start enabled; later edits adjust
 * the fields and the OK button. OK checks the old password, then that the two new entries agree,
 * then stores, and only a successful store closes the dialog with 1. The helpers take their state
 * from CurrentRun(), so a run must be under way.
 */
#include "frame/change_password.h"

#include "frame/frame_run.h"
#include "frame/settings_failure.h"

namespace {

ChangePasswordRecord& State() {
    return CurrentRun().changePassword;
}

const FrameStringsRecord& Strings() {
    return CurrentRun().strings;
}

// Meaningful only between Init, which reads the password, and WM_DESTROY, which wipes it.
bool PasswordStored() {
    return State().storedPassword[0] != 0;
}

// The typed text of a field, cut to a password buffer; answers its length.
INT16 ReadField(HWND dialog, INT16 id, char* buffer) {
    // Leaves an empty string if the read writes nothing.
    buffer[0] = 0;
    GetDlgItemText(dialog, id, buffer, PasswordBufferBytes);
    buffer[PasswordMaxChars] = 0;
    return lstrlen(buffer);
}

// Only the yes or no leaves this function; the copy of the text is wiped before it returns.
bool FieldHasText(HWND dialog, INT16 id) {
    char text[PasswordBufferBytes];
    const bool any = ReadField(dialog, id, text) > 0;
    WipePassword(text, sizeof text);
    return any;
}

void EnableNewFields(BOOL enable) {
    ChangePasswordRecord& S = State();
    EnableWindow(S.newField, enable);
    EnableWindow(S.newLabel, enable);
    EnableWindow(S.retypeField, enable);
    EnableWindow(S.retypeLabel, enable);
}

void CloseHelp(HWND dialog) {
    ChangePasswordRecord& S = State();
    if (S.helpOpened) WinHelp(dialog, Strings().helpFile, HELP_QUIT, 0);
}

void Init(HWND dialog) {
    ChangePasswordRecord& S = State();
    S.oldField = GetDlgItem(dialog, IDC_OLD_PASSWORD);
    S.newField = GetDlgItem(dialog, IDC_NEW_PASSWORD);
    S.retypeField = GetDlgItem(dialog, IDC_RETYPE_PASSWORD);
    S.okButton = GetDlgItem(dialog, IDOK);
    S.oldLabel = GetDlgItem(dialog, IDC_OLD_LABEL);
    S.newLabel = GetDlgItem(dialog, IDC_NEW_LABEL);
    S.retypeLabel = GetDlgItem(dialog, IDC_RETYPE_LABEL);
    // The limit holds for typing only, so ReadField cuts the text again.
    PostMessage(S.oldField, EM_LIMITTEXT, PasswordMaxChars, 0);
    PostMessage(S.newField, EM_LIMITTEXT, PasswordMaxChars, 0);
    PostMessage(S.retypeField, EM_LIMITTEXT, PasswordMaxChars, 0);
    ReadStoredPassword(S.storedPassword);
    if (PasswordStored()) {
        // The new fields wait until OldFieldChanged sees text in the old one.
        EnableNewFields(FALSE);
        SetFocus(S.oldField);
    } else {
        EnableWindow(S.oldField, FALSE);
        EnableWindow(S.oldLabel, FALSE);
        // Enter goes to Cancel while OK is disabled; NewFieldChanged moves it back once a new
        // password is typed.
        SendMessage(dialog, DM_SETDEFID, IDCANCEL, 0);
        EnableWindow(S.okButton, FALSE);
        SetFocus(S.newField);
    }
}

void OldFieldChanged(HWND dialog) {
    EnableNewFields(FieldHasText(dialog, IDC_OLD_PASSWORD));
}

void NewFieldChanged(HWND dialog) {
    ChangePasswordRecord& S = State();
    const bool any = FieldHasText(dialog, IDC_NEW_PASSWORD);
    // With a password stored, OK is enabled even when the new field is empty, so Ok can be reached
    // with an empty new password.
    if (PasswordStored()) {
        EnableWindow(S.okButton, TRUE);
    } else if (any) {
        SendMessage(dialog, DM_SETDEFID, IDOK, 0);
        EnableWindow(S.okButton, TRUE);
    } else {
        SendMessage(dialog, DM_SETDEFID, IDCANCEL, 0);
        EnableWindow(S.okButton, FALSE);
    }
}

void RequestHelp(HWND dialog) {
    ChangePasswordRecord& S = State();
    S.helpOpened =
        WinHelp(dialog, Strings().helpFile, HELP_CONTEXT, CHANGE_PASSWORD_HELP_CONTEXT) ? 1 : 0;
    if (!S.helpOpened) MessageBox(dialog, Strings().helpFailedText, "", MB_OK);
}

// Wipes the typed passwords on every way out of Ok, early returns included.
struct Texts {
    char oldText[PasswordBufferBytes];
    char newText[PasswordBufferBytes];
    char retyped[PasswordBufferBytes];
    ~Texts() {
        WipePassword(oldText, sizeof oldText);
        WipePassword(newText, sizeof newText);
        WipePassword(retyped, sizeof retyped);
    }
};

BOOL Ok(HWND dialog) {
    Texts t;
    ChangePasswordRecord& S = State();
    ReadField(dialog, IDC_OLD_PASSWORD, t.oldText);
    // The stored copy is normalised, so the typed one must be too before they are compared.
    NormalizePassword(t.oldText);
    ReadField(dialog, IDC_NEW_PASSWORD, t.newText);
    ReadField(dialog, IDC_RETYPE_PASSWORD, t.retyped);

    if (PasswordStored() && !PasswordMatches(S.storedPassword, t.oldText)) {
        MessageBox(dialog, Strings().oldPasswordWrongText, Strings().changePasswordCaption,
                   MB_OK | MB_ICONHAND);
        SetDlgItemText(dialog, IDC_NEW_PASSWORD, "");
        SetDlgItemText(dialog, IDC_RETYPE_PASSWORD, "");
        // Emptying this field also brings a change notification, and OldFieldChanged then disables
        // the new fields again.
        SetDlgItemText(dialog, IDC_OLD_PASSWORD, "");
        SetFocus(S.oldField);
        return FALSE;
    }
    // Letter case does not count here either: both are stored in capitals.
    if (lstrcmpi(t.newText, t.retyped) != 0) {
        MessageBox(dialog, Strings().mismatchText, Strings().changePasswordCaption,
                   MB_OK | MB_ICONHAND);
        // The old field keeps its text, so only the new password has to be typed again.
        SetDlgItemText(dialog, IDC_NEW_PASSWORD, "");
        SetDlgItemText(dialog, IDC_RETYPE_PASSWORD, "");
        SetFocus(S.newField);
        return FALSE;
    }
    // A password that could not be stored keeps the dialog open for another
    // try: closing would leave the user believing in a password never set.
    if (!StorePassword(t.newText)) {
        ShowSettingsNotSaved(dialog, IDS_PASSWORD_NOT_SAVED, Strings().changePasswordCaption);
        return FALSE;
    }
    // EndDialog only marks the dialog to close, so its handle still serves CloseHelp.
    EndDialog(dialog, 1);
    CloseHelp(dialog);
    return TRUE;
}

} // namespace

BOOL DLGCHANGEPASSWORD(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    (void)lParam;
    if (msg == WM_INITDIALOG) {
        Init(dialog);
        return FALSE; // the focus was set explicitly
    }
    if (msg == WM_COMMAND) {
        // The low word of wParam is the control's identifier. The notification code is dropped, so
        // focus changes run the field handlers as well as edits.
        switch (static_cast<INT16>(wParam)) {
        case IDOK: return Ok(dialog);
        case IDCANCEL:
            EndDialog(dialog, 0);
            CloseHelp(dialog);
            return FALSE;
        case IDC_OLD_PASSWORD: OldFieldChanged(dialog); return FALSE;
        case IDC_NEW_PASSWORD: NewFieldChanged(dialog); return FALSE;
        case IDC_PASSWORD_HELP: RequestHelp(dialog); return FALSE;
        default: return FALSE;
        }
    }
    if (msg == WM_DESTROY) {
        // However the dialog ends, the copy of the stored password goes.
        WipePassword(State().storedPassword, sizeof State().storedPassword);
        return FALSE;
    }
    const UINT helpRequest = CurrentRun().helpRequestMessage;
    // A failed registration leaves 0, which is also WM_NULL; without the first test a WM_NULL
    // would open help.
    if (helpRequest != 0 && msg == helpRequest) RequestHelp(dialog);
    return FALSE;
}
