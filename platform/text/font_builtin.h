// A small bitmap face of the program's own, for dialogs that must stay
// readable when no font file can be used.
#pragma once

#include "platform/api/types.h"

#include <array>
#include <cstdint>

namespace platform {

constexpr int kBuiltinColumns = 5;
constexpr int kBuiltinRows = 9; // rows 0 to 6 stand on the baseline, 7 and 8 hang below it
constexpr int kBuiltinAboveBaseline = 7;

// One row per element, bit 4 the leftmost column.
using BuiltinGlyphRows = std::array<std::uint8_t, kBuiltinRows>;

// The glyph of a character (the platform's character set); false for one
// the face does not have, which is drawn as a box.
bool BuiltinGlyph(BYTE c, BuiltinGlyphRows* rows);

} // namespace platform
