// Letter case and comparison of 8-bit text in the platform's character set
// (Windows-1252). The API calls (AnsiUpper, AnsiLower, lstrcmpi, lstrcmp,
// lstrlen, lstrcpy, lstrcat) are declared in platform/api/functions.h; the
// per-byte helpers here are for the parts of the platform that fold case one
// character at a time (mnemonics, list searches, edit styles).
#pragma once

#include "platform/api/types.h"

namespace platform {

// The capital of a letter, or the byte itself. Letters with accents are
// included (0xE0 to 0xFE except 0xF7, and the four letters of 0x80 to 0x9F);
// letters without a capital in the character set (0xDF sharp s, 0xB5 micro,
// 0x83 f with hook) stay as they are.
BYTE AnsiUpperByte(BYTE c);
// The small letter of a capital, or the byte itself.
BYTE AnsiLowerByte(BYTE c);
bool IsAnsiAlpha(BYTE c);

} // namespace platform
