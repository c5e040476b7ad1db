// The program's exit codes besides the saver's 0 and the setup dialog's 1,
// from the usual sysexits numbers, so that a caller can tell them apart.
#pragma once

#include <sysexits.h>

namespace platform {

constexpr int kExitNoDisplay = EX_UNAVAILABLE;  // 69: no display to run on
constexpr int kExitNoLock = EX_CANTCREAT;       // 73: the instance lock cannot be had
constexpr int kExitDisplayLost = EX_IOERR;      // 74: the display's connection broke
constexpr int kExitKeyboardTaken = EX_TEMPFAIL; // 75: another program keeps the keyboard

} // namespace platform
