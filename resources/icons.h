// Icons: the platform's message icons and the program's own icon (102),
// drawn from pixel maps of our own in the static colours.
#pragma once

#include "platform/platform.h"

namespace platform {

class Canvas;

constexpr int kIconSize = 32;
// The program's icon resource.
constexpr UINT kProgramIcon = 102;

bool IsIconHandle(HICON icon);
// Draws an icon with its top-left corner at (x, y) in the canvas's client
// coordinates; transparent pixels leave what is there.
void DrawIconOnCanvas(Canvas& canvas, int x, int y, HICON icon);

} // namespace platform
