// Text rendering for the platform's drawing and its dialogs: glyphs of a
// TrueType font file rendered with FreeType, crisp (one bit per pixel) as
// on a 256-colour display, from 8-bit text in the platform's character set.
#pragma once

#include "platform/api/types.h"
#include "platform/pixels/surface.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// The dialog font: 8 points at 96 dots per inch, 11 pixels to the em.
constexpr int kDialogFontPixels = 11;

struct FontMetrics {
    int ascent = 10;      // pixels above the baseline, the baseline row excluded
    int descent = 3;      // pixels below it
    int height = 13;      // ascent + descent: the line height
    int averageWidth = 6; // mean advance of A-Z and a-z, rounded
    bool loaded = false;  // false when no font file could be opened
};

// One face in one size. Cached: the same arguments give the same object for
// the platform's life.
class FontFace;
const FontFace& GetFont(int pixelHeight, bool bold);

const FontMetrics& MetricsOf(const FontFace& font);
// Advance of one character and width of a run, in pixels.
int CharWidth(const FontFace& font, BYTE c);
int TextWidth(const FontFace& font, std::string_view text);

// Draws a run with its top-left cell corner at (x, top) in one colour (a
// hardware palette index), clipped to clip (surface coordinates). Answers
// the x just after the run.
int DrawTextRun(Surface& surface, const RECT& clip, const FontFace& font, int x, int top,
                std::string_view text, std::uint8_t colour);

// The file that the regular (or bold) face comes from (see font_file.h);
// empty when there is none: bold is then drawn from the regular face, and
// without a regular file the built-in face draws.
std::string FontFilePath(bool bold);

// Dialog base units of the dialog font: a dialog unit is baseX / 4 pixels
// across and baseY / 8 pixels down.
void DialogBaseUnits(int* baseX, int* baseY);

} // namespace platform
