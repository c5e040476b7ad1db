/*
 * Tests the setup dialog from stored settings to controls and back: what it shows on opening, how
 * scroll messages, clicks and keys change it, and what OK, Enter, Cancel and Escape leave in the
 * file. The steps given to runDialog run one at a time, whenever the dialog is idle, so the effect
 * of a key or click is read in the step after the one that sent it. The last step has to end the
 * dialog. Checks run after that, on values copied out of the steps and on the file, which stored
 * reads key by key and sectionLines reads as raw text. The table of video mode texts at the end
 * needs no dialog.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "frame/frame_strings.h"
#include "platform/backend/headless/headless.h"
#include "platform/platform.h"
#include "platform/profile/profile.h"
#include "settings/setup_dialog.h"
#include "setup_dialog_fixture.h"

namespace {

using namespace setup_dialog_test;

// Sends what a scroll bar control would send its parent: the code in wParam, the thumb position in
// the low word of lParam and the bar's handle in the high word. The bar does not move by itself;
// the dialog has to answer the message.
void Scroll(HWND dialog, INT16 bar, WPARAM code, INT16 thumb = 0) {
    SendMessage(dialog, WM_HSCROLL, code,
                MAKELPARAM(static_cast<WORD>(thumb), GetDlgItem(dialog, bar)));
}

int BarPos(HWND dialog, INT16 bar) {
    return GetScrollPos(GetDlgItem(dialog, bar), SB_CTL);
}

std::string ItemText(HWND dialog, INT16 id) {
    // Large enough for the video mode notice as well as for the number boxes; a longer text would
    // be cut.
    char text[512] = {};
    GetDlgItemText(dialog, id, text, sizeof text);
    return text;
}

// In the dialog's order: Beziers, Symetry, TailLength, PenWidth, Tweak.
Strings BoxTexts(HWND dialog) {
    Strings boxes;
    for (const SettingSpec& c : NumericSettings())
        boxes.push_back(ItemText(dialog, c.box));
    return boxes;
}

// The place in the result is the effect code: Effect=2 gives {0, 0, 1, 0, 0}. A code without a
// button, such as 7, gives five zeros.
std::vector<UINT> EffectChecks(HWND dialog) {
    std::vector<UINT> checks;
    for (INT16 id : EFFECT_BUTTONS)
        checks.push_back(IsDlgButtonChecked(dialog, id));
    return checks;
}

class SetupDialogTest : public SetupDialogFixture {
  protected:
    SetupDialogTest() : SetupDialogFixture("dud-setup") {}
    std::string stored(const char* section, const char* key) const {
        char text[256];
        // The default "(none)" tells an absent key from one with an empty value, which the
        // password test depends on.
        GetPrivateProfileString(section, key, "(none)", text, sizeof text, iniPath().c_str());
        return text;
    }
    // The lines of one section, line ends dropped.
    Strings sectionLines(const std::string& section) const {
        Strings lines;
        // Reads the text itself rather than going through the profile calls, so that the order of
        // the lines can be checked too.
        std::istringstream in(readIni());
        std::string line;
        bool inside = false;
        while (std::getline(in, line)) {
            // getline stops at \n only, so a file with \r\n line ends leaves a \r on each line.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (!line.empty() && line[0] == '[') {
                // A header of another section ends the collecting. The comparison is exact, case
                // included.
                inside = line == "[" + section + "]";
                continue;
            }
            if (inside && !line.empty()) lines.push_back(line);
        }
        return lines;
    }
};

TEST_F(SetupDialogTest, EnterOnAFreshFileWritesTheEightDefaultsInOrder) {
    HWND focus = 0, ok = 0;
    INT16 result = runDialog({[&](HWND d) {
        // Read before the key is sent: Enter is expected to press OK because OK has the focus when
        // the dialog opens.
        focus = GetFocus();
        ok = GetDlgItem(d, IDOK);
        backend_->key(VK_RETURN);
    }});
    EXPECT_EQ(ok, focus);
    EXPECT_EQ(TRUE, result);
    // The order is that of writing, with Effect before Tweak, although the bars show Tweak
    // directly after PenWidth.
    EXPECT_EQ((Strings{"Beziers=1", "Symetry=10", "TailLength=100", "PenWidth=12", "Effect=4",
                       "Tweak=15", "PWProtected=0", "Shifted=1"}),
              sectionLines("ScreenSaver.Bez"));
}

// OK stores all eight settings with one replace of the file, so that the
// file never holds some old settings and some new.
TEST_F(SetupDialogTest, OkReplacesTheFileOnce) {
    writeIni("[ScreenSaver.Bez]\r\nBeziers=7\r\nShifted=0\r\nSAVED_0=a ..... [1,1,1,1,1,1,1]\r\n");
    // Static, so that the hook lambda can count without capturing. The separate reset makes the
    // count right when the test is repeated in one process.
    static int replaces;
    replaces = 0;
    platform::SetProfileStageHook([](platform::ProfileStage stage) {
        if (stage == platform::ProfileStage::Renamed) ++replaces;
    });
    INT16 result = runDialog({[&](HWND d) { Command(d, IDOK); }});
    // Taken out again so that file writes in later tests do not reach this counter.
    platform::SetProfileStageHook(nullptr);
    EXPECT_EQ(TRUE, result);
    EXPECT_EQ(replaces, 1);
    // Keys already in the file keep their places, and the six absent ones follow after the last
    // line of the section in writing order. The saved selection between them is left as it was.
    EXPECT_EQ((Strings{"Beziers=7", "Shifted=0", "SAVED_0=a ..... [1,1,1,1,1,1,1]", "Symetry=10",
                       "TailLength=100", "PenWidth=12", "Effect=4", "Tweak=15", "PWProtected=0"}),
              sectionLines("ScreenSaver.Bez"));
}

// Escape acts as Cancel: the result is FALSE, and a file that did not exist is not created.
TEST_F(SetupDialogTest, EscapeWritesNothing) {
    INT16 result = runDialog({[&](HWND) { backend_->key(VK_ESCAPE); }});
    EXPECT_EQ(FALSE, result);
    EXPECT_FALSE(iniExists());
}

TEST_F(SetupDialogTest, StoredValuesAreShownAndSavedInRange) {
    // The section text goes into the file; the next fields are what the controls must show, and
    // saved is what OK must write without further input.
    struct Case {
        const char* section;
        std::vector<int> bars;
        Strings boxes;
        std::vector<UINT> effects;
        UINT shifted, protectedBox;
        BOOL setPasswordEnabled;
        Strings saved;
    };
    // In the first case Beziers=50 puts the bar at its end, 20, while the box still shows 50; OK
    // saves the bar's 20. Effect=7 checks no button and is saved as 4, the code used when none is
    // checked.
    const Case cases[] = {
        {"Beziers=50\nEffect=7\n",
         {20, 10, 100, 12, 15},
         {"50", "10", "100", "12", "15"},
         {0, 0, 0, 0, 0},
         1,
         0,
         FALSE,
         {"Beziers=20", "Symetry=10", "TailLength=100", "PenWidth=12", "Effect=4", "Tweak=15",
          "PWProtected=0", "Shifted=1"}},
        {"Symetry=32\nTailLength=1\nPenWidth=0\nTweak=1000\nEffect=2\nShifted=0\nPWProtected=1\n",
         {1, 32, 1, 0, 1000},
         {"1", "32", "1", "0", "1000"},
         {0, 0, 1, 0, 0},
         0,
         1,
         TRUE,
         {"Beziers=1", "Symetry=32", "TailLength=1", "PenWidth=0", "Effect=2", "Tweak=1000",
          "PWProtected=1", "Shifted=0"}},
        // Read as 16-bit numbers: 65535 is -1 to the bar, which stands at its minimum.
        {"Tweak=65535\nPenWidth=300\nEffect=0\n",
         {1, 10, 100, 200, 1},
         {"1", "10", "100", "300", "65535"},
         {1, 0, 0, 0, 0},
         1,
         0,
         FALSE,
         {"Beziers=1", "Symetry=10", "TailLength=100", "PenWidth=200", "Effect=0", "Tweak=1",
          "PWProtected=0", "Shifted=1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.section);
        writeIni(std::string("[ScreenSaver.Bez]\n") + c.section);
        // Declared inside the loop because the step appends to bars; kept across cases, it would
        // still hold the earlier positions.
        std::vector<int> bars;
        Strings boxes;
        std::vector<UINT> effects;
        // The two check boxes here report 0 or 1, so a 9 left over means that the step never read
        // them.
        UINT shifted = 9, protectedBox = 9;
        BOOL enabled = 9;
        runDialog({[&](HWND d) {
            for (const SettingSpec& n : NumericSettings())
                bars.push_back(BarPos(d, n.bar));
            boxes = BoxTexts(d);
            effects = EffectChecks(d);
            shifted = IsDlgButtonChecked(d, IDC_SHIFTED);
            protectedBox = IsDlgButtonChecked(d, IDC_PROTECTED);
            enabled = IsWindowEnabled(GetDlgItem(d, IDC_SET_PASSWORD));
            // Must come last in the step, after the controls have been read, since it ends the
            // dialog.
            Command(d, IDOK);
        }});
        EXPECT_EQ(c.bars, bars);
        EXPECT_EQ(c.boxes, boxes);
        EXPECT_EQ(c.effects, effects);
        EXPECT_EQ(c.shifted, shifted);
        EXPECT_EQ(c.protectedBox, protectedBox);
        // Compared as truth values, because IsWindowEnabled promises non-zero and not exactly
        // TRUE.
        EXPECT_EQ(c.setPasswordEnabled != 0, enabled != 0);
        for (const std::string& line : c.saved) {
            // Splits "Beziers=20" at the equals sign and looks the key up, so a failure shows the
            // whole expected line beside the stored one.
            std::string key = line.substr(0, line.find('='));
            EXPECT_EQ(line, key + "=" + stored("ScreenSaver.Bez", key.c_str()));
        }
    }
}

TEST_F(SetupDialogTest, BoxesFollowTheBarsAfterAnyScrollMessage) {
    writeIni("[ScreenSaver.Bez]\nBeziers=50\n");
    Strings before, afterEnd, afterTrack;
    runDialog({[&](HWND d) {
        before = BoxTexts(d);
        // The message names the symmetry bar, yet it is the Beziers box that changes, from 50 to
        // 20: the boxes of the other bars are refreshed from their positions too. No bar moves.
        Scroll(d, IDC_SYMMETRY_BAR, SB_ENDSCROLL);
        afterEnd = BoxTexts(d);
        // A dragged thumb leaves bar and box alone until it is let go.
        Scroll(d, IDC_TRAIL_BAR, SB_THUMBTRACK, 40);
        // The drag to 40 shows in neither place; the trail box still reads 100.
        afterTrack = BoxTexts(d);
        Command(d, IDCANCEL);
    }});
    EXPECT_EQ((Strings{"50", "10", "100", "12", "15"}), before);
    EXPECT_EQ((Strings{"20", "10", "100", "12", "15"}), afterEnd);
    EXPECT_EQ((Strings{"20", "10", "100", "12", "15"}), afterTrack);
}

TEST_F(SetupDialogTest, ScrollCodesMoveTheBarsAndStopAtTheEnds) {
    struct Case {
        INT16 bar;
        int start;
        WPARAM code;
        INT16 thumb;
        int expected;
    };
    // A page moves a bar by one, just like a line: 50 becomes 51 or 49. A thumb dropped at 500
    // stops at the trail bar's maximum, 100. The thumb value counts only with SB_THUMBPOSITION, so
    // SB_ENDSCROLL and the unknown code 99 leave the bar at 50 in spite of the 80.
    const Case cases[] = {
        {IDC_DURATION_BAR, 1000, SB_LINEDOWN, 0, 1000},
        {IDC_DURATION_BAR, 1000, SB_PAGEDOWN, 0, 1000},
        {IDC_PEN_WIDTH_BAR, 0, SB_LINEUP, 0, 0},
        {IDC_PEN_WIDTH_BAR, 0, SB_PAGEUP, 0, 0},
        {IDC_TRAIL_BAR, 50, SB_PAGEDOWN, 0, 51},
        {IDC_TRAIL_BAR, 50, SB_PAGEUP, 0, 49},
        {IDC_SYMMETRY_BAR, 5, SB_LINEDOWN, 0, 6},
        {IDC_SYMMETRY_BAR, 5, SB_LINEUP, 0, 4},
        {IDC_BEZIERS_BAR, 5, SB_TOP, 0, 1},
        {IDC_BEZIERS_BAR, 5, SB_BOTTOM, 0, 20},
        {IDC_PEN_WIDTH_BAR, 5, SB_TOP, 0, 0},
        {IDC_DURATION_BAR, 5, SB_BOTTOM, 0, 1000},
        {IDC_TRAIL_BAR, 50, SB_THUMBPOSITION, 80, 80},
        {IDC_TRAIL_BAR, 50, SB_THUMBPOSITION, 500, 100},
        {IDC_TRAIL_BAR, 50, SB_THUMBTRACK, 80, 50},
        {IDC_TRAIL_BAR, 50, SB_ENDSCROLL, 80, 50},
        {IDC_TRAIL_BAR, 50, 99, 80, 50},
    };
    std::vector<int> positions;
    std::vector<std::string> boxes;
    runDialog({[&](HWND d) {
        for (const Case& c : cases) {
            // Each case sets its own start, so none depends on where the one before left the bar.
            SetScrollPos(GetDlgItem(d, c.bar), SB_CTL, static_cast<INT16>(c.start), TRUE);
            Scroll(d, c.bar, c.code, c.thumb);
            positions.push_back(BarPos(d, c.bar));
            // The settings table pairs each bar with its box. Every bar used in the cases is in
            // it, which keeps boxes in step with positions.
            for (const SettingSpec& n : NumericSettings())
                if (n.bar == c.bar) boxes.push_back(ItemText(d, n.box));
        }
        Command(d, IDCANCEL);
    }});
    // An ASSERT, because the loop below indexes positions; it would be short if the step had not
    // run to its end.
    ASSERT_EQ(std::size(cases), positions.size());
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(testing::Message() << "bar " << cases[i].bar << " code " << cases[i].code);
        EXPECT_EQ(cases[i].expected, positions[i]);
        EXPECT_EQ(std::to_string(cases[i].expected), boxes[i]);
    }
}

TEST_F(SetupDialogTest, ClicksOnABarMoveItOneUnit) {
    // Clicks on the arrows and in the page areas, as a user scrolls.
    writeIni("[ScreenSaver.Bez]\nTweak=1000\nPenWidth=0\nTailLength=50\n");
    // Clicks at a share of the bar's width, halfway down, in screen coordinates. The right edge of
    // a RECT lies just outside the window, hence the - 1: for a width of 100, 100 percent is left
    // + 99, the last pixel inside.
    auto clickIn = [&](HWND d, INT16 bar, int fractionPercent) {
        RECT r;
        GetWindowRect(GetDlgItem(d, bar), &r);
        int x = r.left + (r.right - r.left - 1) * fractionPercent / 100;
        int y = (r.top + r.bottom) / 2;
        backend_->click(x, y);
    };
    std::vector<int> seen;
    // Two bars start at their ends, and an arrow click outward must leave them there. The trail
    // bar starts at 50 of 1 to 100, so a click at 85 percent lands to the right of its thumb and
    // moves it to 51.
    runDialog({
        [&](HWND d) { clickIn(d, IDC_DURATION_BAR, 100); }, // right arrow at the maximum
        [&](HWND d) {
            seen.push_back(BarPos(d, IDC_DURATION_BAR));
            clickIn(d, IDC_PEN_WIDTH_BAR, 0); // left arrow at the minimum
        },
        [&](HWND d) {
            seen.push_back(BarPos(d, IDC_PEN_WIDTH_BAR));
            clickIn(d, IDC_TRAIL_BAR, 85); // right page area
        },
        [&](HWND d) {
            seen.push_back(BarPos(d, IDC_TRAIL_BAR));
            // The leading "0" lets an empty box read as 0 and fail the comparison; std::stoi would
            // throw on an empty string.
            seen.push_back(std::stoi("0" + ItemText(d, IDC_TRAIL_BOX)));
            Command(d, IDCANCEL);
        },
    });
    EXPECT_EQ((std::vector<int>{1000, 0, 51, 51}), seen);
}

TEST_F(SetupDialogTest, ProtectionBoxFlipsAndEnablesSetPassword) {
    std::vector<UINT> checks;
    std::vector<bool> enabled;
    // Called before the next key in each step, so it records the state left by the previous one:
    // four records around three presses.
    auto record = [&](HWND d) {
        checks.push_back(IsDlgButtonChecked(d, IDC_PROTECTED));
        enabled.push_back(IsWindowEnabled(GetDlgItem(d, IDC_SET_PASSWORD)) != 0);
    };
    runDialog({
        [&](HWND d) {
            record(d);
            // Keys go to the control that has the focus. It stays on the box, so the later steps
            // only press the key.
            SetFocus(GetDlgItem(d, IDC_PROTECTED));
            backend_->key(VK_SPACE);
        },
        [&](HWND d) {
            record(d);
            backend_->key(VK_SPACE);
        },
        [&](HWND d) {
            record(d);
            backend_->key(VK_SPACE);
        },
        [&](HWND d) {
            record(d);
            Command(d, IDOK);
        },
    });
    // The button must follow the box at every flip, not just the first. The last state is checked,
    // and OK stores it as 1.
    EXPECT_EQ((std::vector<UINT>{0, 1, 0, 1}), checks);
    EXPECT_EQ((std::vector<bool>{false, true, false, true}), enabled);
    EXPECT_EQ("1", stored("ScreenSaver.Bez", "PWProtected"));
}

TEST_F(SetupDialogTest, EffectAndShiftedFromTheButtons) {
    runDialog({[](HWND d) {
        // CheckDlgButton changes one button and leaves the rest of its group alone. Random,
        // checked by default, must therefore be cleared by hand, and two effects can be checked at
        // the same time.
        CheckDlgButton(d, IDC_RANDOM, BST_UNCHECKED);
        CheckDlgButton(d, IDC_RAMP, BST_CHECKED);
        CheckDlgButton(d, IDC_SMOOTH, BST_CHECKED); // the later one wins
        CheckDlgButton(d, IDC_SHIFTED, BST_UNCHECKED);
        Command(d, IDOK);
    }});
    EXPECT_EQ("2", stored("ScreenSaver.Bez", "Effect"));
    EXPECT_EQ("0", stored("ScreenSaver.Bez", "Shifted"));
}

// The two values are stored at different times: the password when its own dialog is confirmed, the
// flag only by OK in the setup dialog.
TEST_F(SetupDialogTest, PasswordStaysAfterCancelWhileTheFlagDoesNot) {
    writeIni("[ScreenSaver.Bez]\nPWProtected=0\n");
    HWND passwordDialog = 0, owner = 0, focusAfter = 0, ok = 0;
    runDialog({
        [&](HWND d) {
            // The Set Password button is disabled while protection is off, so the box has to be
            // flipped before the button can be pressed.
            SetFocus(GetDlgItem(d, IDC_PROTECTED));
            backend_->key(VK_SPACE);
        },
        [&](HWND d) {
            SetFocus(GetDlgItem(d, IDC_SET_PASSWORD));
            backend_->key(VK_SPACE);
        },
        [&](HWND d) {
            // Inside the Change Password dialog: the focus is in the new field.
            passwordDialog = GetActiveWindow();
            // This step runs inside the password dialog's own loop, but d is still the setup
            // dialog, because only that one is recorded in OpenDialog. The inner dialog is reached
            // as the active window, and its owner must be the setup dialog.
            owner = GetWindow(passwordDialog, GW_OWNER);
            ok = GetDlgItem(d, IDOK);
            // The same text goes into both fields, with Tab moving between them; Enter then
            // confirms the inner dialog and control returns to the setup dialog.
            backend_->type("secret");
            backend_->key(VK_TAB);
            backend_->type("secret");
            backend_->key(VK_RETURN);
        },
        [&](HWND d) {
            // After the inner dialog closes, the focus is expected on OK and not back on the
            // button that opened it.
            focusAfter = GetFocus();
            Command(d, IDCANCEL);
        },
    });
    EXPECT_NE(0, passwordDialog);
    // Both handles belong to windows that have ended by now; they are only compared, not used.
    EXPECT_EQ(OpenDialog, owner);
    EXPECT_EQ(ok, focusAfter);
    // Two checks, because an absent key reads as "(none)" and one without a value as "": the
    // password must be neither.
    EXPECT_NE("(none)", stored("ScreenSaver", "Password"));
    EXPECT_NE("", stored("ScreenSaver", "Password"));
    // The box was checked when Cancel came, yet the file keeps the 0 it started with.
    EXPECT_EQ("0", stored("ScreenSaver.Bez", "PWProtected"));
}

TEST_F(SetupDialogTest, VideoModeNoticeOfThePaletteDisplay) {
    std::string notice;
    runDialog({[&](HWND d) {
        notice = ItemText(d, IDC_VIDEO_MODE);
        Command(d, IDCANCEL);
    }});
    // The same text as for 8 bits and 1 plane in the table below, so the headless display counts
    // as one with 256 colours.
    EXPECT_EQ("All screen saver features are fully functional in this video mode.", notice);
}

TEST(VideoModeText, ByColourDepth) {
    const std::string tail = " color video mode.  Some animation features are available only in "
                             "256 color video modes.  Please consult the docs for more info.";
    struct Case {
        INT16 bits, planes;
        std::string expected;
    };
    // The depth is bits times planes and the colour count is 2 to that power: 4 x 2 is 8 bits,
    // which gives the text for full function, and 1 x 4 gives 16 colours. At 31 bits the count,
    // 2147483648, is already beyond a signed 32-bit number. From 32 bits on it no longer fits an
    // unsigned one either, so the wording changes. A depth of 0 gives one colour.
    const Case cases[] = {
        {8, 1, "All screen saver features are fully functional in this video mode."},
        {4, 2, "All screen saver features are fully functional in this video mode."},
        {1, 4, "You are running in a 16" + tail},
        {1, 1, "You are running in a 2" + tail},
        {16, 1, "You are running in a 65536" + tail},
        {24, 1, "You are running in a 16777216" + tail},
        {31, 1, "You are running in a 2147483648" + tail},
        {32, 1,
         "You are running in a video mode of more than four billion colors.  Some animation "
         "features are available only in 256 color video modes.  Please consult the docs for "
         "more info."},
        {8, 8,
         "You are running in a video mode of more than four billion colors.  Some animation "
         "features are available only in 256 color video modes.  Please consult the docs for "
         "more info."},
        {0, 1, "You are running in a 1" + tail},
    };
    for (const Case& c : cases) {
        // The call passes no length, so the buffer must have the size the constant gives for this
        // text.
        char text[VIDEO_MODE_TEXT_SIZE];
        FormatVideoModeText(c.bits, c.planes, text);
        EXPECT_EQ(c.expected, text) << c.bits << " x " << c.planes;
    }
}

} // namespace
