// The password check that decides whether input may end the saver, and the procedures of the
// password prompt and the wrong-password notice.
#pragma once

#include "platform/platform.h"

// How long after the nth wrong password (n >= 1) the next guess is taken:
// 1 s, doubling, at most 30 s.
DWORD GuessWaitMs(DWORD wrongGuesses);
// What is left of that wait now, 0 when the next guess may be given.
DWORD GuessWaitLeftMs();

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
