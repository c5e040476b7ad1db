// The channel layout read from the masks, and a colour's 8-bit
// channels widened or narrowed to it with rounding.
#include "platform/backend/x11host/true_colour.h"

namespace platform {

TrueColour::Channel TrueColour::Of(unsigned long mask, bool* ok) {
    Channel c;
    mask &= 0xFFFFFFFFul;
    if (!mask) {
        *ok = false;
        return c;
    }
    while (!(mask & 1)) {
        mask >>= 1;
        ++c.shift;
    }
    while (mask & 1) {
        mask >>= 1;
        ++c.bits;
    }
    if (mask || c.bits > 16) *ok = false; // bits apart, or wider than we widen to
    return c;
}

TrueColour::TrueColour(unsigned long redMask, unsigned long greenMask, unsigned long blueMask,
                       int depth) {
    red_ = Of(redMask, &usable_);
    green_ = Of(greenMask, &usable_);
    blue_ = Of(blueMask, &usable_);
    if (depth == 32)
        alpha_ = ~static_cast<std::uint32_t>(redMask | greenMask | blueMask) & 0xFFFFFFFFu;
}

std::uint32_t TrueColour::Scale(std::uint32_t value, const Channel& c) {
    const std::uint32_t max = (1u << c.bits) - 1;
    return ((value * max + 127) / 255) << c.shift;
}

std::uint32_t TrueColour::pack(std::uint32_t rgb) const {
    return Scale((rgb >> 16) & 0xFF, red_) | Scale((rgb >> 8) & 0xFF, green_) |
           Scale(rgb & 0xFF, blue_) | alpha_;
}

} // namespace platform
