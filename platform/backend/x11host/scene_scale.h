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
