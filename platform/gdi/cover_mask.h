// The pixel mask that a fill of wide lines marks and then writes: one bit a
// pixel, pending spans per row, and the columns that blocks of rows share.
#pragma once

#include "platform/pixels/surface.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

// The pixels covered by one fill, one bit each, with a summary bit for every
// word of a row that holds any. Filling writes each covered pixel once and
// visits only the words that hold something, clearing them as it goes, so
// the mask is all zero again for the next fill.
//
// For wide pens every row also keeps pending spans, and blocks of rows (and
// groups of blocks) keep the columns that all their rows' pending spans
// share, kept current as spans grow. A part of a line whose reach a block
// already holds is skipped for all the block's rows at once, so work follows
// new pixels, not lines times pen rows.
class CoverMask {
  public:
    static constexpr int kBlockShift = 4; // 16 rows to a block
    static constexpr int kGroupShift = 4; // 16 blocks to a group

    // Starts a fill of rows top to bottom - 1 of a surface this wide, marked
    // by mark<wide>. Wide pens keep the summary bits; narrow pens set bits
    // so often, a few words each, that keeping them costs more than the
    // fill's look at every word of the rows that hold bits.
    void begin(int surfaceWidth, int top, int bottom, bool wide);

    // Marks columns left..right (inclusive, inside the surface) of a row.
    // Wide pens (kWide): most spans overlap the previous one of their row
    // (the discs and bands of one line, the lines of one curve), and those
    // only widen a pending span of the row. A row keeps two pending spans,
    // the wider first, since two curves often cross one row; the bits take a
    // span apart from both. Narrow pens go to the mask in dense scenes only,
    // where nearly every span lies apart from what its row holds (95 % at
    // 20 curves in 32 copies): they set their bits and nothing else.
    template <bool kWide> __attribute__((always_inline)) void mark(int row, int left, int right) {
        if constexpr (!kWide) {
            markBits<false>(row, left, right);
            return;
        }
        const auto i = static_cast<std::size_t>(row - top_);
        Pending& p = pending_[i];
        Pending& q = second_[i];
        const Pending old = p;
        if (p.left > p.right) {
            p = Pending{left, right};
        } else if (Touch(p, left, right)) {
            if (left >= p.left && right <= p.right) return;
            p.left = std::min(p.left, left);
            p.right = std::max(p.right, right);
        } else if (q.left > q.right) {
            q = Pending{left, right};
        } else if (Touch(q, left, right)) {
            if (left >= q.left && right <= q.right) return;
            q.left = std::min(q.left, left);
            q.right = std::max(q.right, right);
        } else {
            // Apart from both: the narrower of the second and the new span
            // goes to the bits.
            if (right - left > q.right - q.left) {
                markBits<true>(row, q.left, q.right);
                q = Pending{left, right};
            } else {
                markBits<true>(row, left, right);
                return;
            }
        }
        if (hasBits_[i]) {
            const std::uint64_t* bits = bits_.data() + i * static_cast<std::size_t>(words_);
            Absorb(p, bits, words_);
            if (q.left <= q.right) Absorb(q, bits, words_);
        }
        if (q.left <= q.right) {
            if (Touch(p, q.left, q.right)) {
                p.left = std::min(p.left, q.left);
                p.right = std::max(p.right, q.right);
                q = kNone;
            } else if (q.right - q.left > p.right - p.left) {
                // The wider stays first, so that a row once covered from
                // end to end stays known as full.
                std::swap(p, q);
            }
        }
        if (!(p == old)) changed(i, old);
    }

    // True when one of the row's pending spans already covers left..right
    // (never for narrow pens, which keep none).
    template <bool kWide> bool covers(int row, int left, int right) const {
        if (!kWide) return false;
        const auto i = static_cast<std::size_t>(row - top_);
        const Pending& p = pending_[i];
        const Pending& q = second_[i];
        return (p.left <= left && p.right >= right) || (q.left <= left && q.right >= right);
    }

    // True when every pending span of the blocks that rows top..bottom lie
    // in covers left..right: then those rows need nothing more.
    bool blocksCover(int top, int bottom, int left, int right) const {
        int b = (top - top_) >> kBlockShift;
        const int last = (bottom - top_) >> kBlockShift;
        constexpr int kPerGroup = 1 << kGroupShift;
        while (b <= last) {
            if ((b & (kPerGroup - 1)) == 0 && b + kPerGroup - 1 <= last) {
                if (!Holds(groups_[static_cast<std::size_t>(b >> kGroupShift)], left, right))
                    return false;
                b += kPerGroup;
            } else {
                if (!Holds(blocks_[static_cast<std::size_t>(b)], left, right)) return false;
                ++b;
            }
        }
        return true;
    }

    // True when the block that a row lies in holds left..right; `next` is
    // the first row of the following block.
    bool blockCovers(int row, int left, int right, int* next) const {
        const int b = (row - top_) >> kBlockShift;
        *next = top_ + ((b + 1) << kBlockShift);
        return Holds(blocks_[static_cast<std::size_t>(b)], left, right);
    }

    // Writes the colour into every marked pixel; answers how many.
    std::uint64_t fill(Surface& s, std::uint8_t colour);

  private:
    struct Pending {
        int left, right; // empty while left > right
        bool operator==(const Pending&) const = default;
    };
    static constexpr Pending kNone{INT_MAX, INT_MIN};
    static constexpr Pending kAll{INT_MIN, INT_MAX};

    // Widens a pending span over the marked bits that touch it, so that it
    // stays the whole covered run it lies in.
    static void Absorb(Pending& p, const std::uint64_t* bits, int words) {
        const int end = words * 64;
        int x = p.right + 1;
        while (x < end) {
            const std::uint64_t v = ~bits[x >> 6] >> (x & 63);
            if (v) {
                x += __builtin_ctzll(v);
                break;
            }
            x = ((x >> 6) + 1) << 6;
        }
        p.right = std::min(x, end) - 1;
        x = p.left - 1;
        while (x >= 0) {
            const std::uint64_t v = ~bits[x >> 6] << (63 - (x & 63));
            if (v) {
                x -= __builtin_clzll(v);
                break;
            }
            x = ((x >> 6) << 6) - 1;
        }
        p.left = x + 1;
    }

    // True when left..right overlaps or adjoins the (non-empty) span p.
    static bool Touch(const Pending& p, int left, int right) {
        return left <= p.right + 1 && right + 1 >= p.left;
    }

    static bool Holds(const Pending& p, int left, int right) {
        return p.left <= left && p.right >= right;
    }
    // The columns that all n spans share (empty when one of them is).
    static Pending Shared(const Pending* p, int n) {
        Pending s = kAll;
        for (int k = 0; k < n; ++k) {
            s.left = std::max(s.left, p[k].left);
            s.right = std::min(s.right, p[k].right);
        }
        return s;
    }
    // Brings a shared span up to date after one of its members went from
    // `old` to `now`: a member that only grew changes nothing unless it was
    // the one that limited the shared span.
    static bool Refresh(Pending& shared, const Pending& old, const Pending& now,
                        const Pending* members, int n) {
        const bool grew = now.left <= old.left && now.right >= old.right;
        if (grew && old.left != shared.left && old.right != shared.right) return false;
        const Pending fresh = Shared(members, n);
        if (fresh == shared) return false;
        shared = fresh;
        return true;
    }
    void changed(std::size_t row, const Pending& old) {
        const std::size_t b = row >> kBlockShift;
        // A block with a row still empty shares nothing, whatever the others
        // hold (rows never become empty again).
        if (old.left > old.right && --emptyRows_[b] > 0) return;
        if (emptyRows_[b] > 0) return;
        const Pending oldBlock = blocks_[b];
        if (!Refresh(blocks_[b], old, pending_[row], pending_.data() + (b << kBlockShift),
                     1 << kBlockShift))
            return;
        const std::size_t g = b >> kGroupShift;
        Refresh(groups_[g], oldBlock, blocks_[b], blocks_.data() + (g << kGroupShift),
                1 << kGroupShift);
    }

    // Sets bits first..last of a row of 64-bit words.
    __attribute__((optimize("no-tree-loop-distribute-patterns"))) static void
    SetRange(std::uint64_t* words, int first, int last) {
        const int wl = first >> 6, wr = last >> 6;
        const std::uint64_t head = ~0ull << (first & 63);
        const std::uint64_t tail = ~0ull >> (63 - (last & 63));
        if (wl == wr) {
            words[wl] |= head & tail;
            return;
        }
        words[wl] |= head;
        // Spans are a few words long: plain stores beat a call to memset.
        std::uint64_t* p = words + wl + 1;
        std::uint64_t* end = words + wr;
        while (end - p >= 4) {
            p[0] = p[1] = p[2] = p[3] = ~0ull;
            p += 4;
        }
        while (p < end)
            *p++ = ~0ull;
        words[wr] |= tail;
    }

    template <bool kSummary> void markBits(int row, int left, int right) {
        const auto r = static_cast<std::size_t>(row - top_);
        hasBits_[r] = 1;
        std::uint64_t* bits = bits_.data() + r * words_;
        const int wl = left >> 6, wr = right >> 6;
        if (!kSummary) {
            // Mostly within one or two words: done here, as SetRange is a
            // call.
            if (wr - wl > 1) {
                SetRange(bits, left, right);
                return;
            }
            const std::uint64_t head = ~0ull << (left & 63), tail = ~0ull >> (63 - (right & 63));
            if (wl == wr) {
                bits[wl] |= head & tail;
            } else {
                bits[wl] |= head;
                bits[wr] |= tail;
            }
            return;
        }
        std::uint64_t* summary = summary_.data() + r * summaryWords_;
        // Narrow pens mark spans within one or two words: done here, as the
        // general case is a call.
        if (wr - wl <= 1 && (wl >> 6) == (wr >> 6)) {
            const std::uint64_t head = ~0ull << (left & 63);
            const std::uint64_t tail = ~0ull >> (63 - (right & 63));
            if (wl == wr) {
                bits[wl] |= head & tail;
            } else {
                bits[wl] |= head;
                bits[wr] |= tail;
            }
            summary[wl >> 6] |= (1ull << (wl & 63)) | (1ull << (wr & 63));
            return;
        }
        SetRange(bits, left, right);
        SetRange(summary, wl, wr);
    }

    int words_ = 0, summaryWords_ = 0, top_ = 0, rows_ = 0;
    bool summarised_ = true;
    std::vector<Pending> pending_;
    std::vector<Pending> second_;       // per row: the other pending span
    std::vector<std::uint8_t> hasBits_; // per row: some bits are set
    std::vector<Pending> blocks_;
    std::vector<int> emptyRows_; // per block
    std::vector<Pending> groups_;
    std::vector<std::uint64_t> bits_;
    std::vector<std::uint64_t> summary_;
};

} // namespace platform
