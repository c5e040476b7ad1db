// The runs of marked blocks in a frame's changes, row by row: what every
// present by changes walks to convert, copy or narrow only those pixels.
#pragma once

#include "platform/backend/backend.h"

#include <algorithm>
#include <cstdint>

namespace platform {

// Calls row(y, x0, x1) for every run of marked blocks of every row of a
// width x height frame, x1 cut at the frame's right edge.
template <class RowFn>
__attribute__((always_inline)) inline void
EachChangedRun(int width, int height, const FrameChanges& changes, RowFn&& row) {
    const int shift = changes.columnShift;
    for (int y = 0; y < height; ++y) {
        std::uint64_t left = changes.rows[y];
        while (left) {
            const int first = __builtin_ctzll(left);
            const std::uint64_t run = left | ((1ull << first) - 1);
            const int last = run == ~0ull ? 64 : __builtin_ctzll(~run);
            left = last == 64 ? 0 : left & (~0ull << last);
            const int x0 = first << shift;
            const int x1 = std::min(width, last << shift);
            if (x1 <= x0) break;
            row(y, x0, x1);
        }
    }
}

} // namespace platform
