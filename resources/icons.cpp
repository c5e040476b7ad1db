// Icon handles, their pixel maps and drawing.
#include "resources/icons.h"

#include "platform/controls/paint.h"

#include <iterator>

using namespace platform;

namespace {

// Pixel maps, 32 rows of 32 characters; "." is transparent. The keys are
// static colours, so icons look the same whatever palette is realized.
constexpr const char* kHand[kIconSize] = {
    "................................", "............KKKKKKK.............",
    ".........KKKKRRRRRKKKK..........", ".......KKKRRRRRRRRRRRKKK........",
    "......KKRRRRRRRRRRRRRRRKK.......", ".....KKRRRRRRRRRRRRRRRRRKK......",
    "....KKRRRRRRRRRRRRRRRRRRRKK.....", "...KKRRRRRRRRRRRRRRRRRRRRRKK....",
    "...KRRRRRRRRRRRRRRRRRRRRRRRKg...", "..KKRRRRWWWRRRRRRRRRWWWRRRRKKg..",
    "..KRRRRRRWWWRRRRRRRWWWRRRRRRKg..", "..KRRRRRRRWWWRRRRRWWWRRRRRRRKgg.",
    ".KKRRRRRRRRWWWRRRWWWRRRRRRRRKKg.", ".KRRRRRRRRRRWWWRWWWRRRRRRRRRRKg.",
    ".KRRRRRRRRRRRWWWWWRRRRRRRRRRRKgg", ".KRRRRRRRRRRRRWWWRRRRRRRRRRRRKgg",
    ".KRRRRRRRRRRRWWWWWRRRRRRRRRRRKgg", ".KRRRRRRRRRRWWWRWWWRRRRRRRRRRKgg",
    ".KKRRRRRRRRWWWRRRWWWRRRRRRRRKKgg", "..KRRRRRRRWWWRRRRRWWWRRRRRRRKggg",
    "..KRRRRRRWWWRRRRRRRWWWRRRRRRKggg", "..KKRRRRWWWRRRRRRRRRWWWRRRRKKgg.",
    "...KRRRRRRRRRRRRRRRRRRRRRRRKggg.", "...KKRRRRRRRRRRRRRRRRRRRRRKKggg.",
    "....KKRRRRRRRRRRRRRRRRRRRKKggg..", ".....KKRRRRRRRRRRRRRRRRRKKgggg..",
    "......KKRRRRRRRRRRRRRRRKKgggg...", ".......KKKRRRRRRRRRRRKKKgggg....",
    "........gKKKKRRRRRKKKKggggg.....", ".........gggKKKKKKKggggggg......",
    "...........ggggggggggggg........", "..............ggggggg...........",
};
constexpr const char* kExclamation[kIconSize] = {
    "................................", "................................",
    "...............K................", "...............K.g..............",
    "..............KYKg..............", "..............KYKgg.............",
    ".............KYYYKg.............", ".............KYYYKgg............",
    "............KYYYYYKg............", "............KYYKKYKgg...........",
    "...........KYYKKKKYKg...........", "...........KYYKKKKYKgg..........",
    "..........KYYYKKKKYYKg..........", "..........KYYYKKKKYYKgg.........",
    ".........KYYYYKKKKYYYKg.........", "........KKYYYYKKKKYYYKKg........",
    "........KYYYYYKKKKYYYYKgg.......", ".......KKYYYYYKKKKYYYYKKg.......",
    ".......KYYYYYYKKKKYYYYYKgg......", "......KKYYYYYYKKKKYYYYYKKg......",
    "......KYYYYYYYKKKKYYYYYYKgg.....", ".....KKYYYYYYYYYYYYYYYYYKKg.....",
    ".....KYYYYYYYYYYYYYYYYYYYKgg....", "....KKYYYYYYYYKKKKYYYYYYYKKg....",
    "....KYYYYYYYYYKKKKYYYYYYYYKgg...", "...KKYYYYYYYYYKKKKYYYYYYYYKKg...",
    "...KYYYYYYYYYYKKKKYYYYYYYYYKgg..", "..KYYYYYYYYYYYYYYYYYYYYYYYYYKg..",
    "..KKKKKKKKKKKKKKKKKKKKKKKKKKKgg.", "....ggggggggggggggggggggggggggg.",
    "................................", "................................",
};
constexpr const char* kAsterisk[kIconSize] = {
    "................................", "............KKKKKKK.............",
    ".........KKKKWWWWWKKKK..........", ".......KKKWWWWWWWWWWWKKK........",
    "......KKWWWWWWWWWWWWWWWKK.......", ".....KKWWWWWWWWWWWWWWWWWKK......",
    "....KKWWWWWWWWWWWWWWWWWWWKK.....", "...KKWWWWWWWWWBBBBWWWWWWWWKK....",
    "...KWWWWWWWWWWBBBBWWWWWWWWWKg...", "..KKWWWWWWWWWWBBBBWWWWWWWWWKKg..",
    "..KWWWWWWWWWWWBBBBWWWWWWWWWWKg..", "..KWWWWWWWWWWWWWWWWWWWWWWWWWKgg.",
    ".KKWWWWWWWWWWWWWWWWWWWWWWWWWKKg.", ".KWWWWWWWWWWBBBBBBWWWWWWWWWWWKg.",
    ".KWWWWWWWWWWBBBBBBWWWWWWWWWWWKgg", ".KWWWWWWWWWWWWBBBBWWWWWWWWWWWKgg",
    ".KWWWWWWWWWWWWBBBBWWWWWWWWWWWKgg", ".KWWWWWWWWWWWWBBBBWWWWWWWWWWWKgg",
    ".KKWWWWWWWWWWWBBBBWWWWWWWWWWKKgg", "..KWWWWWWWWWWWBBBBWWWWWWWWWWKggg",
    "..KWWWWWWWWWWWBBBBWWWWWWWWWWKggg", "..KKWWWWWWWWWWBBBBWWWWWWWWWKKgg.",
    "...KWWWWWWWWBBBBBBBBWWWWWWWKggg.", "...KKWWWWWWWBBBBBBBBWWWWWWKKggg.",
    "....KKWWWWWWWWWWWWWWWWWWWKKggg..", ".....KKWWWWWWWWWWWWWWWWWKKgggg..",
    "......KKWWWWWWWWWWWWWWWKKgggg...", ".......KKKWWWWWWWWWWWKKKgggg....",
    "........gKKKKWWWWWKKKKggggg.....", ".........gggKKKKKKKggggggg......",
    "...........ggggggggggggg........", "..............ggggggg...........",
};
constexpr const char* kQuestion[kIconSize] = {
    "................................", "............KKKKKKK.............",
    ".........KKKKWWWWWKKKK..........", ".......KKKWWWWWWWWWWWKKK........",
    "......KKWWWWWWWWWWWWWWWKK.......", ".....KKWWWWWWWWWWWWWWWWWKK......",
    "....KKWWWWWWWBBBBBBWWWWWWKK.....", "...KKWWWWWWWBBBBBBBBWWWWWWKK....",
    "...KWWWWWWWBBBBBBBBBBWWWWWWKg...", "..KKWWWWWWBBBBWWWWBBBBWWWWWKKg..",
    "..KWWWWWWWBBBWWWWWWBBBWWWWWWKg..", "..KWWWWWWWBBBWWWWWWBBBWWWWWWKgg.",
    ".KKWWWWWWWWWWWWWWWWBBBWWWWWWKKg.", ".KWWWWWWWWWWWWWWWWWBBBWWWWWWWKg.",
    ".KWWWWWWWWWWWWWWWWBBBBWWWWWWWKgg", ".KWWWWWWWWWWWWWWBBBBBWWWWWWWWKgg",
    ".KWWWWWWWWWWWWBBBBBBWWWWWWWWWKgg", ".KWWWWWWWWWWWWBBBBBWWWWWWWWWWKgg",
    ".KKWWWWWWWWWWWBBBBWWWWWWWWWWKKgg", "..KWWWWWWWWWWWBBBBWWWWWWWWWWKggg",
    "..KWWWWWWWWWWWWWWWWWWWWWWWWWKggg", "..KKWWWWWWWWWWWWWWWWWWWWWWWKKgg.",
    "...KWWWWWWWWWWBBBBWWWWWWWWWKggg.", "...KKWWWWWWWWWBBBBWWWWWWWWKKggg.",
    "....KKWWWWWWWWBBBBWWWWWWWKKggg..", ".....KKWWWWWWWBBBBWWWWWWKKgggg..",
    "......KKWWWWWWWWWWWWWWWKKgggg...", ".......KKKWWWWWWWWWWWKKKgggg....",
    "........gKKKKWWWWWKKKKggggg.....", ".........gggKKKKKKKggggggg......",
    "...........ggggggggggggg........", "..............ggggggg...........",
};
constexpr const char* kApplication[kIconSize] = {
    "................................", "................................",
    "................................", "................................",
    "..KKKKKKKKKKKKKKKKKKKKKKKKKKKK..", "..KbbbbbbbbbbbbbbbbbbbbbbbbbbK..",
    "..KbbbbbbbbbbbbbbbbbbbbbbbbbbK..", "..KbbbbbbbbbbbbbbbbbbbbbbbbbbK..",
    "..KbbbbbbbbbbbbbbbbbbbbbbbbbbK..", "..KKKKKKKKKKKKKKKKKKKKKKKKKKKK..",
    "..KWWWWWWWWWWWWWWWWWWWWWWWWWWK..", "..KWWWWWWWWWWWWWWWWWWWWWWWWWWK..",
    "..KWWWWWWWWWWWWWWWWWWWWWWWWWWK..", "..KWWWWWWWWWWWWWWWWWWWWWWWWWWK..",
    "..KWWWWWWWWWWWWWWWWWWWWWWWWWWK..", "..KWWWWWWWWWWWWWWWWWWWWWWWWWWK..",
    "..KWWWWWWWWWWWWWWWWWWWWWWWWWWK..", "..KWWWWWWWWWWWWWWWWWWWWWWWWWWK..",
    "..KWWWWWWWWWWWWWWWWWWWWWWWWWWK..", "..KWWWWWWWWWWWWWWWWWWWWWWWWWWK..",
    "..KWWWWWWWWWWWWWWWWWWWWWWWWWWK..", "..KWWWWWWWWWWWWWWWWWWWWWWWWWWK..",
    "..KWWWWWWWWWWWWWWWWWWWWWWWWWWK..", "..KWWWWWWWWWWWWWWWWWWWWWWWWWWK..",
    "..KWWWWWWWWWWWWWWWWWWWWWWWWWWK..", "..KWWWWWWWWWWWWWWWWWWWWWWWWWWK..",
    "..KWWWWWWWWWWWWWWWWWWWWWWWWWWK..", "..KKKKKKKKKKKKKKKKKKKKKKKKKKKK..",
    "................................", "................................",
    "................................", "................................",
};
constexpr const char* kProgram[kIconSize] = {
    "KKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKK", "KkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkK",
    "KkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkK", "KkkkkkkkkkkkkkkkkkkkkkkkkCkkkkkK",
    "KkkkkkkkkkkkkkkkkkkkkkkkkCkkkkkK", "KkkkMMMMMMMMMMkkkkkkkkkkkCkkkkkK",
    "KkkkMkkkkkkkkMkkkkkkkkkkkCkkkkkK", "KkkkkkkkkkkkkMkkkkkkkkkkkCkkkkkK",
    "KkkkkkkkkkkkkMkkkkkkkkkkkCkkkkkK", "KkkkkkkkkkkkMMkkkkkkkkkkkCkkkkkK",
    "KkkkkkkkkkkkMkkkkkkkkkkkkCkkkkkK", "KkkkkkkkkkkMMkkCCCCCkkkkkCkkkkkK",
    "KkkkkkkkkkkMkkkCkkkCCCkkkCkkkkkK", "KkkkkkkkkkkMkkkCkkkkkCCCCCkkkkkK",
    "KkkkkkkkkkkMkkkCkkkkkkkkkkkkkkkK", "KkkkkkkkkkkMMMMGYYYYkkkkkkkkkkkK",
    "KkkkkkkkkkkkkkkGkkkYkkkkkkkkkkkK", "KkkkkGGGGGkkkkkGkkkYkkkkkkkkkkkK",
    "KkkkkGkkkGGGkkkGkkkYkkkkkkkkkkkK", "KkkkkGkkkkkGGGGGkkYYkkkkkkkkkkkK",
    "KkkkkGkkkkkkkkkkkkYkkkkkkkkkkkkK", "KkkkkGkkkkkkkkkkkYYkkkkkkkkkkkkK",
    "KkkkkGkkkkkkkkkkkYkkkkkkkkkkkkkK", "KkkkkGkkkkkkkkkkkYkkkkkkkkkkkkkK",
    "KkkkkGkkkkkkkkkkkYkkkkkkkkkkkkkK", "KkkkkGkkkkkkkkkkkYYYYYYYYYYYkkkK",
    "KkkkkGkkkkkkkkkkkkkkkkkkkkkkkkkK", "KkkkkkGkkkkkkkkkkkkkkkkkkkkkkkkK",
    "KkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkK", "KkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkK",
    "KkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkK", "KKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKK",
};

constexpr char kKeys[] = "KWRYBbgGkMC";
constexpr std::uint8_t kColours[] = {kBlack,    kWhite,     kRed,   kYellow,  kBlue, kDarkBlue,
                                     kDarkGray, kLightGray, kBlack, kMagenta, kCyan};

struct IconEntry {
    UINT id;
    const char* const* rows;
};

// Handles sit in a range of their own so that no other kind of handle is
// taken for an icon.
constexpr HICON kFirstIcon = 0x7E00;
constexpr IconEntry kSystemIcons[] = {
    {IDI_APPLICATION, kApplication}, {IDI_HAND, kHand},         {IDI_QUESTION, kQuestion},
    {IDI_EXCLAMATION, kExclamation}, {IDI_ASTERISK, kAsterisk},
};
constexpr HICON kProgramHandle = kFirstIcon + 8;

const char* const* RowsOf(HICON icon) {
    if (icon == kProgramHandle) return kProgram;
    int i = icon - kFirstIcon;
    if (icon >= kFirstIcon && i < static_cast<int>(std::size(kSystemIcons)))
        return kSystemIcons[i].rows;
    return nullptr;
}

} // namespace

namespace platform {

bool IsIconHandle(HICON icon) {
    return RowsOf(icon) != nullptr;
}

void DrawIconOnCanvas(Canvas& canvas, int x, int y, HICON icon) {
    if (const char* const* rows = RowsOf(icon))
        canvas.pixmap(x, y, rows, kIconSize, kKeys, kColours);
}

} // namespace platform

HICON LoadIcon(HINSTANCE instance, UINT id) {
    if (instance == 0) {
        for (std::size_t i = 0; i < std::size(kSystemIcons); ++i)
            if (kSystemIcons[i].id == id) return static_cast<HICON>(kFirstIcon + i);
        return 0;
    }
    return id == kProgramIcon ? kProgramHandle : 0;
}

BOOL DrawIcon(HDC hdc, INT16 x, INT16 y, HICON icon) {
    if (!IsIconHandle(icon)) return FALSE;
    Canvas canvas(hdc);
    if (!canvas.valid()) return FindDeviceContext(hdc) ? TRUE : FALSE;
    DrawIconOnCanvas(canvas, x, y, icon);
    return TRUE;
}
