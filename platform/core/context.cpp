#include "platform/core/context.h"

namespace platform {
namespace {
// The one pointer that lives as long as the process; what it points to is
// replaced by NewContext.
PlatformContext*& Current() {
    static PlatformContext* current = new PlatformContext;
    return current;
}
} // namespace

PlatformContext::~PlatformContext() {
    for (auto it = made_.rbegin(); it != made_.rend(); ++it)
        slots_[*it].reset();
}

std::size_t PlatformContext::NextSlot() {
    static std::size_t next = 0;
    return next++;
}

PlatformContext& Context() {
    return *Current();
}

void NewContext() {
    PlatformContext* old = Current();
    Current() = new PlatformContext;
    delete old;
}

} // namespace platform
