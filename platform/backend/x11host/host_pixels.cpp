// Conversion into the host picture. 4-byte pixels are written in place; 2-byte
// ones go through a row of 32-bit pixels, narrowed block by block, so both sizes
// take the same look-up.
#include "platform/backend/x11host/host_pixels.h"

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
    // Row by row through a row of 32-bit pixels, the marked blocks narrowed.
    scratch->resize(static_cast<std::size_t>(width));
    const int shift = changes.columnShift;
    for (int y = 0; y < height; ++y) {
        const std::uint64_t marked = changes.rows[y];
        if (!marked) continue;
        const FrameChanges row{shift, changes.rows + y, nullptr, 0};
        ExpandChanged(src + static_cast<std::ptrdiff_t>(y) * srcPitch, srcPitch, width, 1, row,
                      table, scratch->data(), width * 4);
        std::uint8_t* line = out.data + static_cast<std::ptrdiff_t>(y) * out.pitch;
        for (std::uint64_t left = marked; left; left &= left - 1) {
            const int x0 = __builtin_ctzll(left) << shift;
            const int x1 = std::min(width, x0 + (1 << shift));
            if (x1 <= x0) break;
            Narrow(scratch->data() + x0, x1 - x0, line + static_cast<std::ptrdiff_t>(x0) * 2);
        }
    }
}

} // namespace platform
