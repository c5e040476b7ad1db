// The resource table the program registered, for the platform's look-ups.
#pragma once

#include "platform/api/resources.h"

namespace platform {

// Empty until the program registers its table.
const ResourceTable& RegisteredResources();

} // namespace platform
