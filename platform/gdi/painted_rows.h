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
        surface_ = &s;
        pixels_ = s.unmarkedPixels();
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
    __attribute__((always_inline)) void mark(int row, int left, int right) {
        Run& h = held_[static_cast<std::size_t>(row - top_)];
        if (left <= h.right + 1 && right + 1 >= h.left) {
            // Touches the held run: only the parts beyond it are new.
            if (left < h.left) {
                write(row, left, h.left - 1);
                h.left = left;
            }
            if (right > h.right) {
                write(row, h.right + 1, right);
                h.right = right;
            }
            return;
        }
        // Apart from it (an empty run touches nothing): the row now holds
        // the newer span, where the next part of the line will most likely be.
        write(row, left, right);
        h = Run{left, right};
    }

    // Pixels written since begin.
    std::uint64_t written() const { return written_; }

  private:
    struct Run {
        int left, right; // empty while left > right
    };
    static constexpr Run kNone{INT_MAX / 2, INT_MIN / 2};

    __attribute__((always_inline)) void write(int row, int left, int right) {
        std::uint8_t* p = pixels_ + static_cast<std::ptrdiff_t>(row) * width_ + left;
        const int n = right - left + 1;
        Run1(p, n, colour_);
        surface_->markSpan(row, left, right + 1);
        written_ += static_cast<std::uint64_t>(n);
    }

    // n bytes of one value. The runs are mostly shorter than a call to
    // memset costs, so those are two overlapping stores.
    __attribute__((always_inline)) static void Run1(std::uint8_t* p, int n, std::uint8_t v) {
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

    Surface* surface_ = nullptr;
    std::uint8_t* pixels_ = nullptr;
    int width_ = 0, top_ = 0;
    std::uint8_t colour_ = 0;
    std::uint64_t written_ = 0;
    std::vector<Run> held_;
};

} // namespace platform
