// An 8-bit drawing surface: every pixel is an index into the hardware
// palette of the 256-colour display.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace platform {

// Drawing may be batched (the lines of one pen) and written later; the
// pixels are reachable only through accessors that write that batch first,
// so nobody sees or overwrites pixels that are still pending.
//
// The surface also keeps what was written since the damage was last taken
// (by presenting): per row, one bit for each block of 1 << columnShift()
// columns, at most 64 blocks a row. Writable accessors mark what they hand
// out (a whole row, or all); writers that know their span take the row
// unmarked and mark only the span, so a frame's presenting pays for what the
// frame drew and not for the whole screen. A writer that goes down the rows
// in one block of columns (a one-pixel line) marks the run of rows at once
// in a second form, one bit a row per block, which is folded into the rows
// when the damage is read.
class Surface {
  public:
    Surface(int w, int h) { resize(w, h); }
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    int width = 0;
    int height = 0;
    bool dirty = true; // changed since it was last presented

    void resize(int w, int h) {
        flushPending();
        width = w;
        height = h;
        pixels_.assign(static_cast<std::size_t>(w) * h, 0);
        shift_ = 6;
        while ((static_cast<long>(w) - 1) >> shift_ >= 64)
            ++shift_;
        damage_.assign(static_cast<std::size_t>(h), 0);
        bands_ = (h + 63) >> 6;
        columnRuns_.assign(static_cast<std::size_t>(blockCount()) * bands_, 0);
        columnRunsMarked_ = false;
        damageAll();
    }

    // One row of pixels, left to right; the writable one marks the row.
    std::uint8_t* row(int y) {
        flushPending();
        damage_[static_cast<std::size_t>(y)] = ~0ull;
        return pixels_.data() + static_cast<std::size_t>(y) * width;
    }
    const std::uint8_t* row(int y) const {
        flushPending();
        return pixels_.data() + static_cast<std::size_t>(y) * width;
    }
    // A row to write columns [left, right) of, which it marks.
    std::uint8_t* rowSpan(int y, int left, int right) {
        flushPending();
        markSpan(y, left, right);
        return pixels_.data() + static_cast<std::size_t>(y) * width;
    }
    // A row that the caller marks itself (markSpan, markPixel) as it writes.
    std::uint8_t* unmarkedRow(int y) {
        flushPending();
        return pixels_.data() + static_cast<std::size_t>(y) * width;
    }
    std::uint8_t* unmarkedPixels() {
        flushPending();
        return pixels_.data();
    }
    // All pixels, rows top to bottom (width * height).
    const std::vector<std::uint8_t>& pixels() const {
        flushPending();
        return pixels_;
    }
    // All pixels to write, all marked.
    std::span<std::uint8_t> writablePixels() {
        flushPending();
        damageAll();
        return pixels_;
    }

    // The blocks of columns [left, right) of a row, as damage bits.
    std::uint64_t columnBits(int left, int right) const {
        if (right <= left) return 0;
        const int a = left >> shift_, b = (right - 1) >> shift_;
        return (~0ull << a) & (~0ull >> (63 - b));
    }
    void markSpan(int y, int left, int right) {
        damage_[static_cast<std::size_t>(y)] |= columnBits(left, right);
    }
    void markPixel(int x, int y) { damage_[static_cast<std::size_t>(y)] |= 1ull << (x >> shift_); }
    // Rows top..bottom (top <= bottom, inside the surface) of one block of
    // columns, a few words whatever their number.
    void markColumnRun(int block, int top, int bottom) {
        std::uint64_t* run = columnRuns_.data() + static_cast<std::size_t>(block) * bands_;
        const int last = bottom >> 6;
        std::uint64_t bits = ~0ull << (top & 63);
        for (int w = top >> 6; w < last; ++w) {
            run[w] |= bits;
            bits = ~0ull;
        }
        run[last] |= bits & (~0ull >> (63 - (bottom & 63)));
        columnRunsMarked_ = true;
    }
    int blockCount() const { return width > 0 ? ((width - 1) >> shift_) + 1 : 1; }
    // The damage rows themselves, for a writer that marks pixel by pixel.
    std::uint64_t* damageRows() { return damage_.data(); }
    void damageAll() {
        std::fill(damage_.begin(), damage_.end(), ~0ull);
        dirty = true;
    }
    int columnShift() const { return shift_; }
    // Per row, the blocks written since clearDamage (pending drawing
    // included, which this writes first).
    const std::vector<std::uint64_t>& damage() const {
        flushPending();
        foldColumnRuns();
        return damage_;
    }
    void clearDamage() {
        flushPending();
        std::fill(damage_.begin(), damage_.end(), 0);
        if (columnRunsMarked_) std::fill(columnRuns_.begin(), columnRuns_.end(), 0);
        columnRunsMarked_ = false;
    }

    // Keeps drawing for later; the previous pending drawing is written first.
    // The tag names what is pending (the batch) while it is.
    void setPending(std::function<void()> write, const void* tag = nullptr) {
        flushPending();
        pending_ = std::move(write);
        tag_ = tag;
    }
    bool hasPending() const { return static_cast<bool>(pending_); }
    const void* pendingTag() const { return pending_ ? tag_ : nullptr; }
    // Writes pending drawing now. The writer reaches the pixels through the
    // accessors too; it is taken out first, so it runs once.
    void flushPending() const {
        if (pending_) {
            auto run = std::move(pending_);
            pending_ = nullptr;
            run();
        }
    }

  private:
    // A 64 x 64 matrix of bits, row i in a[i], turned over its diagonal.
    static void transposeBits(std::uint64_t a[64]) {
        std::uint64_t m = 0x00000000FFFFFFFFull;
        for (int j = 32; j != 0; j >>= 1, m ^= m << j) {
            for (int k = 0; k < 64; k = ((k | j) + 1) & ~j) {
                const std::uint64_t t = ((a[k] >> j) ^ a[k | j]) & m;
                a[k] ^= t << j;
                a[k | j] ^= t;
            }
        }
    }
    // Moves the column runs into the rows' damage, 64 rows at a time: the
    // runs of all blocks in those rows, turned over, are the rows' bits.
    void foldColumnRuns() const {
        if (!columnRunsMarked_) return;
        const int blocks = blockCount();
        for (int band = 0; band < bands_; ++band) {
            std::uint64_t bits[64] = {};
            for (int b = 0; b < blocks; ++b) {
                std::uint64_t& run = columnRuns_[static_cast<std::size_t>(b) * bands_ + band];
                bits[b] = run;
                run = 0;
            }
            transposeBits(bits);
            const int top = band << 6, rows = std::min(64, height - top);
            for (int r = 0; r < rows; ++r)
                damage_[static_cast<std::size_t>(top + r)] |= bits[r];
        }
        columnRunsMarked_ = false;
    }

    std::vector<std::uint8_t> pixels_;
    // Per row, see above; folding the column runs in is no change that a
    // reader could see, so it may happen while reading.
    mutable std::vector<std::uint64_t> damage_;
    // Per block of columns, one bit for each row: bands_ words a block.
    mutable std::vector<std::uint64_t> columnRuns_;
    int bands_ = 0;
    mutable bool columnRunsMarked_ = false; // some run waits to be folded
    int shift_ = 6;
    mutable std::function<void()> pending_;
    const void* tag_ = nullptr;
};

} // namespace platform
