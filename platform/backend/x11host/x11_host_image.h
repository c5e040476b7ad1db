// The picture the X11 host backend puts into its window: an XImage of
// 32-bit or 16-bit pixels, in shared memory (MIT-SHM) where the server can attach it,
// else sent over the connection.
#pragma once

#include "platform/backend/backend.h"

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <cstdint>

namespace platform {

class HostImage {
  public:
    HostImage(Display* display, Visual* visual, int depth);
    ~HostImage();
    HostImage(const HostImage&) = delete;
    HostImage& operator=(const HostImage&) = delete;

    // Makes room for width x height pixels; false when no image can be made.
    bool reserve(int width, int height);
    std::uint8_t* row(int y);
    // 4 or 2, once reserve has made an image.
    int bytesPerPixel() const { return image_ ? image_->bits_per_pixel / 8 : 0; }
    int pitch() const { return image_ ? image_->bytes_per_line : 0; }
    // Puts the top-left width x height pixels at x, y of the window (its
    // origin unless given) and waits until the server has taken them, so
    // the next frame (or band) may be written at once.
    void put(Drawable window, GC gc, int width, int height, int x = 0, int y = 0);
    // Puts only these rectangles of the picture at the same places of the
    // window, then waits as put does. The GC must not ask for graphics
    // exposures: one copy per rectangle would each send an event.
    void putRects(Drawable window, GC gc, const FrameChanges::Rect* rects, int count);
    bool shared() const { return shm_; }

  private:
    void release();
    bool makeShared(int width, int height);
    bool makePlain(int width, int height);

    Display* display_;
    Visual* visual_;
    int depth_;
    bool shmAvailable_;
    bool shm_ = false;
    XImage* image_ = nullptr;
    XShmSegmentInfo segment_{};
    int width_ = 0, height_ = 0;
};

// Set by the backend's X error handler when a request of the MIT-SHM
// extension failed (a server that cannot reach this process's memory).
extern bool g_x11HostShmFailed;

} // namespace platform
