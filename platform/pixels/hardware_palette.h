// The 256-entry hardware palette of the display. Twenty static colours stay
// fixed, ten at each end; the 236 slots between them belong to the realized
// logical palette.
#pragma once

#include "platform/platform.h"

#include <cstdint>

namespace platform {

constexpr int kHardwareEntries = 256;
constexpr int kStaticLow = 10;   // slots 0..9 are static
constexpr int kStaticHigh = 246; // slots 246..255 are static
constexpr int kFreeSlots = kStaticHigh - kStaticLow;

// Well-known static slots that the dialogs draw with.
enum StaticColour : std::uint8_t {
    kBlack = 0,
    kDarkRed = 1,
    kDarkGreen = 2,
    kDarkYellow = 3,
    kDarkBlue = 4,
    kDarkMagenta = 5,
    kDarkCyan = 6,
    kLightGray = 7,
    kMoneyGreen = 8,
    kSkyBlue = 9,
    kCream = 246,
    kMediumGray = 247,
    kDarkGray = 248,
    kRed = 249,
    kGreen = 250,
    kYellow = 251,
    kBlue = 252,
    kMagenta = 253,
    kCyan = 254,
    kWhite = 255,
};

// The colours shown for each slot, as 0x00RRGGBB; changed by realizing and
// animating palettes. Presenting looks every pixel up here.
const std::uint32_t* HardwareColours();
void SetHardwareColour(int slot, BYTE r, BYTE g, BYTE b);
// Counts changes, so that presenting knows when the colours moved.
std::uint32_t HardwarePaletteVersion();
bool IsStaticSlot(int slot);
std::uint8_t NearestStaticColour(COLORREF colour);

} // namespace platform
