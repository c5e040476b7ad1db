// Spans of one colour written straight into a surface, each row remembering
// the run it knows is written, so that overlapping spans write only what is
// new.
#pragma once

#include "platform/pixels/surface.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace platform {

// The parts of a narrow pen are a few pixels across and overlap mostly with
// the part drawn just before in the same row (the bands and discs of one
// polyline). Writing them at once, less the run the row already holds, costs
// less than marking them in a mask and filling it: a pixel is written again
// only when a row's spans come back to it after leaving it. Every span is
// one colour, so writing a pixel twice leaves what writing it once does.
class PaintedRows {
  public:
    // Starts writing rows top to bottom - 1 of the surface.
    void begin(Surface& s, std::uint8_t colour, int top, int bottom) {
        pixels_ = s.unmarkedPixels();
        damage_ = s.damageRows();
        shift_ = s.columnShift();
        width_ = s.width;
        colour_ = colour;
        top_ = top;
        held_.assign(static_cast<std::size_t>(bottom - top), kNone);
        written_ = 0;
    }

    // True when the row already holds columns left..right.
    bool covers(int row, int left, int right) const {
        const Run& h = held_[static_cast<std::size_t>(row - top_)];
        return h.left <= left && h.right >= right;
    }

    // Writes columns left..right (inclusive, inside the surface) of a row.
    // Everything is read and noted before the pixels are written: a store
    // of bytes could be to anything, and would make the compiler read it all
    // again.
    __attribute__((always_inline)) void mark(int row, int left, int right) {
        const auto i = static_cast<std::size_t>(row - top_);
        const Run h = held_[i];
        std::uint8_t* line = pixels_ + static_cast<std::ptrdiff_t>(row) * width_;
        const std::uint8_t v = colour_;
        damage_[row] |= Blocks(left, right, shift_);
        if (left <= h.right + 1 && right + 1 >= h.left) {
            // Touches the held run: only the parts beyond it are new.
            const Run now{std::min(left, h.left), std::max(right, h.right)};
            held_[i] = now;
            written_ += static_cast<std::uint64_t>((now.right - now.left) - (h.right - h.left));
            if (left < h.left) Fill(line + left, h.left - left, v);
            if (right > h.right) Fill(line + h.right + 1, right - h.right, v);
            return;
        }
        // Apart from it (an empty run touches nothing): the row now holds
        // the newer span, where the next part of the line will most likely be.
        held_[i] = Run{left, right};
        written_ += static_cast<std::uint64_t>(right - left + 1);
        Fill(line + left, right - left + 1, v);
    }

    // Pixels written since begin.
    std::uint64_t written() const { return written_; }

  private:
    struct Run {
        int left, right; // empty while left > right
    };
    static constexpr Run kNone{INT_MAX / 2, INT_MIN / 2};

    // The damage blocks of columns left..right.
    static std::uint64_t Blocks(int left, int right, int shift) {
        return (~0ull << (left >> shift)) & (~0ull >> (63 - (right >> shift)));
    }

    // n bytes of one value. The runs are mostly shorter than a call to
    // memset costs, so those are two overlapping stores.
    __attribute__((always_inline)) static void Fill(std::uint8_t* p, int n, std::uint8_t v) {
        typedef std::uint8_t Bytes16 __attribute__((vector_size(16)));
        if (n >= 16) {
            if (n > 32) {
                std::memset(p, v, static_cast<std::size_t>(n));
                return;
            }
            Bytes16 b = {};
            b += v;
            std::memcpy(p, &b, 16);
            std::memcpy(p + n - 16, &b, 16);
        } else if (n >= 8) {
            const std::uint64_t b = 0x0101010101010101ull * v;
            std::memcpy(p, &b, 8);
            std::memcpy(p + n - 8, &b, 8);
        } else if (n >= 4) {
            const std::uint32_t b = 0x01010101u * v;
            std::memcpy(p, &b, 4);
            std::memcpy(p + n - 4, &b, 4);
        } else {
            p[0] = v;
            p[n - 1] = v;
            p[n >> 1] = v;
        }
    }

    std::uint8_t* pixels_ = nullptr;
    std::uint64_t* damage_ = nullptr;
    int width_ = 0, top_ = 0, shift_ = 0;
    std::uint8_t colour_ = 0;
    std::uint64_t written_ = 0;
    std::vector<Run> held_;
};

} // namespace platform
