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
// frame drew and not for the whole screen.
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
        return damage_;
    }
    void clearDamage() {
        flushPending();
        std::fill(damage_.begin(), damage_.end(), 0);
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
    std::vector<std::uint8_t> pixels_;
    std::vector<std::uint64_t> damage_; // per row, see above
    int shift_ = 6;
    mutable std::function<void()> pending_;
    const void* tag_ = nullptr;
};

} // namespace platform
