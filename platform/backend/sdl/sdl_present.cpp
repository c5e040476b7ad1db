// The window-surface and the renderer present paths.
//
// Presenting converts palette indices through a 256-entry look-up table of
// the window surface's own pixel format and writes straight into the
// surface (SDL_GetWindowSurface / SDL_UpdateWindowSurface), with SDL's
// OpenGL backing of that surface turned off: on a machine without a GPU
// that backing costs several cores per frame. DUD_SDL_PRESENT=texture
// streams through a renderer's texture instead, one copy more.
// The OpenGL look-up (sdl_present_gl.cpp) uploads one byte a changed pixel
// and converts nothing on the CPU where a GPU runs the shader; on llvmpipe
// the shader runs on the CPU and the saver costs 10 times the window
// surface's share, so it is the default only behind a hardware renderer.
// Without it, a full-screen window on X11 goes through shared-memory images
// of our own (x11_shm_present.cpp): the window surface waits for the
// server's copy of each frame before the next is converted, and each of its
// partial puts sends an event back.
#include "platform/backend/sdl/sdl_present.h"
#include "platform/backend/expand_indexed.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

bool ModeIs(const char* name) {
    const char* mode = std::getenv("DUD_SDL_PRESENT");
    return mode && std::strcmp(mode, name) == 0;
}

} // namespace

bool UseTexturePath() {
    return ModeIs("texture");
}

bool WantsOpenGlPath(bool fullscreen) {
    if (ModeIs("gl")) return true;
    if (ModeIs("texture") || ModeIs("surface")) return false;
    return fullscreen && HardwareOpenGl();
}

bool WantsShmPath(bool fullscreen) {
    if (ModeIs("shm")) return true;
    if (ModeIs("texture") || ModeIs("surface")) return false;
    return fullscreen;
}

void PreparePresentHints() {
    // Without this SDL backs the window surface with an OpenGL texture,
    // which on a machine without a GPU costs several cores per frame.
    if (!UseTexturePath()) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
}

void Presenter::release() {
    shown_ = nullptr;
    gl_.reset();
    glFailed_ = false;
    shm_.reset();
    shmFailed_ = false;
    shmShown_ = false;
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    texture_ = nullptr;
    renderer_ = nullptr;
}

void Presenter::present(SDL_Window* window, const std::uint8_t* pixels, int width, int height,
                        int pitch, const std::uint32_t* colours, const FrameChanges* changes) {
    if (!window || !pixels || !colours || width <= 0 || height <= 0) return;
    // A window made for OpenGL that cannot present through it (no context,
    // too old a version, an error later) is shown through its surface.
    if (!texturePath_ && !glFailed_ && (SDL_GetWindowFlags(window) & SDL_WINDOW_OPENGL)) {
        if (!gl_) gl_ = GlPresenter::Make(window);
        if (gl_ && gl_->present(pixels, width, height, pitch, colours, changes)) return;
        gl_.reset();
        glFailed_ = true;
        shown_ = nullptr;
    }
    // A streaming texture keeps nothing between locks: always whole.
    if (texturePath_) {
        presentTexture(window, pixels, width, height, pitch, colours);
        return;
    }
    const bool shm = presentShm(window, pixels, width, height, pitch, colours, changes);
    if (shm != shmShown_) {
        shmShown_ = shm;
        SDL_SetWindowData(window, kPresentWayKey, shm ? const_cast<char*>("shm") : nullptr);
    }
    if (shm) {
        // The window surface no longer holds the last frame.
        shown_ = nullptr;
        return;
    }
    presentSurface(window, pixels, width, height, pitch, colours, changes);
}

bool Presenter::presentShm(SDL_Window* window, const std::uint8_t* pixels, int width, int height,
                           int pitch, const std::uint32_t* colours, const FrameChanges* changes) {
    if (shmFailed_ || !WantsShmPath(fullscreen_)) return false;
    if (!shm_) shm_ = ShmPresenter::Make(window);
    if (shm_ && shm_->present(pixels, width, height, pitch, colours, changes)) return true;
    if (!shm_ || shm_->broken()) {
        shm_.reset();
        shmFailed_ = true;
    }
    return false;
}

void Presenter::presentSurface(SDL_Window* window, const std::uint8_t* pixels, int width,
                               int height, int pitch, const std::uint32_t* colours,
                               const FrameChanges* changes) {
    SDL_Surface* s = SDL_GetWindowSurface(window);
    if (!s) {
        shown_ = nullptr;
        return;
    }
    const SDL_PixelFormat* f = s->format;
    const bool direct = f->BytesPerPixel == 4;
    // A surface of another depth gets the frame as 0x00RRGGBB first, and
    // SDL converts it.
    Pixel32 lut[256];
    if (direct)
        FillPixelTable(lut, colours,
                       [f](Uint8 r, Uint8 g, Uint8 b) { return SDL_MapRGB(f, r, g, b); });
    else
        FillPixelTable(lut, colours);
    int w = std::min(width, s->w);
    int h = std::min(height, s->h);
    // Only a surface that still holds the previous frame whole (not made
    // anew, of the frame's size) can take just the changes.
    const bool partial = changes && direct && s == shown_ && s->pixels == shownPixels_ &&
                         s->w == shownW_ && s->h == shownH_ && w == width && h == height;
    if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) {
        shown_ = nullptr;
        return;
    }
    if (partial) {
        ExpandChanged(pixels, pitch, w, h, *changes, lut, s->pixels, s->pitch);
        if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
        rects_.clear();
        for (int i = 0; i < changes->rectCount; ++i) {
            const FrameChanges::Rect& r = changes->rects[i];
            rects_.push_back(SDL_Rect{r.x, r.y, r.width, r.height});
        }
        if (!rects_.empty())
            SDL_UpdateWindowSurfaceRects(window, rects_.data(), static_cast<int>(rects_.size()));
        return;
    }
    shown_ = s;
    shownPixels_ = s->pixels;
    shownW_ = s->w;
    shownH_ = s->h;
    if (direct) {
        ExpandIndexed(pixels, pitch, w, h, lut, s->pixels, s->pitch);
    } else {
        scratch_.resize(static_cast<std::size_t>(w) * h * 4);
        ExpandIndexed(pixels, pitch, w, h, lut, scratch_.data(), w * 4);
        SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_XRGB8888, scratch_.data(), w * 4, f->format,
                          s->pixels, s->pitch);
    }
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
    SDL_UpdateWindowSurface(window);
}

void Presenter::presentTexture(SDL_Window* window, const std::uint8_t* pixels, int width,
                               int height, int pitch, const std::uint32_t* colours) {
    if (!renderer_) {
        renderer_ = SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC);
        if (!renderer_) renderer_ = SDL_CreateRenderer(window, -1, 0);
        if (!renderer_) return;
    }
    if (!texture_ || textureW_ != width || textureH_ != height) {
        if (texture_) SDL_DestroyTexture(texture_);
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_XRGB8888,
                                     SDL_TEXTUREACCESS_STREAMING, width, height);
        textureW_ = width;
        textureH_ = height;
        if (!texture_) return;
    }
    Pixel32 lut[256];
    FillPixelTable(lut, colours);
    void* out = nullptr;
    int outPitch = 0;
    if (SDL_LockTexture(texture_, nullptr, &out, &outPitch) != 0) return;
    ExpandIndexed(pixels, pitch, width, height, lut, out, outPitch);
    SDL_UnlockTexture(texture_);
    SDL_Rect dst{0, 0, width, height};
    SDL_RenderCopy(renderer_, texture_, nullptr, &dst);
    SDL_RenderPresent(renderer_);
}

} // namespace platform
