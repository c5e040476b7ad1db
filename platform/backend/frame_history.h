// What a window's last few frames changed, for a backend that shows them
// through a pool of buffers: a buffer still holding an older frame is
// brought up to date by converting the changes of every frame since,
// together, and the surface's damage is the changes since the frame it
// showed last.
#pragma once

#include "platform/backend/backend.h"

#include <array>
#include <cstdint>
#include <vector>

namespace platform {

class FrameHistory {
  public:
    // The latest frame's number; 0 before the first.
    std::uint64_t latest() const { return latest_; }

    // A frame given whole: nothing is known of how it differs from the one
    // before.
    void addWhole();
    // A frame that differs from the one before only in the blocks changes
    // marks (its rows words, height of them) and inside its rectangles.
    void addChanges(const FrameChanges& changes, int height);

    // What differs between frame `frame` and the latest one, both height
    // rows high: the union of the rows of every frame after it (all zero
    // when there is none), and all their rectangles; valid until the next
    // call. Null when that is not known (too old a frame, a whole one
    // since, another size), so that all of it is to be done.
    const FrameChanges* since(std::uint64_t frame, int height);

  private:
    struct Entry {
        bool whole = true;
        int shift = 0, height = 0;
        std::vector<std::uint64_t> rows;
        std::vector<FrameChanges::Rect> rects;
    };
    // A buffer holding a frame older than this many frames back is
    // converted whole.
    static constexpr std::uint64_t kKept = 8;
    std::array<Entry, kKept> entries_; // frame n at n % kKept
    std::uint64_t latest_ = 0;
    std::vector<std::uint64_t> rows_;
    std::vector<FrameChanges::Rect> rects_;
    FrameChanges union_;
};

} // namespace platform
