// 0x00RRGGBB colours in a true-colour window's own pixel layout, whatever
// its channels' widths and places (8 bits at 24 and 32 bits, 10 at 30, 5-6-5
// at 16).
#pragma once

#include <cstdint>

namespace platform {

class TrueColour {
  public:
    // The visual's channel masks and its depth; on a 32-bit window the bits
    // outside the channels are alpha, set opaque.
    TrueColour(unsigned long redMask, unsigned long greenMask, unsigned long blueMask, int depth);
    // False when a mask is empty or its bits are not contiguous.
    bool usable() const { return usable_; }
    std::uint32_t pack(std::uint32_t rgb) const;

  private:
    struct Channel {
        int shift = 0; // of the mask's lowest bit
        int bits = 0;  // the mask's width
    };
    static Channel Of(unsigned long mask, bool* ok);
    static std::uint32_t Scale(std::uint32_t value, const Channel& c);

    Channel red_, green_, blue_;
    std::uint32_t alpha_ = 0;
    bool usable_ = true;
};

} // namespace platform
