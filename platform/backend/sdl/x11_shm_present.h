// Presenting a full-screen window on X11 through two shared-memory images
// of our own, put in turn, so that converting one frame overlaps the
// server's copy of the one before. Kept free of Xlib's headers, whose macros
// (None, Bool, True) clash with the platform's names.
#pragma once

#include "platform/backend/backend.h"

#include <SDL_video.h>

#include <cstdint>
#include <memory>

namespace platform {

class ShmPresenter {
  public:
    // Null where this way cannot show the window: not X11, no MIT-SHM, a
    // window visual whose pixels are not 8-bit channels in 32 bits, or no
    // connection of our own to be had.
    static std::unique_ptr<ShmPresenter> Make(SDL_Window* window);
    virtual ~ShmPresenter() = default;

    // Shows width x height palette indices (rows pitch bytes apart) in 256
    // colours 0x00RRGGBB; with changes, against the frame presented before
    // (whichever way it went). False when this frame cannot go this way (its
    // size is not the window's; the images cannot be had, which broken()
    // then says for good): the caller shows it another way, and the next
    // frame that comes here is converted whole.
    virtual bool present(const std::uint8_t* pixels, int width, int height, int pitch,
                         const std::uint32_t* colours, const FrameChanges* changes) = 0;
    virtual bool broken() const = 0;
};

} // namespace platform
