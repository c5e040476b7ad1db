// Plain black windows over every display but the primary one, while a
// full-screen window is up there, so that no desktop content shows anywhere.
#pragma once

#include <SDL_video.h>

#include <vector>

namespace platform {

class Covers {
  public:
    Covers() = default;
    Covers(const Covers&) = delete;
    Covers& operator=(const Covers&) = delete;
    Covers(Covers&& other) noexcept : windows_(std::move(other.windows_)) {}
    ~Covers() { destroy(); }

    // One hidden cover for each display after the first.
    void create();
    void destroy();
    void show();
    void hide();
    bool contains(SDL_Window* w) const;
    const std::vector<SDL_Window*>& windows() const { return windows_; }

    static void PaintBlack(SDL_Window* w);

  private:
    std::vector<SDL_Window*> windows_;
};

} // namespace platform
