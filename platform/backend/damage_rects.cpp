// DamageRects.
#include "platform/backend/damage_rects.h"

#include <algorithm>

namespace platform {

// Clips each changed rectangle to the buffer, then either passes it on or widens the extent of
// every strip it crosses. Strip extents stay corner pairs until a last pass makes them sizes.
void DamageRects(const FrameChanges& changes, int width, int height, int most,
                 std::vector<FrameChanges::Rect>* out) {
    out->clear();
    if (width < 1 || height < 1 || most < 1) return;
    const bool strips = changes.rectCount > most;
    // Rounded up so the strips reach the bottom: height 10 and most 4 give 3 rows each.
    const int stripHeight = (height + most - 1) / most;
    // Inverted extents, so the first min and max replace them and an untouched strip stays
    // recognisable.
    if (strips) out->assign(static_cast<std::size_t>(most), {width, height, 0, 0});
    for (int k = 0; k < changes.rectCount; ++k) {
        const FrameChanges::Rect& r = changes.rects[k];
        const int x0 = std::max(0, r.x), x1 = std::min(width, r.x + r.width);
        const int y0 = std::max(0, r.y), y1 = std::min(height, r.y + r.height);
        if (x1 <= x0 || y1 <= y0) continue;
        if (!strips) {
            out->push_back({x0, y0, x1 - x0, y1 - y0});
            continue;
        }
        // Each strip holds x0, y0, x1, y1 of what lies in it until the end.
        for (int i = y0 / stripHeight; i <= (y1 - 1) / stripHeight; ++i) {
            FrameChanges::Rect& e = (*out)[static_cast<std::size_t>(i)];
            e.x = std::min(e.x, x0);
            e.width = std::max(e.width, x1);
            // With 3-row strips, rows 2 to 6 split into 2, 3 to 5 and 6.
            e.y = std::min(e.y, std::max(y0, i * stripHeight));
            e.height = std::max(e.height, std::min(y1, (i + 1) * stripHeight));
        }
    }
    if (!strips) return;
    // Must precede the subtraction, while width still means the right edge.
    std::erase_if(*out, [](const FrameChanges::Rect& e) { return e.width <= e.x; });
    for (FrameChanges::Rect& e : *out) {
        e.width -= e.x;
        e.height -= e.y;
    }
}

} // namespace platform
