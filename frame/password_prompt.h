// The password check that decides whether input may end the saver, and the procedures of the
// password prompt and the wrong-password notice.
#pragma once

#include "platform/platform.h"

// 1 when the saver may end, 0 when it must go on.
WORD CheckSaverPassword(HWND saverWindow);

// The password prompt (dialog 2001) and the wrong-password notice (dialog
// 110, owned by the prompt).
BOOL DLGGETPASSWORD(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL DLGINVALIDPASSWORD(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);

constexpr UINT IDD_PASSWORD_PROMPT = 2001;
constexpr UINT IDD_WRONG_PASSWORD = 110;
constexpr INT16 IDC_PROMPT_LABEL = 103;
constexpr INT16 IDC_PROMPT_PASSWORD = 107;
constexpr INT16 IDC_PROMPT_ICON = 108;
