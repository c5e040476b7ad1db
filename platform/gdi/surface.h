// An 8-bit drawing surface: every pixel is an index into the hardware
// palette of the 256-colour display.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace platform {

struct Surface {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels; // width * height, rows top to bottom
    bool dirty = true;                // changed since it was last presented
    // Drawing that is batched (lines of one pen) and not yet written. Whoever
    // reads or writes pixels calls flushPending() first.
    std::function<void()> pending;

    Surface(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h, 0) {}
    void resize(int w, int h) {
        flushPending();
        width = w;
        height = h;
        pixels.assign(static_cast<std::size_t>(w) * h, 0);
        dirty = true;
    }
    std::uint8_t* row(int y) { return pixels.data() + static_cast<std::size_t>(y) * width; }
    const std::uint8_t* row(int y) const {
        return pixels.data() + static_cast<std::size_t>(y) * width;
    }
    void flushPending() {
        if (pending) {
            auto run = std::move(pending);
            pending = nullptr;
            run();
        }
    }
};

} // namespace platform
