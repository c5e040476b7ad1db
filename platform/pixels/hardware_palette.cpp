// The hardware palette of the 256-colour display: twenty static colours at
// the ends, 236 slots between them that realized palettes take.
#include "platform/pixels/hardware_palette.h"

#include "platform/context/context.h"

#include <array>

namespace platform {
namespace {

struct StaticEntry {
    int slot;
    std::uint32_t rgb; // 0x00RRGGBB
};

// The classic static colours: the eight dark and eight bright primaries, two
// greys and four soft tints that dialogs and icons draw with.
constexpr StaticEntry kStatics[] = {
    {kBlack, 0x000000},      {kDarkRed, 0x800000},   {kDarkGreen, 0x008000},
    {kDarkYellow, 0x808000}, {kDarkBlue, 0x000080},  {kDarkMagenta, 0x800080},
    {kDarkCyan, 0x008080},   {kLightGray, 0xC0C0C0}, {kMoneyGreen, 0xC0DCC0},
    {kSkyBlue, 0xA6CAF0},    {kCream, 0xFFFBF0},     {kMediumGray, 0xA0A0A4},
    {kDarkGray, 0x808080},   {kRed, 0xFF0000},       {kGreen, 0x00FF00},
    {kYellow, 0xFFFF00},     {kBlue, 0x0000FF},      {kMagenta, 0xFF00FF},
    {kCyan, 0x00FFFF},       {kWhite, 0xFFFFFF},
};

struct Hardware {
    std::array<std::uint32_t, kHardwareEntries> colours{};
    std::uint32_t version = 1;
    Hardware() { Fill(); }
    void Fill() {
        colours.fill(0); // free slots start black
        for (const StaticEntry& s : kStatics)
            colours[static_cast<std::size_t>(s.slot)] = s.rgb;
    }
};

Hardware& Hw() {
    return ContextState<Hardware>();
}

} // namespace

const std::uint32_t* HardwareColours() {
    return Hw().colours.data();
}

void SetHardwareColour(int slot, BYTE r, BYTE g, BYTE b) {
    if (slot < 0 || slot >= kHardwareEntries || IsStaticSlot(slot)) return;
    std::uint32_t rgb =
        (static_cast<std::uint32_t>(r) << 16) | (static_cast<std::uint32_t>(g) << 8) | b;
    Hardware& hw = Hw();
    if (hw.colours[static_cast<std::size_t>(slot)] == rgb) return;
    hw.colours[static_cast<std::size_t>(slot)] = rgb;
    ++hw.version;
}

std::uint32_t HardwarePaletteVersion() {
    return Hw().version;
}

bool IsStaticSlot(int slot) {
    return (slot >= 0 && slot < kStaticLow) || (slot >= kStaticHigh && slot < kHardwareEntries);
}

std::uint8_t NearestStaticColour(COLORREF colour) {
    int r = GetRValue(colour), g = GetGValue(colour), b = GetBValue(colour);
    int best = kBlack;
    long bestDistance = -1;
    for (const StaticEntry& s : kStatics) {
        int dr = r - static_cast<int>((s.rgb >> 16) & 0xFF);
        int dg = g - static_cast<int>((s.rgb >> 8) & 0xFF);
        int db = b - static_cast<int>(s.rgb & 0xFF);
        long d =
            static_cast<long>(dr) * dr + static_cast<long>(dg) * dg + static_cast<long>(db) * db;
        if (bestDistance < 0 || d < bestDistance) {
            bestDistance = d;
            best = s.slot;
        }
    }
    return static_cast<std::uint8_t>(best);
}

} // namespace platform
