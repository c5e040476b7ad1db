// Presenting an 8-bit frame in an SDL window, one of three ways chosen once
// per process (see sdl_present.cpp for the measurements behind the default).
#pragma once

#include "platform/backend/backend.h"
#include "platform/backend/sdl/sdl_present_gl.h"

#include <SDL_render.h>
#include <SDL_video.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

// DUD_SDL_PRESENT=texture selects the renderer path, with vsync; =gl the
// OpenGL look-up for every window; =surface the window surface for every
// window. Unset, a full-screen window takes the OpenGL look-up where a GPU
// renders it and every other window the surface.
bool UseTexturePath();

// Whether a window is to be made ready for the OpenGL look-up.
bool WantsOpenGlPath(bool fullscreen);

// Set before SDL starts: the window surface without OpenGL behind it.
void PreparePresentHints();

// The presenting state of one window; released with it.
class Presenter {
  public:
    Presenter() : texturePath_(UseTexturePath()) {}
    Presenter(const Presenter&) = delete;
    Presenter& operator=(const Presenter&) = delete;
    ~Presenter() { release(); }

    // Shows width x height palette indices (rows pitch bytes apart) looked up
    // in 256 colours 0x00RRGGBB.
    // With changes (against the frame presented before), a window surface
    // that still holds that frame is converted and updated only where they
    // say.
    void present(SDL_Window* window, const std::uint8_t* pixels, int width, int height, int pitch,
                 const std::uint32_t* colours, const FrameChanges* changes = nullptr);
    void release();

  private:
    void presentSurface(SDL_Window* window, const std::uint8_t* pixels, int width, int height,
                        int pitch, const std::uint32_t* colours, const FrameChanges* changes);
    void presentTexture(SDL_Window* window, const std::uint8_t* pixels, int width, int height,
                        int pitch, const std::uint32_t* colours);

    bool texturePath_;
    std::unique_ptr<GlPresenter> gl_;
    bool glFailed_ = false; // this window presents without OpenGL from now on
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int textureW_ = 0, textureH_ = 0;
    std::vector<std::uint8_t> scratch_; // for surfaces of other than 32 bits
    // The window surface that holds the last frame, whole (null: none).
    const SDL_Surface* shown_ = nullptr;
    const void* shownPixels_ = nullptr;
    int shownW_ = 0, shownH_ = 0;
    std::vector<SDL_Rect> rects_;
};

} // namespace platform
