// The saver window's procedure: sets the drawing up at the first background
// erase, runs one tick of the curve scene per timer message and tears the
// drawing down when the window is destroyed. Every other message goes to
// the saver's default procedure.
#pragma once

#include "platform/platform.h"

LRESULT SCREENSAVERPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Back to the state at start (canvas and scene zeroed); for tests and tools
// that run the saver window more than once in one process.
void ResetSaverWindow();
