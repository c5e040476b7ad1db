// The platform finds the program's dialogs, strings and icons only in the
// table the program registered.
#include "platform/backend/headless/headless.h"
#include "platform/platform.h"
#include "resources/resource_table.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr const char* kBlackRow = "KKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKK";
// All 32 rows point at the one string, so the icon is a single solid colour.
const char* const kBlackSquare[ICON_SIZE] = {
    kBlackRow, kBlackRow, kBlackRow, kBlackRow, kBlackRow, kBlackRow, kBlackRow, kBlackRow,
    kBlackRow, kBlackRow, kBlackRow, kBlackRow, kBlackRow, kBlackRow, kBlackRow, kBlackRow,
    kBlackRow, kBlackRow, kBlackRow, kBlackRow, kBlackRow, kBlackRow, kBlackRow, kBlackRow,
    kBlackRow, kBlackRow, kBlackRow, kBlackRow, kBlackRow, kBlackRow, kBlackRow, kBlackRow};
// The empty string 8 loads the same way as an id that is not in the table: empty text and length
// 0.
constexpr StringResource kStrings[] = {{7, "seven"}, {8, ""}};
const IconResource kIcons[] = {{40, kBlackSquare}, {41, kBlackSquare}};
constexpr DialogItemTemplate kItems[] = {{1, "Button", "OK", 4, 4, 40, 14, BS_DEFPUSHBUTTON}};
constexpr DialogTemplate kDialogs[] = {
    {500, WS_POPUP | WS_CAPTION | DS_MODALFRAME, 0, 0, 60, 30, "T", "MS Sans Serif", 8, kItems, 1}};

// The table is registered once for the whole process, so each test swaps in this small one and
// TearDown puts the program's back; otherwise later tests would look up ids 500, 7 and 40 here.
class ResourceTableTest : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::UseHeadless(800, 600);
        // The counts are written by hand and must follow the array sizes.
        RegisterResources({kDialogs, 1, kStrings, 2, kIcons, 2});
    }
    void TearDown() override { RegisterResources(ProgramResources()); }
};

// The buffer starts with nine characters of text, so a lookup that returns 0 without writing a
// terminator fails the length check. Capacity must not exceed the 32 bytes of the buffer.
std::string Load(UINT id, INT16 capacity = 32) {
    char buffer[32] = "untouched";
    INT16 n = LoadString(1, id, buffer, capacity);
    EXPECT_EQ(n, static_cast<INT16>(std::string(buffer).size()));
    return buffer;
}

TEST_F(ResourceTableTest, LooksUpOnlyTheRegisteredTable) {
    EXPECT_NE(FindDialogTemplate(500), nullptr);
    EXPECT_EQ(FindDialogTemplate(2003), nullptr) << "the program's table is no longer registered";
    EXPECT_EQ(Load(7), "seven");
    EXPECT_EQ(Load(8), "");
    EXPECT_EQ(Load(1000), "");
    // Capacity 3 leaves room for two characters and the terminator, so the returned length must be
    // 2.
    EXPECT_EQ(Load(7, 3), "se") << "cut to the buffer, always terminated";
}

TEST_F(ResourceTableTest, ProgramIconsAreHandlesOfTheirOwnAndNotSystemIcons) {
    HICON first = LoadIcon(1, 40);
    HICON second = LoadIcon(1, 41);
    EXPECT_NE(first, 0);
    EXPECT_NE(second, 0);
    EXPECT_NE(first, second);
    EXPECT_EQ(LoadIcon(1, 42), 0);
    EXPECT_EQ(LoadIcon(0, 40), 0) << "the platform's own icons are not the program's";
    HICON hand = LoadIcon(0, IDI_HAND);
    EXPECT_NE(hand, 0);
    EXPECT_NE(hand, first);
    EXPECT_EQ(LoadIcon(1, IDI_HAND), 0);

    HDC dc = GetDC(0);
    EXPECT_EQ(DrawIcon(dc, 0, 0, first), TRUE);
    // With two icons registered, this expects their handles to lie below first + 2.
    EXPECT_EQ(DrawIcon(dc, 0, 0, static_cast<HICON>(first + 2)), FALSE)
        << "a handle past the table is no icon";
    ReleaseDC(0, dc);
}

} // namespace
