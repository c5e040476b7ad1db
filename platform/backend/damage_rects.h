// The rectangles to damage for a frame's changes: a compositor pays for
// each rectangle as well as for its area (sway drawing in software composes
// the surface once per rectangle), so past a few the changes are damaged as
// strips of the buffer, each over the extent of the changes in it.
#pragma once

#include "platform/backend/backend.h"

#include <vector>

namespace platform {

// Rectangles within a width x height buffer that cover every pixel of the
// changes' rectangles there: those rectangles themselves, clipped, when
// there are at most `most`, else at most `most` strips of equal height.
void DamageRects(const FrameChanges& changes, int width, int height, int most,
                 std::vector<FrameChanges::Rect>* out);

} // namespace platform
