// The setup dialog "Bezier Setup".
#pragma once

#include "platform/platform.h"

BOOL SCREENSAVERCONFIGUREDIALOG(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
// Asked just before the dialog is shown; it is shown only when nonzero.
WORD PrepareSetupDialog(HINSTANCE instance);
// Writes the video-mode notice into the given edit window.
void ShowVideoModeText(HWND edit);
