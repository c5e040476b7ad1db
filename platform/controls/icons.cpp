// Icon handles: the platform's message icons and the program's registered
// icons, drawn from their pixel maps in the static colours.
#include "platform/controls/icons.h"

#include "platform/controls/painter.h"
#include "platform/core/resource_table.h"

#include <iterator>

namespace platform {
namespace {

// Pixel maps of the message icons. The keys are static colours, so icons
// look the same whatever palette is realized.
constexpr const char* kHand[ICON_SIZE] = {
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
// A yellow triangle with a black mark; the g cells right of and below the outline form its shadow.
// ICON_SIZE fixes the number of rows, so a string left out would not fail to compile but leave a
// null pointer at the end.
constexpr const char* kExclamation[ICON_SIZE] = {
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
// A white disc with a blue letter i, in the outline and shadow that kHand has.
constexpr const char* kAsterisk[ICON_SIZE] = {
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
// The same white disc with a blue question mark.
constexpr const char* kQuestion[ICON_SIZE] = {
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
// A plain window: a dark blue title bar over a white area, framed in black. It has no shadow, and
// four rows above and below stay empty.
constexpr const char* kApplication[ICON_SIZE] = {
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
// Runs parallel to kColours: the character at position n is drawn in colour n, so 'g' at 6 is
// kDarkGray. Case matters, as B is kBlue and b kDarkBlue. Add a key and its colour at the same
// position in both. The '.' of the maps has no key here.
constexpr char kKeys[] = "KWRYBbgGkMC";
constexpr std::uint8_t kColours[] = {kBlack,    kWhite,     kRed,   kYellow,  kBlue, kDarkBlue,
                                     kDarkGray, kLightGray, kBlack, kMagenta, kCyan};

// Handles sit in a range of their own so that no other kind of handle is
// taken for an icon: the message icons first, then the program's.
constexpr HICON kFirstIcon = 0x7E00;
// An entry's position makes its handle: IDI_APPLICATION is 0x7E00 and IDI_ASTERISK 0x7E04.
// LoadIcon and RowsOf both count on this order, so moving an entry changes the handles.
constexpr IconResource kSystemIcons[] = {
    {IDI_APPLICATION, kApplication}, {IDI_HAND, kHand},         {IDI_QUESTION, kQuestion},
    {IDI_EXCLAMATION, kExclamation}, {IDI_ASTERISK, kAsterisk},
};
// Eight handles are set aside for the message icons, of which five are in use. A table of more
// than eight would run into the program's handles, which RowsOf tests for first.
constexpr HICON kFirstProgramIcon = kFirstIcon + 8;
// Inclusive, which leaves 0x7E08 to 0x7EFF, or 248 handles, for the program's icons.
constexpr HICON kLastIcon = 0x7EFF;

// Turns a handle back into its pixel rows, or null if no icon stands behind it. A handle is only
// an index and owns nothing, so there is nothing to free.
const char* const* RowsOf(HICON icon) {
    if (icon < kFirstIcon || icon > kLastIcon) return nullptr;
    if (icon >= kFirstProgramIcon) {
        // Looked up in the table registered at the time of the call: 0x7E0A means its entry 2,
        // whatever icon that holds now.
        const ResourceTable& table = RegisteredResources();
        std::size_t i = icon - kFirstProgramIcon;
        // A handle within the range may still lie past the end of the table, so the index is
        // checked before use.
        return i < table.iconCount ? table.icons[i].rows : nullptr;
    }
    std::size_t i = icon - kFirstIcon;
    // Covers the unused handles 0x7E05 to 0x7E07, which give null.
    return i < std::size(kSystemIcons) ? kSystemIcons[i].rows : nullptr;
}

} // namespace

// Being in the range is not enough: a handle counts only if RowsOf finds rows for it, so the
// answer can change with the registered table.
bool IsIconHandle(HICON icon) {
    return RowsOf(icon) != nullptr;
}

void PaintIcon(Painter& painter, int x, int y, HICON icon) {
    // A handle without rows draws nothing, so callers need not check it first.
    if (const char* const* rows = RowsOf(icon))
        painter.pixmap(x, y, rows, ICON_SIZE, kKeys, kColours);
}

} // namespace platform

using namespace platform;

// Instance 0 asks for the message icons, any other value for the program's own; the instance is
// not used beyond that. Ids are searched from the front, so the first of two equal ids wins. The
// handle returned is the start of the range plus the position found, which RowsOf undoes when
// drawing.
HICON LoadIcon(HINSTANCE instance, UINT id) {
    if (instance == 0) {
        for (std::size_t i = 0; i < std::size(kSystemIcons); ++i)
            if (kSystemIcons[i].id == id) return static_cast<HICON>(kFirstIcon + i);
        return 0;
    }
    const ResourceTable& table = RegisteredResources();
    // The second condition ends the search at index 247, whose handle is kLastIcon. An icon
    // further on could not be told apart from a handle outside the range, so it is not found.
    for (std::size_t i = 0; i < table.iconCount && kFirstProgramIcon + i <= kLastIcon; ++i)
        if (table.icons[i].id == id) return static_cast<HICON>(kFirstProgramIcon + i);
    // Zero lies outside the icon range, so passing a failed result on to DrawIcon just gives
    // FALSE.
    return 0;
}

BOOL DrawIcon(HDC hdc, INT16 x, INT16 y, HICON icon) {
    // Checked before a painter is made, so a bad handle fails whatever the device context is.
    if (!IsIconHandle(icon)) return FALSE;
    Painter painter(hdc);
    // No painter can be had for this context. If the context itself exists, the call still counts
    // as done though nothing is drawn; an unknown one gives FALSE.
    if (!painter.valid()) return FindDeviceContext(hdc) ? TRUE : FALSE;
    PaintIcon(painter, x, y, icon);
    return TRUE;
}
