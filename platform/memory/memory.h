// Internals of the global-memory calls, for the platform and its tests.
#pragma once

namespace platform {

// Blocks allocated and not yet freed.
int LiveGlobalBlocks();

// Makes the allocation after `successes` more successful ones fail (0: the
// very next one); a negative value switches the fault off.
void FailGlobalAllocAfter(int successes);

} // namespace platform
