// The setup dialog "Bezier Setup".
#pragma once

#include "platform/platform.h"
#include "settings/setup_controls.h"

BOOL SCREENSAVERCONFIGUREDIALOG(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
// Asked just before the dialog is shown; it is shown only when nonzero.
WORD PrepareSetupDialog(HINSTANCE instance);
// Writes the video-mode notice into the given edit window.
void ShowVideoModeText(HWND edit);

// The longest video-mode notice, terminating zero included.
constexpr int VIDEO_MODE_TEXT_SIZE = 256;
// The video-mode notice for a display of the given depth.
void FormatVideoModeText(INT16 bitsPerPixel, INT16 planes, char (&text)[VIDEO_MODE_TEXT_SIZE]);
