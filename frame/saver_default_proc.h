// The saver window's default behaviour: turns input into an end request,
// hides the cursor, keeps the window active and refuses the platform's close
// and screen-saver commands. The saver window's own procedure hands it every
// message that it does not keep for the drawing.
#pragma once

#include "platform/platform.h"

LRESULT SaverDefaultProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// The full-screen saver window of saver mode; none in setup mode and until
// the window exists.
extern HWND SaverWindow;

// Process-wide values of the default procedure, all zero at start.
struct SaverDefaultStateRecord {
    WORD mouseReferenceSet; // the reference position has been recorded
    POINT mouseReference;   // cursor position, screen pixels, at the first mouse test
    WORD promptActive;      // an end request is being decided, or has been granted
};
extern SaverDefaultStateRecord SaverDefaultState;

// The check that an end request asks: CheckSaverPassword unless a test puts
// its own in place. Answers 1 when the saver may end.
using SaverPasswordCheckProc = WORD (*)(HWND saverWindow);
extern SaverPasswordCheckProc SaverPasswordCheck;

// Back to the state at start (zeroed values, the real password check); for
// tests and tools that run the saver more than once in one process.
void ResetSaverDefaultProc();
