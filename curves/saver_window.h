// The saver window's procedure: sets the drawing up at the first background
// erase, runs one tick of the curve scene per timer message and tears the
// drawing down when the window is destroyed. Every other message goes to
// the saver's default procedure.
#pragma once

#include "platform/platform.h"

// Each saver window holds its own SaverState (curves/saver_state.h).
LRESULT SCREENSAVERPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
