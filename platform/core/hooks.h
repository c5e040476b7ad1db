// Procedure instances that are live, for tests that check each is freed.
#pragma once

namespace platform {

int LiveProcInstances();

} // namespace platform
