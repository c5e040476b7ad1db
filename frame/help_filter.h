// The help request message and the F1 message filter that posts it.
#pragma once

#include "platform/platform.h"

// The F1 filter: posts HelpRequestMessage to the dialog box in which F1 was
// pressed. Installed as the process's WH_MSGFILTER hook.
LRESULT HELPMESSAGEFILTERHOOKFUNCTION(INT16 code, WPARAM wParam, LPARAM lParam);

// The window message registered under the saver's section name; 0 when the
// registration failed.
extern UINT HelpRequestMessage;
// The filter's procedure instance while it is installed, and the filter that
// was installed before it (handed back on every pass along the chain).
extern HOOKPROC HelpFilterInstance;
extern HOOKPROC HelpFilterPrevious;
