// Formatting of texts the way the platform's wsprintf does it.
#pragma once

#include <cstdarg>

#include "platform/api/types.h"

// The most a formatted text takes, terminating zero included.
constexpr int WSPRINTF_LIMIT = 1024;

// The va_list form of wsprintf: writes at most WSPRINTF_LIMIT bytes into
// buffer (always zero-terminated) and answers the number of characters
// stored before the zero.
//
// Conversions: %d %i %u %x %X %c %s, with the size prefix l for the 32-bit
// forms (%ld %li %lu %lx %lX) and %% for a percent sign. Flags: "-" (align
// left), "0" (pad numbers with zeros), "#" (0x or 0X before a nonzero hex
// number); then a decimal width and "." with a decimal precision (the most
// characters of %s, the fewest digits of a number). Without l a number is
// the 16-bit value of its argument, as callers of the platform pass words;
// with l it is a 32-bit LONG or DWORD. A null %s prints "(null)"; an
// unknown conversion prints its letter.
INT16 wvsprintf(LPSTR buffer, LPCSTR format, std::va_list args);
