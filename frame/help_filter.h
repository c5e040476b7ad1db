// The help request message and the F1 message filter that posts it.
#pragma once

#include "platform/platform.h"

// The F1 filter: posts the run's help request message to the dialog box in
// which F1 was pressed. Installed as the process's WH_MSGFILTER hook.
LRESULT HELPMESSAGEFILTERHOOKFUNCTION(INT16 code, WPARAM wParam, LPARAM lParam);

// Registers the help request message under the run's saver section name
// (which must be loaded) and, when that succeeds, installs the F1 filter
// with a procedure instance of the run's instance. True when installed.
bool InstallHelpFilter();
// Takes the filter out and frees its instance, when it is installed.
void RemoveHelpFilter();
