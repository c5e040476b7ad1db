// The settings store: reading the eight keys as the file gives them, writing
// plain decimal text, and the clamp that keeps a hand-edited file from
// crashing or hanging the saver.
#include "frame/frame_run.h"
#include "settings/saver_settings.h"
#include "temp_windir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

class SettingsTest : public ::testing::Test, protected test_support::TempWindir {
  protected:
    SettingsTest() : TempWindir("dud-settings") {}
    void SetUp() override { LoadFrameStrings(); }
    FrameRun run_{1};
    SaverSettingsRecord SaverSettings{};
    static std::vector<int> Fields(const SaverSettingsRecord& s) {
        return {s.Beziers, s.Symetry, s.TailLength,  s.PenWidth,
                s.Tweak,   s.Effect,  s.PWProtected, s.Shifted};
    }
};

TEST_F(SettingsTest, MissingFileOrSectionGivesTheDefaults) {
    ReadSaverSettings(&SaverSettings);
    EXPECT_EQ(Fields(SaverSettings), (std::vector<int>{1, 10, 100, 12, 15, 4, 0, 1}));
    writeIni("[ScreenSaver]\nPassword=X\n[Other]\nBeziers=9\n");
    SaverSettings = SaverSettingsRecord{};
    ReadSaverSettings(&SaverSettings);
    EXPECT_EQ(Fields(SaverSettings), (std::vector<int>{1, 10, 100, 12, 15, 4, 0, 1}));
}

TEST_F(SettingsTest, ReadingTakesValuesAsTheFileGivesThem) {
    writeIni("[screensaver.bez]\r\nBeziers=50\r\nsymetry=7\r\nTailLength=abc\r\n"
             "PenWidth=  0\r\nTweak=70000\r\nEffect=7\r\npwprotected=1\r\n");
    ReadSaverSettings(&SaverSettings);
    // Nothing is brought into range here; Shifted is absent and defaults.
    EXPECT_EQ(Fields(SaverSettings), (std::vector<int>{50, 7, 0, 0, 4464, 7, 1, 1}));
}

TEST_F(SettingsTest, WritingIsPlainUnsignedDecimal) {
    const struct {
        WORD value;
        const char* text;
    } cases[] = {{1000, "1000"}, {0, "0"}, {7, "7"}, {65535, "65535"}};
    for (auto c : cases) {
        WriteSettingValue("control.ini", "ScreenSaver.Bez", "Tweak", c.value);
        EXPECT_EQ(readIni(), std::string("[ScreenSaver.Bez]\nTweak=") + c.text + "\n");
    }
}

TEST_F(SettingsTest, SavingWritesAllEightInTheDialogsOrderAndReadsBack) {
    writeIni("; mine\n[ScreenSaver]\nPassword=ABC\n");
    SaverSettings = SaverSettingsRecord{20, 32, 1, 200, 1000, 3, 1, 0};
    SaveSaverSettings(&SaverSettings);
    EXPECT_EQ(readIni(), "; mine\n[ScreenSaver]\nPassword=ABC\n[ScreenSaver.Bez]\nBeziers=20\n"
                         "Symetry=32\nTailLength=1\nPenWidth=200\nEffect=3\nTweak=1000\n"
                         "PWProtected=1\nShifted=0\n");
    SaverSettings = SaverSettingsRecord{};
    ReadSaverSettings(&SaverSettings);
    EXPECT_EQ(Fields(SaverSettings), (std::vector<int>{20, 32, 1, 200, 1000, 3, 1, 0}));
}

TEST_F(SettingsTest, ClampBringsEveryValueIntoTheDialogsRange) {
    const struct {
        SaverSettingsRecord in;
        SaverSettingsRecord out;
    } cases[] = {
        // in range: unchanged, at both ends
        {{1, 1, 1, 0, 1, 0, 0, 0}, {1, 1, 1, 0, 1, 0, 0, 0}},
        {{20, 32, 100, 200, 1000, 4, 1, 1}, {20, 32, 100, 200, 1000, 4, 1, 1}},
        // too small: Symetry 0 would divide by zero, Beziers 0 leaves no curve
        {{0, 0, 0, 0, 0, 0, 0, 0}, {1, 1, 1, 0, 1, 0, 0, 0}},
        // too large: Beziers above 103 would overflow the point arrays
        {{50, 33, 101, 201, 1001, 7, 2, 9}, {20, 32, 100, 200, 1000, 4, 1, 1}},
        // values the file held above 32767 are large, not negative
        {{-1, -1, -1, -1, -1, -1, -1, -1}, {20, 32, 100, 200, 1000, 4, 1, 1}},
    };
    for (const auto& c : cases) {
        SaverSettingsRecord s = c.in;
        ClampSaverSettings(&s);
        EXPECT_EQ(Fields(s), Fields(c.out));
    }
    ClampSaverSettings(nullptr);
}

TEST_F(SettingsTest, HandEditedFileReachesTheSaverClamped) {
    writeIni("[ScreenSaver.Bez]\nBeziers=50\nSymetry=0\nTailLength=-5\nPenWidth=99999\n"
             "Tweak=0\nEffect=12\nPWProtected=3\nShifted=65535\n");
    ReadSaverSettings(&SaverSettings);
    EXPECT_EQ(SaverSettings.Beziers, 50); // what the setup dialog sees
    SaverSettingsRecord forSaver = SaverSettings;
    ClampSaverSettings(&forSaver);
    EXPECT_EQ(Fields(forSaver), (std::vector<int>{20, 1, 1, 200, 1, 4, 1, 1}));
}

} // namespace
