// The X11 host backend's picture:
// - an XImage in a shared memory segment, attached by the server and removed
//   from the system at once, so no segment outlives the process;
// - a plain XImage sent over the connection when the server has no MIT-SHM
//   or cannot attach the segment (another machine, another namespace);
// - put synchronously, whole or as rectangles of it: the next frame is
//   written only once the server has read the last one.
#include "platform/backend/x11host/x11_host_image.h"

#include <X11/Xutil.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstdlib>

namespace platform {

bool g_x11HostShmFailed = false;

HostImage::HostImage(Display* display, Visual* visual, int depth)
    : display_(display), visual_(visual), depth_(depth),
      shmAvailable_(XShmQueryExtension(display) == True) {}

HostImage::~HostImage() {
    release();
}

void HostImage::release() {
    if (!image_) return;
    if (shm_) {
        XShmDetach(display_, &segment_);
        XSync(display_, False);
        image_->data = nullptr;
        XDestroyImage(image_);
        shmdt(segment_.shmaddr);
    } else {
        XDestroyImage(image_); // frees the pixels too
    }
    image_ = nullptr;
    shm_ = false;
    width_ = height_ = 0;
}

bool HostImage::makeShared(int width, int height) {
    image_ =
        XShmCreateImage(display_, visual_, static_cast<unsigned>(depth_), ZPixmap, nullptr,
                        &segment_, static_cast<unsigned>(width), static_cast<unsigned>(height));
    if (!image_) return false;
    bool ok = image_->bits_per_pixel == 32 || image_->bits_per_pixel == 16;
    std::size_t bytes = static_cast<std::size_t>(image_->bytes_per_line) * height;
    segment_.shmid = ok ? shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600) : -1;
    ok = segment_.shmid >= 0;
    if (ok) {
        segment_.shmaddr = static_cast<char*>(shmat(segment_.shmid, nullptr, 0));
        ok = segment_.shmaddr != reinterpret_cast<char*>(-1);
        if (ok) {
            segment_.readOnly = True;
            g_x11HostShmFailed = false;
            XShmAttach(display_, &segment_);
            XSync(display_, False);
            ok = !g_x11HostShmFailed;
            if (!ok) shmdt(segment_.shmaddr);
        }
        // Gone from the system once both sides have let go of it.
        shmctl(segment_.shmid, IPC_RMID, nullptr);
    }
    if (!ok) {
        XDestroyImage(image_);
        image_ = nullptr;
        return false;
    }
    image_->data = segment_.shmaddr;
    shm_ = true;
    return true;
}

bool HostImage::makePlain(int width, int height) {
    image_ = XCreateImage(display_, visual_, static_cast<unsigned>(depth_), ZPixmap, 0, nullptr,
                          static_cast<unsigned>(width), static_cast<unsigned>(height), 32, 0);
    if (!image_) return false;
    if (image_->bits_per_pixel != 32 && image_->bits_per_pixel != 16) {
        XDestroyImage(image_);
        image_ = nullptr;
        return false;
    }
    image_->data = static_cast<char*>(
        std::calloc(static_cast<std::size_t>(image_->bytes_per_line) * height, 1));
    if (!image_->data) {
        XDestroyImage(image_);
        image_ = nullptr;
        return false;
    }
    return true;
}

bool HostImage::reserve(int width, int height) {
    if (image_ && width <= width_ && height <= height_) return true;
    release();
    if (width < 1 || height < 1) return false;
    if (shmAvailable_ && !makeShared(width, height)) shmAvailable_ = false;
    if (!image_ && !makePlain(width, height)) return false;
    width_ = width;
    height_ = height;
    return true;
}

std::uint8_t* HostImage::row(int y) {
    return reinterpret_cast<std::uint8_t*>(image_->data) +
           static_cast<std::ptrdiff_t>(y) * image_->bytes_per_line;
}

void HostImage::put(Drawable window, GC gc, int width, int height, int x, int y) {
    if (!image_) return;
    if (shm_) {
        XShmPutImage(display_, window, gc, image_, 0, 0, x, y, static_cast<unsigned>(width),
                     static_cast<unsigned>(height), False);
        XSync(display_, False);
    } else {
        XPutImage(display_, window, gc, image_, 0, 0, x, y, static_cast<unsigned>(width),
                  static_cast<unsigned>(height));
        XFlush(display_);
    }
}

void HostImage::putRects(Drawable window, GC gc, const FrameChanges::Rect* rects, int count) {
    if (!image_ || count < 1) return;
    for (int i = 0; i < count; ++i) {
        const FrameChanges::Rect& r = rects[i];
        if (shm_)
            XShmPutImage(display_, window, gc, image_, r.x, r.y, r.x, r.y,
                         static_cast<unsigned>(r.width), static_cast<unsigned>(r.height), False);
        else
            XPutImage(display_, window, gc, image_, r.x, r.y, r.x, r.y,
                      static_cast<unsigned>(r.width), static_cast<unsigned>(r.height));
    }
    if (shm_)
        XSync(display_, False);
    else
        XFlush(display_);
}

} // namespace platform
