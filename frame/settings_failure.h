// Telling the user, in a message box, that the settings file could not be
// read or written, with the file and the reason the platform gives.
#pragma once

#include "platform/platform.h"

// After a profile write that failed: the message textId (one of the
// IDS_..._NOT_SAVED texts, with the file and the reason), over owner.
void ShowSettingsNotSaved(HWND owner, UINT textId, LPCSTR caption);

// When the settings file exists but cannot be read, says so over owner and
// answers true; answers false, showing nothing, when it can be read or is
// absent.
bool ShowSettingsUnreadable(HWND owner, LPCSTR caption);
