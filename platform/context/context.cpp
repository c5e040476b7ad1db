#include "platform/context/context.h"

namespace platform {
// The one pointer that lives as long as the process; what it points to is
// replaced by NewContext.
PlatformContext* detail::current = nullptr;
unsigned detail::generation = 0;

PlatformContext& detail::FirstContext() {
    current = new PlatformContext;
    ++generation;
    return *current;
}

PlatformContext::~PlatformContext() {
    for (auto it = made_.rbegin(); it != made_.rend(); ++it)
        slots_[*it].reset();
}

std::size_t PlatformContext::NextSlot() {
    static std::size_t next = 0;
    return next++;
}

void NewContext() {
    PlatformContext* old = detail::current;
    detail::current = new PlatformContext;
    ++detail::generation;
    delete old;
}

} // namespace platform
