// How a host's window shows the scene. A window much smaller than its screen
// (a settings dialog's preview pane) gets a scene drawn at about the
// screen's size and shrunk by an integer factor, so that it shows a
// miniature of what the full screen shows rather than a different scene.
#pragma once

#include <cstdint>
#include <vector>

namespace platform {

// The factor by which the scene is larger than the window: how many times
// the window fits into the screen in its tighter direction, when that is at
// least twice; else 1, the scene at the window's own size.
int SceneFactor(int windowWidth, int windowHeight, int screenWidth, int screenHeight);

// The most pixels a scene may have (4096 x 4096, a 5K screen fits): the
// scene's surface takes a byte for each and the window's picture four, so
// however large a host makes its window, what we take stays bounded.
constexpr long long kMaxScenePixels = 4096LL * 4096LL;
// The most a scene may be across or down: its coordinates are 16-bit.
constexpr int kMaxSceneSide = 32767;

// The scene for a window: drawn at factor times the window's size and shrunk
// (a preview pane), at its size (factor and enlargement 1), or, for a window
// larger than the bounds, at 1 / enlargement of its size and shown with each
// of its pixels as a square of enlargement x enlargement.
struct SceneSize {
    int width = 1, height = 1;
    int factor = 1;
    int enlargement = 1;
};
SceneSize ChooseSceneSize(int windowWidth, int windowHeight, int screenWidth, int screenHeight);

// Shrinks k x k blocks of 0x00RRGGBB pixels to one, each channel the rounded
// mean of its block, one source row at a time so that no whole expanded
// frame is ever held.
class BoxShrinker {
  public:
    // Output rows of width pixels, from source rows of width * k.
    void start(int width, int k);
    void add(const std::uint32_t* sourceRow);
    // After k rows: writes one output row and starts the next block.
    void take(std::uint32_t* out);

  private:
    int width_ = 0, k_ = 1;
    std::vector<std::uint32_t> sums_; // red, green, blue per output pixel
};

} // namespace platform
