// The password check that decides whether input may end the saver, and the
// procedures of the password prompt and the wrong-password notice.
#pragma once

#include "platform/platform.h"

// 1 when the saver may end, 0 when it must go on.
WORD CheckSaverPassword(HWND saverWindow);

BOOL DLGGETPASSWORD(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL DLGINVALIDPASSWORD(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
