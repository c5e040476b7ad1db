#include "platform/backend/expand_indexed.h"

#include <cstddef>
#include <cstring>

namespace platform {

void ExpandIndexed(const std::uint8_t* src, int srcPitch, int width, int height,
                   const Pixel32* table, void* dst, int dstPitch) {
    auto* out = static_cast<std::uint8_t*>(dst);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* in = src + static_cast<std::ptrdiff_t>(y) * srcPitch;
        std::uint8_t* row = out + static_cast<std::ptrdiff_t>(y) * dstPitch;
        for (int x = 0; x < width; ++x)
            std::memcpy(row + static_cast<std::ptrdiff_t>(x) * 4, &table[in[x]].bits, 4);
    }
}

} // namespace platform
