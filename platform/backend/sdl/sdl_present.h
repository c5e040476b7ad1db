// Presenting an 8-bit frame in an SDL window, one of four ways chosen once
// per process (see sdl_present.cpp for the measurements behind the default).
#pragma once

#include "platform/backend/backend.h"
#include "platform/backend/sdl/sdl_present_gl.h"
#include "platform/backend/sdl/x11_shm_present.h"

#include <SDL_render.h>
#include <SDL_video.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

// DUD_SDL_PRESENT=texture selects the renderer path, with vsync; =gl the
// OpenGL look-up for every window; =shm shared-memory images of our own for
// every window on X11; =surface the window surface for every window. Unset,
// a full-screen window takes the OpenGL look-up where a GPU renders it, else
// the shared-memory images, and every other window the surface. A way that
// cannot show a window falls back to the surface.
bool UseTexturePath();

// Whether a window is to be made ready for the OpenGL look-up.
bool WantsOpenGlPath(bool fullscreen);

// Whether a window not shown through OpenGL tries the shared-memory images.
bool WantsShmPath(bool fullscreen);

// The name of the SDL window data that says "shm" while that window's
// frames go through the shared-memory images (for tests to see the way).
inline constexpr const char* kPresentWayKey = "dud-present-way";

// Set before SDL starts: the window surface without OpenGL behind it.
void PreparePresentHints();

// The presenting state of one window; released with it.
class Presenter {
  public:
    Presenter() : texturePath_(UseTexturePath()) {}
    Presenter(const Presenter&) = delete;
    Presenter& operator=(const Presenter&) = delete;
    ~Presenter() { release(); }

    // Which ways the window may take (see WantsShmPath); false until said.
    void setFullScreen(bool fullscreen) { fullscreen_ = fullscreen; }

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

    bool presentShm(SDL_Window* window, const std::uint8_t* pixels, int width, int height,
                    int pitch, const std::uint32_t* colours, const FrameChanges* changes);

    bool texturePath_;
    bool fullscreen_ = false;
    std::unique_ptr<GlPresenter> gl_;
    bool glFailed_ = false; // this window presents without OpenGL from now on
    std::unique_ptr<ShmPresenter> shm_;
    bool shmFailed_ = false; // and without the shared-memory images
    bool shmShown_ = false;  // the last frame went through them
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
