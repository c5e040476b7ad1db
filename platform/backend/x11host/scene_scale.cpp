/*
 * Picks the size a window's scene is drawn at and averages larger scenes down to it.
 * ChooseSceneSize lowers SceneFactor's result until the scene fits, and otherwise divides the
 * window's size instead. BoxShrinker needs start first, then k calls of add before each take, all
 * sharing one row of sums.
 */
#include "platform/backend/x11host/scene_scale.h"

#include <algorithm>

namespace platform {

int SceneFactor(int windowWidth, int windowHeight, int screenWidth, int screenHeight) {
    if (windowWidth <= 0 || windowHeight <= 0) return 1;
    // Division rounds down: a 152 x 112 window on a 1920 x 1080 screen gives min(12, 9) = 9.
    int k = std::min(screenWidth / windowWidth, screenHeight / windowHeight);
    return k >= 2 ? k : 1;
}

SceneSize ChooseSceneSize(int windowWidth, int windowHeight, int screenWidth, int screenHeight) {
    SceneSize s;
    // 64 bits keep the products below from overflowing int.
    const long long w = std::max(windowWidth, 1), h = std::max(windowHeight, 1);
    auto fits = [](long long sw, long long sh) {
        return sw <= kMaxSceneSide && sh <= kMaxSceneSide && sw * sh <= kMaxScenePixels;
    };
    // A preview's scene is about the screen's size; a huge screen gets a
    // smaller miniature rather than a scene past the bounds.
    for (int k = SceneFactor(windowWidth, windowHeight, screenWidth, screenHeight); k > 1; --k)
        if (fits(w * k, h * k)) {
            s.factor = k;
            s.width = static_cast<int>(w * k);
            s.height = static_cast<int>(h * k);
            return s;
        }
    int e = 1;
    // Rounding up lets the enlarged scene cover the window's last pixels: 40001 x 100 gives e = 2
    // and 20001 x 50.
    while (!fits((w + e - 1) / e, (h + e - 1) / e))
        ++e;
    s.enlargement = e;
    s.width = static_cast<int>((w + e - 1) / e);
    s.height = static_cast<int>((h + e - 1) / e);
    return s;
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
    // Divides by k * k however many rows were added, so a short block comes out dark.
    const std::uint32_t n = static_cast<std::uint32_t>(k_) * static_cast<std::uint32_t>(k_);
    std::uint32_t* s = sums_.data();
    for (int x = 0; x < width_; ++x, s += 3) {
        // Adding n / 2 rounds to nearest: for k = 2, a sum of 510 gives 512 / 4 = 128.
        out[x] = ((s[0] + n / 2) / n) << 16 | ((s[1] + n / 2) / n) << 8 | ((s[2] + n / 2) / n);
        s[0] = s[1] = s[2] = 0;
    }
}

} // namespace platform
