// Pixel buffers shared with the compositor: each one a memory file mapped
// here and handed over as a wl_buffer of 32-bit XRGB pixels. A buffer is
// busy from its commit until the compositor releases it; a surface draws
// into one of its pool that is free, so a frame is never changed while
// shown (no tearing).
#pragma once

#include <cstdint>
#include <wayland-client.h>

namespace platform {

class ShmBuffer {
  public:
    ShmBuffer() = default;
    ShmBuffer(const ShmBuffer&) = delete;
    ShmBuffer& operator=(const ShmBuffer&) = delete;
    ~ShmBuffer() { release(); }

    // Makes a buffer of this size (again when the size differs, setting
    // *made: its pixels are then undefined); false when the memory cannot
    // be had.
    bool reserve(wl_shm* shm, int width, int height, bool* made = nullptr);
    void release();

    wl_buffer* buffer() const { return buffer_; }
    std::uint32_t* pixels() const { return pixels_; }
    int width() const { return width_; }
    int height() const { return height_; }
    int pitch() const { return width_ * 4; }
    bool busy() const { return busy_; }
    void markBusy() { busy_ = true; }

  private:
    static void OnRelease(void* data, wl_buffer*);

    wl_buffer* buffer_ = nullptr;
    std::uint32_t* pixels_ = nullptr;
    std::size_t bytes_ = 0;
    int width_ = 0, height_ = 0;
    bool busy_ = false;
};

} // namespace platform
