// FrameHistory: a ring of the last frames' changes.
#include "platform/backend/frame_history.h"

namespace platform {

// The slot's old rows and rects may stay, because since() answers null at a whole entry before
// reading them.
void FrameHistory::addWhole() {
    Entry& e = entries_[++latest_ % kKept];
    e.whole = true;
}

void FrameHistory::addChanges(const FrameChanges& changes, int height) {
    Entry& e = entries_[++latest_ % kKept];
    e.whole = false;
    e.shift = changes.columnShift;
    e.height = height;
    e.rows.assign(changes.rows, changes.rows + height);
    e.rects.assign(changes.rects, changes.rects + changes.rectCount);
}

const FrameChanges* FrameHistory::since(std::uint64_t frame, int height) {
    // The ring reaches back kKept frames: with latest_ at 10, frame 2 needs entries 3 to 10, but
    // frame 1 would also need entry 2, whose slot now holds 10.
    if (frame > latest_ || latest_ - frame > kKept || height < 0) return nullptr;
    rows_.assign(static_cast<std::size_t>(height), 0);
    rects_.clear();
    int shift = -1;
    for (std::uint64_t n = frame + 1; n <= latest_; ++n) {
        const Entry& e = entries_[n % kKept];
        // The union has a single columnShift for all its row bits, so frames of differing shifts
        // cannot be joined.
        if (e.whole || e.height != height || (shift >= 0 && e.shift != shift)) return nullptr;
        shift = e.shift;
        for (std::size_t y = 0; y < rows_.size(); ++y)
            rows_[y] |= e.rows[y];
        rects_.insert(rects_.end(), e.rects.begin(), e.rects.end());
    }
    union_.columnShift = shift < 0 ? 6 : shift;
    union_.rows = rows_.data();
    union_.rects = rects_.data();
    union_.rectCount = static_cast<int>(rects_.size());
    return &union_;
}

} // namespace platform
