// Presenting an 8-bit frame through OpenGL: the indices and the colours go up
// as textures and a fragment shader looks each pixel up, so neither this
// process nor the X server converts or copies the frame.
#pragma once

#include "platform/backend/backend.h"

#include <SDL_video.h>

#include <cstdint>
#include <memory>

namespace platform {

// True when OpenGL on this display is done by a GPU: a software renderer
// does the look-up on the CPU, at a cost well above the window surface's.
// Asked once a process, on a hidden window of its own, and only where a GPU
// device node exists.
bool HardwareOpenGl();

// The OpenGL state of one window made with SDL_WINDOW_OPENGL.
class GlPresenter {
  public:
    // Null when the window takes no context, the version is too old or the
    // shader does not build: the caller then presents another way.
    static std::unique_ptr<GlPresenter> Make(SDL_Window* window);
    GlPresenter(const GlPresenter&) = delete;
    GlPresenter& operator=(const GlPresenter&) = delete;
    ~GlPresenter();

    // As Presenter::present. With changes, only the changed rectangles of
    // indices go up; the colours only when they differ from the last ones.
    // False when OpenGL failed: nothing more should be asked of it.
    bool present(const std::uint8_t* pixels, int width, int height, int pitch,
                 const std::uint32_t* colours, const FrameChanges* changes);

  private:
    struct Gl;
    GlPresenter(SDL_Window* window, void* context);
    bool build();

    SDL_Window* window_;
    void* context_;
    std::unique_ptr<Gl> gl_;
    unsigned program_ = 0, indices_ = 0, colours_ = 0;
    int sizeAt_ = -1, topAt_ = -1;
    int texW_ = 0, texH_ = 0;
    bool held_ = false; // the index texture holds the last frame whole
    bool coloursHeld_ = false;
    std::uint32_t lastColours_[256] = {};
};

} // namespace platform
