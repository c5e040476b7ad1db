// The platform API that the saver, its dialogs and its tools are written
// against: types, constants, records and calls.
#pragma once

#include "platform/api/constants.h"
#include "platform/api/functions.h"
#include "platform/api/records.h"
#include "platform/api/resources.h"
#include "platform/api/types.h"
#include "platform/api/window_data.h"
