#include "platform/backend/x11host/scene_scale.h"

#include <algorithm>

namespace platform {

int SceneFactor(int windowWidth, int windowHeight, int screenWidth, int screenHeight) {
    if (windowWidth <= 0 || windowHeight <= 0) return 1;
    int k = std::min(screenWidth / windowWidth, screenHeight / windowHeight);
    return k >= 2 ? k : 1;
}

void BoxShrinker::start(int width, int k) {
    width_ = std::max(width, 0);
    k_ = std::max(k, 1);
    sums_.assign(static_cast<std::size_t>(width_) * 3, 0);
}

void BoxShrinker::add(const std::uint32_t* row) {
    std::uint32_t* s = sums_.data();
    for (int x = 0; x < width_; ++x, s += 3) {
        std::uint32_t r = 0, g = 0, b = 0;
        for (int j = 0; j < k_; ++j) {
            std::uint32_t p = *row++;
            r += (p >> 16) & 0xFFu;
            g += (p >> 8) & 0xFFu;
            b += p & 0xFFu;
        }
        s[0] += r;
        s[1] += g;
        s[2] += b;
    }
}

void BoxShrinker::take(std::uint32_t* out) {
    const std::uint32_t n = static_cast<std::uint32_t>(k_) * static_cast<std::uint32_t>(k_);
    std::uint32_t* s = sums_.data();
    for (int x = 0; x < width_; ++x, s += 3) {
        out[x] = ((s[0] + n / 2) / n) << 16 | ((s[1] + n / 2) / n) << 8 | ((s[2] + n / 2) / n);
        s[0] = s[1] = s[2] = 0;
    }
}

} // namespace platform
