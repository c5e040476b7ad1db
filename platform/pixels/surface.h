// An 8-bit drawing surface: every pixel is an index into the hardware
// palette of the 256-colour display.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace platform {

// Drawing may be batched (the lines of one pen) and written later; the
// pixels are reachable only through accessors that write that batch first,
// so nobody sees or overwrites pixels that are still pending.
class Surface {
  public:
    Surface(int w, int h) : width(w), height(h), pixels_(static_cast<std::size_t>(w) * h, 0) {}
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
        dirty = true;
    }

    // One row of pixels, left to right.
    std::uint8_t* row(int y) {
        flushPending();
        return pixels_.data() + static_cast<std::size_t>(y) * width;
    }
    const std::uint8_t* row(int y) const {
        flushPending();
        return pixels_.data() + static_cast<std::size_t>(y) * width;
    }
    // All pixels, rows top to bottom (width * height).
    const std::vector<std::uint8_t>& pixels() const {
        flushPending();
        return pixels_;
    }
    std::span<std::uint8_t> writablePixels() {
        flushPending();
        return pixels_;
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
    mutable std::function<void()> pending_;
    const void* tag_ = nullptr;
};

} // namespace platform
