// Icon handles and their drawing: the platform's message icons and the
// icons of the program's registered resource table.
#pragma once

#include "platform/platform.h"

namespace platform {

class Painter;

bool IsIconHandle(HICON icon);
// Draws an icon with its top-left corner at (x, y) in the painter's client
// coordinates; transparent pixels leave what is there.
void PaintIcon(Painter& painter, int x, int y, HICON icon);

} // namespace platform
