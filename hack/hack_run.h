// Runs the saver as `dud /s` runs it (the same entry routine, window
// procedure and settings), on whatever backend is installed, as many times
// as the caller asks: a host's window that changes size starts the scene
// again at the new size.
#pragma once

#include "platform/platform.h"
#include "settings/settings_overrides.h"

#include <functional>

// Every run takes the given overrides in place of the file's settings.
// runAgain is asked each time the saver has ended; answering true starts a
// fresh saver window. Answers the saver's exit code.
INT16 RunHackSaver(HINSTANCE instance, const SaverSettingsOverrideRecord& overrides,
                   const std::function<bool()>& runAgain);
