// The saver window's default behaviour: turns input into an end request,
// hides the cursor, keeps the window active and refuses the platform's close
// and screen-saver commands. The saver window's own procedure hands it every
// message that it does not keep for the drawing.
#pragma once

#include "frame/password_prompt.h"
#include "platform/platform.h"

LRESULT SaverDefaultProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// The check that an end request asks: CheckSaverPassword unless a test puts
// its own in place. Answers 1 when the saver may end.
using SaverPasswordCheckProc = WORD (*)(HWND saverWindow);

// What the default procedure remembers about one saver window. Each window
// keeps its own, so a second saver window starts with no pointer reference
// and no end request of the first. The saver's drawing state extends it.
struct SaverDefaultStateRecord : WindowData {
    WORD mouseReferenceSet = 0; // the reference position has been recorded
    POINT mouseReference{};     // cursor position, screen pixels, at the first mouse test
    WORD promptActive = 0;      // an end request is being decided, or has been granted
    WORD retiring = 0;          // its monitor went: its end is not the saver's
    WORD awaitsRetirement = 0;  // its monitor went while a prompt was open
    SaverPasswordCheckProc passwordCheck = CheckSaverPassword;
};

// The window's record, given to it at the first need when it holds none.
// Null only for a handle that is no window, or a window holding other data.
SaverDefaultStateRecord* SaverDefaultStateOf(HWND hwnd);
