// What a window's backend must convert and copy again for a frame: the
// blocks its drawing touched, and the blocks that hold an index whose colour
// moved since the previous frame.
#pragma once

#include "platform/backend/backend.h"
#include "platform/pixels/surface.h"

#include <array>
#include <cstdint>
#include <vector>

namespace platform {

class PresentChanges {
  public:
    // The changes of this frame against the previous one, from the
    // surface's damage (which the caller then clears); null when the whole
    // frame is to be shown: the first, after a size change, when `whole`
    // says that the backend was last given something else, or when the
    // changes are more than half the frame.
    const FrameChanges* update(const Surface& s, const std::uint32_t* colours, bool whole);

    // Pixels marked to convert by the last update (all of them when whole).
    std::uint64_t changedPixels() const { return changedPixels_; }

    // Area of the last update's rectangles (all pixels when whole).
    std::uint64_t copiedPixels() const { return copiedPixels_; }

  private:
    void scan(const std::uint8_t* row, int y, std::uint64_t blocks);
    void buildRects();

    int width_ = -1, height_ = -1, shift_ = 0, blockCount_ = 0;
    int sinceScan_ = 0; // frames since every block was looked at
    std::array<std::uint32_t, 256> colours_{};
    // Per row, 64 entries: the one index a block holds, if it holds one.
    std::vector<std::uint8_t> index_;
    // Per row, the blocks that hold several indices, and those that hold
    // only the background (the index most blocks held at the last whole
    // frame): masks, so that a frame whose palette moved costs a few words
    // a row. Blocks of one other index are looked at one by one.
    std::vector<std::uint64_t> mixed_, plain_;
    std::uint8_t background_ = 0;
    std::vector<std::uint64_t> rows_;
    std::vector<FrameChanges::Rect> rects_;
    std::vector<std::size_t> open_, reached_; // scratch of buildRects
    FrameChanges changes_;
    std::uint64_t changedPixels_ = 0, copiedPixels_ = 0;
};

} // namespace platform
