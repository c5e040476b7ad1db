// Records behind small handles of a range of their own, so that a handle of
// another kind passed by mistake is never taken for one of them.
#pragma once

#include "platform/platform.h"

#include <array>
#include <memory>

namespace platform {

// Handles are handed out round the table, so that a released handle stays
// stale for as long as possible before it is given out again.
template <class T, HANDLE kFirst, int kCapacity> class HandleTable {
  public:
    // Holds the record and answers its handle, or 0 when the table is full
    // (the record is then dropped).
    HANDLE add(std::unique_ptr<T> record) {
        for (int n = 0; n < kCapacity; ++n) {
            const int slot = (cursor_ + n) % kCapacity;
            if (!slots_[slot]) {
                slots_[slot] = std::move(record);
                cursor_ = (slot + 1) % kCapacity;
                return static_cast<HANDLE>(kFirst + slot);
            }
        }
        return 0;
    }
    // The record of a handle, or null for a released or foreign handle.
    T* find(HANDLE handle) const {
        const int slot = SlotOf(handle);
        return slot < 0 ? nullptr : slots_[slot].get();
    }
    void release(HANDLE handle) {
        const int slot = SlotOf(handle);
        if (slot >= 0) slots_[slot].reset();
    }
    // True when the test holds for some record of the table.
    template <class F> bool any(F&& test) const {
        for (const auto& record : slots_)
            if (record && test(*record)) return true;
        return false;
    }

  private:
    static int SlotOf(HANDLE handle) {
        if (handle < kFirst || handle >= kFirst + kCapacity) return -1;
        return handle - kFirst;
    }

    std::array<std::unique_ptr<T>, kCapacity> slots_;
    int cursor_ = 0;
};

} // namespace platform
