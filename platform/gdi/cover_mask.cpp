/*
 * Collects the covered pixels of a shape row by row and writes them to a surface in a single
 * colour, so that a pixel covered more than once is written only once. A pass starts with begin,
 * which sizes the buffers for a band of rows, and ends with fill, which writes the band. A row
 * holds up to two pending spans and, where its flag is set, a bitmap with one bit per pixel. The
 * bitmap outlives the pass, and fill zeroes the words it consumes so that the next begin finds
 * them clear.
 */
#include "platform/gdi/cover_mask.h"

#include <cstring>

namespace platform {

// The band runs from top up to but not including bottom. A width of 640 needs ten bitmap words per
// row and one summary word, each summary bit standing for one bitmap word.
void CoverMask::begin(int surfaceWidth, int top, int bottom, bool wide) {
    summarised_ = wide;
    words_ = (surfaceWidth + 63) / 64;
    summaryWords_ = (words_ + 63) / 64;
    top_ = top;
    rows_ = bottom - top;
    const auto rows = static_cast<std::size_t>(rows_);
    // The buffer only grows and is not cleared here; it relies on the last fill having left its
    // words at zero, since a new width lays the rows out differently.
    if (bits_.size() < static_cast<std::size_t>(words_) * rows)
        bits_.resize(static_cast<std::size_t>(words_) * rows, 0);
    if (summary_.size() < static_cast<std::size_t>(summaryWords_) * rows)
        summary_.resize(static_cast<std::size_t>(summaryWords_) * rows, 0);
    // Rows past the end hold everything, so that they never keep their
    // block from holding what its real rows hold.
    const int groupRows = 1 << (kBlockShift + kGroupShift);
    // Rounds the rows up to whole groups; with groups of 64 rows, for example, 100 rows would
    // become 128.
    const auto padded = static_cast<std::size_t>((rows_ + groupRows - 1) / groupRows * groupRows);
    pending_.assign(padded, kAll);
    std::fill(pending_.begin(), pending_.begin() + rows_, kNone);
    hasBits_.assign(rows, 0);
    second_.assign(rows, kNone);
    blocks_.assign(padded >> kBlockShift, kAll);
    emptyRows_.assign(blocks_.size(), 0);
    // Only real rows are counted, so a block that is partly padding starts with a smaller count.
    for (int r = 0; r < rows_; ++r)
        ++emptyRows_[static_cast<std::size_t>(r >> kBlockShift)];
    for (std::size_t b = 0; b < blocks_.size(); ++b)
        blocks_[b] = Shared(pending_.data() + (b << kBlockShift), 1 << kBlockShift);
    // Groups are folded from the blocks, so the blocks must be complete by now.
    groups_.assign(blocks_.size() >> kGroupShift, kAll);
    for (std::size_t g = 0; g < groups_.size(); ++g)
        groups_[g] = Shared(blocks_.data() + (g << kGroupShift), 1 << kGroupShift);
}

// Writes the band and answers the number of pixels written. Rows without bits take the short way;
// the others go through the bitmap, where overlaps merge and count once.
std::uint64_t CoverMask::fill(Surface& s, std::uint8_t colour) {
    std::uint64_t written = 0;
    // The multiplication copies the colour into all eight bytes: 0x2A becomes 0x2A2A2A2A2A2A2A2A.
    const std::uint64_t pattern = 0x0101010101010101ull * colour;
    for (int r = 0; r < rows_; ++r) {
        const Pending p = pending_[static_cast<std::size_t>(r)];
        std::uint8_t* row = s.unmarkedRow(top_ + r);
        std::uint64_t* summary = summary_.data() + static_cast<std::size_t>(r) * summaryWords_;
        const Pending q = second_[static_cast<std::size_t>(r)];
        if (!hasBits_[static_cast<std::size_t>(r)]) {
            // At most two spans, apart, and no bits: written at once.
            for (const Pending& span : {p, q}) {
                // A left beyond the right marks an empty span. The right end is included in a span
                // but excluded in markSpan, hence the + 1 below.
                if (span.left > span.right) continue;
                std::memset(row + span.left, colour,
                            static_cast<std::size_t>(span.right - span.left + 1));
                s.markSpan(top_ + r, span.left, span.right + 1);
                written += static_cast<std::uint64_t>(span.right - span.left + 1);
            }
            continue;
        }
        // The pending spans join the bitmap first, since they may overlap bits that are already
        // there.
        for (const Pending& span : {p, q}) {
            if (span.left > span.right) continue;
            if (summarised_)
                markBits<true>(top_ + r, span.left, span.right);
            else
                markBits<false>(top_ + r, span.left, span.right);
        }
        std::uint64_t* bits = bits_.data() + static_cast<std::size_t>(r) * words_;
        // A runStart of 0 or more is a run that reached the end of its word and may go on in the
        // next, so a long run across words is written in one piece.
        int runStart = -1, previous = -2;
        auto emit = [&](int from, int to) {
            // Short runs (narrow pens) are cheaper as two overlapping
            // stores of eight bytes than as a call.
            const int n = to - from;
            s.markSpan(top_ + r, from, to);
            // For n = 11 the stores cover bytes 0 to 7 and 3 to 10; the overlap gets the same
            // colour twice.
            if (n >= 8 && n <= 16) {
                std::memcpy(row + from, &pattern, 8);
                std::memcpy(row + to - 8, &pattern, 8);
            } else if (n < 8) {
                for (int x = from; x < to; ++x)
                    row[x] = colour;
            } else {
                std::memset(row + from, colour, static_cast<std::size_t>(to - from));
            }
            written += static_cast<std::uint64_t>(to - from);
        };
        for (int k = 0; k < summaryWords_; ++k) {
            std::uint64_t used = 0;
            if (summarised_) {
                // The summary already tells which words hold bits; it is read and cleared in one
                // go. Otherwise the same mask is built below by testing each word.
                used = summary[k];
                summary[k] = 0;
            } else {
                const int first = k * 64, n = std::min(64, words_ - first);
                for (int j = 0; j < n; ++j)
                    used |= static_cast<std::uint64_t>(bits[first + j] != 0) << j;
            }
            while (used) {
                const int w = k * 64 + __builtin_ctzll(used);
                used &= used - 1;
                const int base = w * 64;
                std::uint64_t v = bits[w];
                // Cleared as it is read, which keeps the buffer ready for the next pass.
                bits[w] = 0;
                if (runStart >= 0 && w != previous + 1) {
                    // The run ended at the end of the last word visited.
                    emit(runStart, (previous + 1) * 64);
                    runStart = -1;
                }
                previous = w;
                if (runStart >= 0) {
                    // A full word just extends the run. It must also leave here because
                    // __builtin_ctzll is undefined for zero, which ~v would be.
                    if (v == ~0ull) continue;
                    // The number of set bits at the bottom of the word. If it is 0, the open run
                    // ended exactly at the word's edge.
                    const int z = __builtin_ctzll(~v);
                    emit(runStart, base + z);
                    runStart = -1;
                    v &= ~0ull << z; // the ones below z belonged to that run
                }
                // Takes the runs from the lowest bit up: 0x6E has bits 1 to 3 and 5 to 6 set, so
                // it emits 1 to 4 and then 5 to 7, ends excluded.
                while (v) {
                    const int a = __builtin_ctzll(v);
                    const std::uint64_t zeros = ~v & (~0ull << a);
                    // No clear bit above a means that the run reaches bit 63, so it stays open for
                    // the next word.
                    if (!zeros) {
                        runStart = base + a;
                        break;
                    }
                    const int b = __builtin_ctzll(zeros);
                    emit(base + a, base + b);
                    v &= ~0ull << b;
                }
            }
        }
        // A run still open after the last used word is written up to the end of that word.
        if (runStart >= 0) emit(runStart, (previous + 1) * 64);
    }
    return written;
}

} // namespace platform
