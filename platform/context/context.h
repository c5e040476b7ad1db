// The platform's state: one context at a time, holding what the subsystems
// keep (windows, classes, the queue, timers, input, GDI objects, ...). Each
// subsystem keeps its state in a record of its own type, made in the
// context when it is first used. A new context starts every subsystem
// afresh; tests and tools that run the platform more than once in a process
// begin each run with one.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace platform {

class PlatformContext {
  public:
    PlatformContext() = default;
    PlatformContext(const PlatformContext&) = delete;
    PlatformContext& operator=(const PlatformContext&) = delete;
    // The records go in the reverse order of their making.
    ~PlatformContext();

    template <class T> T& state() {
        const std::size_t slot = SlotOf<T>();
        if (slot < slots_.size()) {
            if (Record* r = slots_[slot].get()) [[likely]]
                return static_cast<Holder<T>*>(r)->value;
        }
        return make<T>(slot);
    }

  private:
    struct Record {
        virtual ~Record() = default;
    };
    template <class T> struct Holder : Record { T value{}; };
    template <class T> static std::size_t SlotOf() {
        static const std::size_t slot = NextSlot();
        return slot;
    }
    static std::size_t NextSlot();

    // Made before it is placed: a record may use others as it is made.
    template <class T> [[gnu::noinline]] T& make(std::size_t slot) {
        auto made = std::make_unique<Holder<T>>();
        T& value = made->value;
        if (slot >= slots_.size()) slots_.resize(slot + 1);
        slots_[slot] = std::move(made);
        made_.push_back(slot);
        return value;
    }

    std::vector<std::unique_ptr<Record>> slots_;
    std::vector<std::size_t> made_;
};

namespace detail {
extern PlatformContext* current; // null until first asked for
extern unsigned generation;      // contexts made so far
PlatformContext& FirstContext();

// Each record type remembers where it lives in the current context, so
// that the drawing paths find their tables with a compare and a load.
template <class T> struct Cached {
    unsigned generation = 0;
    T* value = nullptr;
};
template <class T> inline Cached<T> cached{};
} // namespace detail

// The current context; there is always one.
inline PlatformContext& Context() {
    return detail::current ? *detail::current : detail::FirstContext();
}
template <class T> [[gnu::noinline]] T& LookUpContextState() {
    T& value = Context().state<T>();
    detail::cached<T> = detail::Cached<T>{detail::generation, &value};
    return value;
}
template <class T> T& ContextState() {
    const detail::Cached<T>& c = detail::cached<T>;
    if (c.value && c.generation == detail::generation) [[likely]]
        return *c.value;
    return LookUpContextState<T>();
}
// Ends the current context (its windows, classes, timers and objects go
// without messages) and starts an empty one.
void NewContext();

} // namespace platform
