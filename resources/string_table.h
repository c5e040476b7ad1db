// The program's string table.
#pragma once

#include "platform/platform.h"

// The text of a string resource, or null when there is none.
const char* FindStringResource(UINT id);
