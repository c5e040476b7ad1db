// PresentChanges. Rows of 64 bits, one for each block of
// columns, so the work per frame is a few words a row plus a scan of the
// blocks that were drawn; the rectangles are the marked blocks of bands of
// rows, which keeps the number of copies the server makes small.
#include "platform/core/present_changes.h"

#include <algorithm>
#include <cstring>

namespace platform {
namespace {

constexpr int kBandRows = 16;
// A drawn block that held several indices is taken to hold several still
// (scanning it would cost a pass over memory that the frame has long left
// behind); this often every block is looked at again, so erased ones drop
// out.
constexpr int kRescanFrames = 32;
constexpr std::uint16_t kMixed = 256;

// The one index of block [x0, x1) of a row, or kMixed when it holds several.
std::uint16_t BlockIndex(const std::uint8_t* row, int x0, int x1) {
    const std::uint8_t first = row[x0];
    const std::uint64_t same = 0x0101010101010101ull * first;
    std::uint64_t other = 0;
    int x = x0;
    for (; x + 8 <= x1; x += 8) {
        std::uint64_t v;
        std::memcpy(&v, row + x, 8);
        other |= v ^ same;
    }
    for (; x < x1; ++x)
        other |= static_cast<std::uint8_t>(row[x] ^ first);
    return other ? kMixed : first;
}

} // namespace

void PresentChanges::scan(const std::uint8_t* row, int y, std::uint64_t blocks) {
    const int blockWidth = 1 << shift_;
    std::uint8_t* index = index_.data() + static_cast<std::size_t>(y) * 64;
    std::uint64_t mixed = mixed_[static_cast<std::size_t>(y)];
    std::uint64_t plain = plain_[static_cast<std::size_t>(y)];
    const std::uint8_t background = background_;
    for (; blocks; blocks &= blocks - 1) {
        const int c = __builtin_ctzll(blocks);
        const std::uint64_t bit = 1ull << c;
        const std::uint16_t i =
            BlockIndex(row, c * blockWidth, std::min(width_, (c + 1) * blockWidth));
        mixed &= ~bit;
        plain &= ~bit;
        if (i == kMixed) {
            mixed |= bit;
        } else {
            index[c] = static_cast<std::uint8_t>(i);
            if (i == background) plain |= bit;
        }
    }
    mixed_[static_cast<std::size_t>(y)] = mixed;
    plain_[static_cast<std::size_t>(y)] = plain;
}

const FrameChanges* PresentChanges::update(const Surface& s, const std::uint32_t* colours,
                                           bool whole) {
    const std::uint8_t* pixels = s.pixels().data();
    if (++sinceScan_ >= kRescanFrames && !whole && s.width == width_ && s.height == height_ &&
        s.columnShift() == shift_) {
        sinceScan_ = 0;
        const std::uint64_t all = blockCount_ >= 64 ? ~0ull : (1ull << blockCount_) - 1;
        for (int y = 0; y < height_; ++y)
            scan(pixels + static_cast<std::size_t>(y) * width_, y,
                 all & ~s.damage()[static_cast<std::size_t>(y)]);
    }
    if (whole || s.width != width_ || s.height != height_ || s.columnShift() != shift_) {
        width_ = s.width;
        height_ = s.height;
        shift_ = s.columnShift();
        blockCount_ = (width_ + (1 << shift_) - 1) >> shift_;
        const auto rows = static_cast<std::size_t>(height_);
        index_.assign(rows * 64, 0);
        mixed_.assign(rows, 0);
        plain_.assign(rows, 0);
        rows_.assign(rows, 0);
        const std::uint64_t all = blockCount_ >= 64 ? ~0ull : (1ull << blockCount_) - 1;
        // The background: what the top left block holds, or failing that
        // index 0; the masks stay right whichever it is.
        const std::uint16_t corner = height_ > 0 && width_ > 0
                                         ? BlockIndex(pixels, 0, std::min(width_, 1 << shift_))
                                         : kMixed;
        background_ = corner == kMixed ? 0 : static_cast<std::uint8_t>(corner);
        for (int y = 0; y < height_; ++y)
            scan(pixels + static_cast<std::size_t>(y) * width_, y, all);
        std::copy(colours, colours + 256, colours_.begin());
        sinceScan_ = 0;
        changedPixels_ = copiedPixels_ = static_cast<std::uint64_t>(width_) * height_;
        return nullptr;
    }
    bool moved[256] = {};
    bool anyMoved = false;
    for (int i = 0; i < 256; ++i) {
        moved[i] = colours[i] != colours_[i];
        anyMoved = anyMoved || moved[i];
        colours_[i] = colours[i];
    }
    const std::vector<std::uint64_t>& damage = s.damage();
    const std::uint64_t all = blockCount_ >= 64 ? ~0ull : (1ull << blockCount_) - 1;
    const int blockWidth = 1 << shift_;
    changedPixels_ = 0;
    for (int y = 0; y < height_; ++y) {
        const auto r = static_cast<std::size_t>(y);
        const std::uint64_t drawn = damage[r] & all;
        if (drawn & ~mixed_[r]) scan(pixels + r * width_, y, drawn & ~mixed_[r]);

        std::uint64_t need = drawn;
        if (anyMoved) {
            need |= mixed_[r];
            if (moved[background_]) need |= plain_[r];
            const std::uint8_t* index = index_.data() + r * 64;
            for (std::uint64_t other = all & ~mixed_[r] & ~plain_[r] & ~need; other;
                 other &= other - 1) {
                const int c = __builtin_ctzll(other);
                if (moved[index[c]]) need |= 1ull << c;
            }
        }
        rows_[r] = need;
        if (need) {
            changedPixels_ += static_cast<std::uint64_t>(__builtin_popcountll(need)) << shift_;
            // The last block may be narrower.
            if ((need >> (blockCount_ - 1)) & 1)
                changedPixels_ -= static_cast<std::uint64_t>(blockCount_ * blockWidth - width_);
        }
    }
    buildRects();
    copiedPixels_ = 0;
    for (const FrameChanges::Rect& rect : rects_)
        copiedPixels_ += static_cast<std::uint64_t>(rect.width) * rect.height;
    // Blocks here and there convert slower a pixel than a whole frame in one
    // sweep, and pieces copy slower than the whole: past half the frame the
    // whole costs less (see dud-bench's default_shown_*).
    const std::uint64_t frame = static_cast<std::uint64_t>(width_) * height_;
    if (2 * changedPixels_ > frame || 2 * copiedPixels_ > frame) {
        changedPixels_ = copiedPixels_ = frame;
        return nullptr;
    }
    changes_.columnShift = shift_;
    changes_.rows = rows_.data();
    changes_.rects = rects_.data();
    changes_.rectCount = static_cast<int>(rects_.size());
    return &changes_;
}

void PresentChanges::buildRects() {
    rects_.clear();
    // The rectangles that reach the bottom of the band above, and of this one.
    std::vector<std::size_t>& above = open_;
    std::vector<std::size_t>& here = reached_;
    above.clear();
    for (int top = 0; top < height_; top += kBandRows) {
        const int end = std::min(height_, top + kBandRows);
        std::uint64_t used = 0;
        int first = -1, last = -1;
        for (int y = top; y < end; ++y)
            if (rows_[static_cast<std::size_t>(y)]) {
                used |= rows_[static_cast<std::size_t>(y)];
                if (first < 0) first = y;
                last = y;
            }
        here.clear();
        // A gap of one block is copied with its neighbours: one copy fewer.
        used |= (used << 1) & (used >> 1);
        while (used) {
            const int a = __builtin_ctzll(used);
            const std::uint64_t run = used | ((1ull << a) - 1);
            const int b = run == ~0ull ? 64 : __builtin_ctzll(~run);
            used &= b == 64 ? 0 : ~0ull << b;
            const int x = a << shift_;
            const int width = std::min(width_, b << shift_) - x;
            if (width <= 0) break;
            FrameChanges::Rect r{x, first, width, last + 1 - first};
            // The same columns right below the band above: one taller copy.
            bool joined = false;
            for (std::size_t k : above) {
                FrameChanges::Rect& up = rects_[k];
                if (up.x == r.x && up.width == r.width && up.y + up.height == r.y) {
                    up.height += r.height;
                    joined = true;
                    if (last + 1 == end) here.push_back(k);
                    break;
                }
            }
            if (!joined) {
                if (last + 1 == end) here.push_back(rects_.size());
                rects_.push_back(r);
            }
        }
        std::swap(above, here);
    }
}

} // namespace platform
