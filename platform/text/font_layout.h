// Laying text out in a rectangle as DrawText and the controls do: lines,
// word wrapping, alignment and the "&" mnemonic prefix.
#pragma once

#include "platform/api/types.h"
#include "platform/pixels/surface.h"
#include "platform/text/font.h"

#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct TextLine {
    std::string text;   // the characters shown, prefixes removed
    int underline = -1; // index in text of the mnemonic character, or -1
    int width = 0;      // pixels
};

// Breaks text into lines for a box of the given width with DT_* flags
// (DT_SINGLELINE, DT_WORDBREAK, DT_NOPREFIX count). A word wider than the
// box is broken between characters so that none of it is lost.
std::vector<TextLine> LayoutText(const FontFace& font, std::string_view text, int width,
                                 UINT format);

// Draws laid-out text into box (surface coordinates) with the alignment of
// format (DT_CENTER, DT_RIGHT, DT_VCENTER with DT_SINGLELINE), clipped to
// clip and to box. Answers the height of the text.
int DrawLaidOutText(Surface& surface, const RECT& clip, const FontFace& font, const RECT& box,
                    const std::vector<TextLine>& lines, UINT format, std::uint8_t colour);

// The mnemonic of a text: the capital of the character after a single "&",
// or 0 when there is none.
BYTE MnemonicOf(std::string_view text);

} // namespace platform
