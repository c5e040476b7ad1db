// The saver's windows, one on each monitor: made when the saver starts and
// whenever a monitor comes, retired when their monitor goes. Each is a
// window of the saver's class with a scene of its own; together they are the
// saver, so an end request of any one ends them all and only one password
// prompt is ever open, on the monitor that holds the pointer.
#pragma once

#include "platform/platform.h"

#include <vector>

// True in saver mode once the first saver window exists: the saver then
// covers every monitor.
bool SaverModeRuns();

// Every saver window of the process, in no particular order.
std::vector<HWND> SaverWindows();

// Gives each monitor that has none a saver window like `model` (its class,
// instance and styles) and retires the saver windows whose monitor is gone
// or changed. A window with a prompt open is retired once the prompt has
// closed: the prompt is cancelled and the window looks again afterwards.
void FitSaverWindowsToMonitors(HWND model);

// The saver window on the monitor that holds the pointer, fallback itself
// when it is on that monitor or none is.
HWND SaverWindowAtPointer(HWND fallback);

// An end request is being decided by any saver window, or was granted.
bool AnySaverPromptActive();

// The end was granted: every saver window swallows input from now on.
void EndGrantedForAllSaverWindows();

// The pointer reference another saver window has recorded; false when none
// has.
bool BorrowPointerReference(HWND hwnd, POINT* reference);

// The saver windows but `except` record a new pointer reference at their
// next movement.
void ForgetOtherPointerReferences(HWND except);

// A saver window waits for the prompt to close before it is retired.
bool AnySaverAwaitsRetirement();

// True for a saver window that is being retired: its end is no end of the
// saver.
bool SaverWindowRetiring(HWND hwnd);
