// Conversion into the host picture. 4-byte pixels are written in place; 2-byte
// ones go through a row of 32-bit pixels, narrowed run by run, so both sizes
// take the same look-up.
#include "platform/backend/x11host/host_pixels.h"
#include "platform/backend/changed_runs.h"

#include <algorithm>

namespace platform {
namespace {

void Narrow(const std::uint32_t* in, int count, std::uint8_t* out) {
    auto* o = reinterpret_cast<std::uint16_t*>(out);
    for (int x = 0; x < count; ++x)
        o[x] = static_cast<std::uint16_t>(in[x]);
}

} // namespace

void ConvertWhole(const std::uint8_t* src, int srcPitch, int width, int height,
                  const Pixel32* table, const HostPixels& out,
                  std::vector<std::uint32_t>* scratch) {
    if (width < 1 || height < 1) return;
    if (out.bytesPerPixel == 4) {
        ExpandIndexed(src, srcPitch, width, height, table, out.data, out.pitch);
        return;
    }
    scratch->resize(static_cast<std::size_t>(width));
    for (int y = 0; y < height; ++y) {
        ExpandIndexed(src + static_cast<std::ptrdiff_t>(y) * srcPitch, srcPitch, width, 1, table,
                      scratch->data(), width * 4);
        Narrow(scratch->data(), width, out.data + static_cast<std::ptrdiff_t>(y) * out.pitch);
    }
}

void ConvertChanged(const std::uint8_t* src, int srcPitch, int width, int height,
                    const FrameChanges& changes, const Pixel32* table, const HostPixels& out,
                    std::vector<std::uint32_t>* scratch) {
    if (width < 1 || height < 1) return;
    if (out.bytesPerPixel == 4) {
        ExpandChanged(src, srcPitch, width, height, changes, table, out.data, out.pitch);
        return;
    }
    // Row by row through a row of 32-bit pixels, the marked runs narrowed.
    scratch->resize(static_cast<std::size_t>(width));
    EachChangedRun(width, height, changes, [&](int y, int x0, int x1) {
        ExpandIndexed(src + static_cast<std::ptrdiff_t>(y) * srcPitch + x0, srcPitch, x1 - x0, 1,
                      table, scratch->data(), width * 4);
        Narrow(scratch->data(), x1 - x0,
               out.data + static_cast<std::ptrdiff_t>(y) * out.pitch +
                   static_cast<std::ptrdiff_t>(x0) * 2);
    });
}

} // namespace platform
