// Internals of the palette calls, for the GDI object code and the tests.
#pragma once

#include "platform/gdi/objects.h"

namespace platform {

// Gives the hardware slots of a palette back; DeleteObject of a palette calls
// this before the object goes.
void ReleasePaletteSlots(Palette& palette);

// AnimatePalette calls that reached a palette, since the last reset.
int AnimatePaletteCount();

} // namespace platform
