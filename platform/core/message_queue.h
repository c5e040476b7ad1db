// What the queue tells the parts of the platform outside the core.
#pragma once

namespace platform {

// Something to deliver without waiting: a posted message, the quit message
// or a window to paint.
bool CoreHasWork();

} // namespace platform
