// Shared-memory buffers for Wayland surfaces.
#include "platform/backend/wayland/wayland_shm.h"

#include <cstdio>
#include <sys/mman.h>
#include <unistd.h>

namespace platform {

// Backs a wl_buffer with a memory file mapped into this process, so pixels written through the
// mapping reach the compositor without a copy through the socket. reserve keeps the buffer while
// the size is unchanged, busy or not, and otherwise drops it before building another. The
// compositor's release event comes back through OnRelease during event dispatch and clears busy_.
void ShmBuffer::OnRelease(void* data, wl_buffer*) {
    static_cast<ShmBuffer*>(data)->busy_ = false;
}

bool ShmBuffer::reserve(wl_shm* shm, int width, int height, bool* made) {
    if (made) *made = false;
    if (buffer_ && width == width_ && height == height_) return true;
    release();
    if (made) *made = true;
    if (width < 1 || height < 1 || width > 32767 || height > 32767) return false;
    const std::size_t bytes =
        static_cast<std::size_t>(width) * 4 * static_cast<std::size_t>(height);
    int fd = memfd_create("dud-shm", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0) return false;
    if (ftruncate(fd, static_cast<off_t>(bytes)) != 0) {
        close(fd);
        return false;
    }
    void* map = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (map == MAP_FAILED) {
        close(fd);
        return false;
    }
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<std::int32_t>(bytes));
    buffer_ = wl_shm_pool_create_buffer(pool, 0, width, height, width * 4, WL_SHM_FORMAT_XRGB8888);
    // The pool and descriptor are needed only for setup: the wl_buffer keeps the pool's memory
    // alive in the compositor, and the mapping keeps the file alive here.
    wl_shm_pool_destroy(pool);
    close(fd);
    static const wl_buffer_listener kListener = {&ShmBuffer::OnRelease};
    wl_buffer_add_listener(buffer_, &kListener, this);
    pixels_ = static_cast<std::uint32_t*>(map);
    bytes_ = bytes;
    width_ = width;
    height_ = height;
    busy_ = false;
    return true;
}

void ShmBuffer::release() {
    if (buffer_) wl_buffer_destroy(buffer_);
    if (pixels_) munmap(pixels_, bytes_);
    buffer_ = nullptr;
    pixels_ = nullptr;
    bytes_ = 0;
    width_ = height_ = 0;
    busy_ = false;
}

} // namespace platform
