// The Change Password dialog (dialog 2000), opened from the setup dialog: it
// asks for the old password when one is stored, the new one twice, and
// stores the new one in the shared password entry.
#pragma once

#include "frame/password.h"
#include "platform/platform.h"

BOOL DLGCHANGEPASSWORD(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);

constexpr UINT IDD_CHANGE_PASSWORD = 2000;
constexpr INT16 IDC_OLD_LABEL = 100;
constexpr INT16 IDC_NEW_LABEL = 101;
constexpr INT16 IDC_RETYPE_LABEL = 102;
constexpr INT16 IDC_OLD_PASSWORD = 104;
constexpr INT16 IDC_NEW_PASSWORD = 105;
constexpr INT16 IDC_RETYPE_PASSWORD = 106;
constexpr INT16 IDC_PASSWORD_HELP = 109;
constexpr DWORD CHANGE_PASSWORD_HELP_CONTEXT = 9000;

// The dialog's values in the run (FrameRun::changePassword), zero at start.
struct ChangePasswordRecord {
    HWND oldField, newField, retypeField, okButton;
    HWND oldLabel, newLabel, retypeLabel;
    // The stored (normalised) password, read once at initialisation; empty
    // when none is stored, and wiped when the dialog ends.
    char storedPassword[PasswordBufferBytes];
    // The answer of the latest help request: nonzero means help is closed
    // when the dialog ends. Kept from one dialog to the next.
    WORD helpOpened;
};
