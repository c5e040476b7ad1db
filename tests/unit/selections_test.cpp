/*
 * Tests how the setup dialog loads, shows, saves, deletes and applies named selections, with the
 * dialog running headless on a private settings file. A test may seed the file with writeIni, then
 * hands runDialog steps that drive the controls by window messages and copy what they see into
 * locals captured by reference. The checks come after runDialog has returned, often against
 * storedSelections, which reads the SAVED_n keys back from the file. An entry reads "name .....
 * [a,b,c,d,e,f,g]": the five bar values in the dialog's order, then Shifted, then the effect code.
 */
#include <gtest/gtest.h>

#include <algorithm>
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
#include "settings/saved_selections.h"
#include "settings/setup_dialog.h"
#include "setup_dialog_fixture.h"

namespace {

using namespace setup_dialog_test;

// In the order the dialog lists them, so tests can use positions: Flasher is 1, Spastic Runner 4.
// The texts are compared exactly, down to the missing blank after "Narrow Way".
const Strings BUILT_INS_SORTED = {
    "Default ..... [1,10,100,12,15,1,4]",       "Flasher ..... [2,6,100,18,15,1,0]",
    "Narrow Way..... [2,5,15,1,15,1,3]",        "Pixel Dance ..... [2,7,1,1,20,1,2]",
    "Spastic Runner..... [1,8,100,100,15,1,4]", "Sun Flower ..... [1,20,100,6,20,1,2]",
};

// The window text of the combo box is its edit field, so this enters a name without choosing a
// list entry.
void SetEditText(HWND dialog, const std::string& text) {
    SetWindowText(List(dialog), text.c_str());
}

// CB_SETCURSEL sends no notification of its own, so the CBN_SELCHANGE that a user's choice would
// cause is sent by hand. The index must be set first, because the dialog applies the entry that is
// current when the notification arrives.
void Choose(HWND dialog, int index) {
    SendMessage(List(dialog), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    Command(dialog, IDC_SELECTIONS, CBN_SELCHANGE);
}

std::string BoxText(HWND dialog, INT16 id) {
    char text[64] = {};
    GetDlgItemText(dialog, id, text, sizeof text);
    return text;
}

// What the controls that a selection sets show: five bar positions, five
// box texts, Shifted, the five effect buttons.
struct ControlState {
    std::vector<int> bars;
    Strings boxes;
    UINT shifted;
    std::vector<UINT> effects;
    bool operator==(const ControlState&) const = default;
};

// Bars and boxes are read separately because they can disagree: a stored 50 for Beziers leaves the
// bar at 20 while the box shows "50".
ControlState ReadControls(HWND dialog) {
    ControlState s;
    for (const SettingSpec& c : NumericSettings()) {
        s.bars.push_back(GetScrollPos(GetDlgItem(dialog, c.bar), SB_CTL));
        s.boxes.push_back(BoxText(dialog, c.box));
    }
    s.shifted = IsDlgButtonChecked(dialog, IDC_SHIFTED);
    for (INT16 id : EFFECT_BUTTONS)
        s.effects.push_back(IsDlgButtonChecked(dialog, id));
    return s;
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ControlState. Without it a failed comparison would print raw bytes instead of the values.
void PrintTo(const ControlState& s, std::ostream* os) {
    *os << "bars";
    for (int b : s.bars)
        *os << ' ' << b;
    *os << " boxes";
    for (const auto& b : s.boxes)
        *os << ' ' << b;
    *os << " shifted " << s.shifted << " effects";
    for (UINT e : s.effects)
        *os << ' ' << e;
}

// Hides the fixture's runDialog with one that adds the closing step, so the steps in these tests
// must not end the dialog themselves.
class SelectionsTest : public SetupDialogFixture {
  protected:
    SelectionsTest() : SetupDialogFixture("dud-selections") {}
    // The stored selections SAVED_0, SAVED_1, ... up to the first missing.
    Strings storedSelections() const {
        Strings stored;
        // The loop has no upper bound; it relies on the first absent key to end it.
        for (int n = 0;; ++n) {
            char key[16];
            char text[SELECTION_TEXT_MAX + 1];
            wsprintf(key, "SAVED_%d", n);
            // With "" as the default, an absent key and a key with an empty value look the same,
            // and either ends the list. The dialog's own loading stops in the same way.
            GetPrivateProfileString("ScreenSaver.Bez", key, "", text, sizeof text,
                                    iniPath().c_str());
            if (text[0] == '\0') return stored;
            stored.emplace_back(text);
        }
    }

    // Runs the setup dialog. Each step runs once the dialog is idle; after
    // the last one the dialog is cancelled.
    void runDialog(std::vector<Step> steps) {
        // Cancel keeps the settings themselves out of the file, so what a test finds there
        // afterwards comes from the Save and Delete buttons.
        steps.push_back([](HWND dialog) { Command(dialog, IDCANCEL); });
        // The class name is needed: a plain runDialog would call this method again without end.
        SetupDialogFixture::runDialog(std::move(steps));
    }
};

// Showing the built-in entries must not store them; that waits until Save or Delete is pressed.
TEST_F(SelectionsTest, FreshFileOffersBuiltInsSortedAndWritesNothing) {
    Strings shown;
    runDialog({[&](HWND d) { shown = ListTexts(d); }});
    EXPECT_EQ(BUILT_INS_SORTED, shown);
    EXPECT_FALSE(iniExists());
}

// An empty SAVED_0 ends loading at once, so the list counts as empty and the built-ins stand in
// for it. "Kept" in SAVED_1 is not shown, but it stays in the file, which must come out byte for
// byte the same.
TEST_F(SelectionsTest, EmptySavedZeroOffersBuiltIns) {
    writeIni("[ScreenSaver.Bez]\r\nSAVED_0=\r\nSAVED_1=Kept ..... [1,1,1,1,1,1,1]\r\n");
    std::string before = readIni();
    Strings shown;
    runDialog({[&](HWND d) { shown = ListTexts(d); }});
    EXPECT_EQ(BUILT_INS_SORTED, shown);
    EXPECT_EQ(before, readIni());
}

// SAVED_2 is absent, so "c" in SAVED_3 is never reached. The other two are shown by text and not
// by key number: "a" from SAVED_1 comes before "b" from SAVED_0.
TEST_F(SelectionsTest, LoadingStopsAtTheFirstMissingKey) {
    writeIni("[ScreenSaver.Bez]\n"
             "SAVED_0=b ..... [1,2,3,4,5,1,0]\n"
             "SAVED_1=a ..... [2,2,3,4,5,1,0]\n"
             "SAVED_3=c ..... [3,2,3,4,5,1,0]\n");
    Strings shown;
    runDialog({[&](HWND d) { shown = ListTexts(d); }});
    EXPECT_EQ((Strings{"a ..... [2,2,3,4,5,1,0]", "b ..... [1,2,3,4,5,1,0]"}), shown);
}

TEST_F(SelectionsTest, SavingTheDefaultsGivesTheBuiltInTextAndStoresTheWholeList) {
    // A fresh file: the controls hold the defaults 1, 10, 100, 12, 15, Shifted, Random.
    Strings shown;
    // The step may capture locals by reference because runDialog returns only after the dialog has
    // ended.
    runDialog({[&](HWND d) {
        SetEditText(d, "Default");
        Command(d, IDC_SAVE_SELECTION);
        shown = ListTexts(d);
    }});
    Strings expected = BUILT_INS_SORTED;
    // Saving adds and does not replace, so the list now holds two equal "Default" entries, seven
    // in all. The six built-ins are stored along with the new one; otherwise the next run would
    // show the new entry alone.
    expected.insert(expected.begin(), "Default ..... [1,10,100,12,15,1,4]");
    EXPECT_EQ(expected, shown);
    EXPECT_EQ(expected, storedSelections());
}

// The hook lambda captures nothing, so the count has to live outside the test. It is set to 0
// before the hook goes in.
int g_replaces = 0;

// Each button rewrites the whole stored list, and does it with one replace
// of the file, however long the list.
TEST_F(SelectionsTest, SaveAndDeleteEachReplaceTheFileOnce) {
    // The comment line, the Beziers key and the section added after the list are there to show
    // that rewriting the list leaves its surroundings alone.
    std::string ini = "; kept\n[ScreenSaver.Bez]\nBeziers=3\n";
    Strings before;
    for (int i = 0; i < 41; ++i) {
        char text[64];
        // The number is padded to two digits so that text order equals key order, Sel00 to Sel40.
        // Without the padding "Sel10" would sort before "Sel2" and the stored order would change
        // on the first save.
        wsprintf(text, "Sel%02d ..... [1,10,100,12,15,1,4]", i);
        before.emplace_back(text);
        ini += "SAVED_" + std::to_string(i) + "=" + text + "\n";
    }
    writeIni(ini + "[ScreenSaver]\nPassword=X\n");
    g_replaces = 0;
    platform::SetProfileStageHook([](platform::ProfileStage stage) {
        if (stage == platform::ProfileStage::Renamed) ++g_replaces;
    });
    int afterSave = 0;
    runDialog({[&](HWND d) {
                   SetEditText(d, "Zed");
                   Command(d, IDC_SAVE_SELECTION);
                   // Taken inside the step, before Delete runs, so that one replace can be charged
                   // to each button.
                   afterSave = g_replaces;
               },
               [&](HWND d) {
                   // Lower case on purpose: the search ignores case and finds "Sel00".
                   SetEditText(d, "sel00");
                   Command(d, IDC_DELETE_SELECTION);
               }});
    // The hook outlives the dialog, so it is taken out here; left in, it would go on counting in
    // later tests.
    platform::SetProfileStageHook(nullptr);
    EXPECT_EQ(afterSave, 1);
    EXPECT_EQ(g_replaces, 2);
    // Sel00 is gone and "Zed" sorts behind the remaining forty. Its first value is 3 because the
    // bar was loaded from Beziers=3; the rest are defaults.
    Strings expected(before.begin() + 1, before.end());
    expected.push_back("Zed ..... [3,10,100,12,15,1,4]");
    EXPECT_EQ(expected, storedSelections());
    const std::string now = readIni();
    // rfind with position 0 can match only at the start, so this checks what the file begins with.
    // SAVED_0 must still follow Beziers directly.
    EXPECT_EQ(now.rfind("; kept\n[ScreenSaver.Bez]\nBeziers=3\nSAVED_0=", 0), 0u) << now;
    EXPECT_NE(now.find("\n[ScreenSaver]\nPassword=X\n"), std::string::npos) << now;
}

// A hand-edited entry with a carriage return inside is stored back as it
// is; refused, it would leave a gap that hides every entry after it.
TEST_F(SelectionsTest, AnEntryWithAReturnInsideKeepsTheListWhole) {
    // The lone \r is not followed by \n, so it does not end the line and stays part of the value
    // of SAVED_0.
    writeIni(
        "[ScreenSaver.Bez]\nSAVED_0=a\rb ..... [1,2,3,4,5,1,0]\nSAVED_1=c ..... [1,1,1,1,1,1,1]\n");
    runDialog({[&](HWND d) {
        SetEditText(d, "d");
        Command(d, IDC_SAVE_SELECTION);
    }});
    EXPECT_EQ((Strings{"a\rb ..... [1,2,3,4,5,1,0]", "c ..... [1,1,1,1,1,1,1]",
                       "d ..... [1,10,100,12,15,1,4]"}),
              storedSelections());
}

TEST_F(SelectionsTest, ComposeTakesBarsAndButtonsNotBoxes) {
    writeIni("[ScreenSaver.Bez]\nSAVED_0=x ..... [1,1,1,1,1,1,1]\n");
    Strings shown;
    runDialog({[&](HWND d) {
        // SetScrollPos moves the bar without a scroll message, so the dialog does not refresh the
        // boxes. That lets bar and box differ: 7 against 99, and 7 is what gets saved.
        SetScrollPos(GetDlgItem(d, IDC_BEZIERS_BAR), SB_CTL, 7, TRUE);
        SetScrollPos(GetDlgItem(d, IDC_DURATION_BAR), SB_CTL, 1000, TRUE);
        SetScrollPos(GetDlgItem(d, IDC_PEN_WIDTH_BAR), SB_CTL, 0, TRUE);
        SetDlgItemInt(d, IDC_BEZIERS_BOX, 99, FALSE); // the box is not read
        CheckDlgButton(d, IDC_SHIFTED, BST_UNCHECKED);
        // Two effects checked by hand: the later in code order wins.
        CheckDlgButton(d, IDC_RANDOM, BST_UNCHECKED);
        CheckDlgButton(d, IDC_FADE, BST_CHECKED);
        CheckDlgButton(d, IDC_COARSE, BST_CHECKED);
        SetEditText(d, "Mine");
        // The entry is composed from the controls as they stand now, so the later changes in this
        // step affect the second entry and not this one.
        Command(d, IDC_SAVE_SELECTION);
        // None checked: Random.
        CheckDlgButton(d, IDC_FADE, BST_UNCHECKED);
        CheckDlgButton(d, IDC_COARSE, BST_UNCHECKED);
        SetEditText(d, "None");
        Command(d, IDC_SAVE_SELECTION);
        shown = ListTexts(d);
    }});
    EXPECT_EQ((Strings{"Mine ..... [7,10,100,0,1000,0,3]", "None ..... [7,10,100,0,1000,0,4]",
                       "x ..... [1,1,1,1,1,1,1]"}),
              shown);
    EXPECT_EQ(shown, storedSelections());
}

// Names are not checked for duplicates. The second Save works without entering the name again,
// since the first leaves "Twice" in the edit field.
TEST_F(SelectionsTest, SavingTheSameNameTwiceGivesTwoEntries) {
    writeIni("[ScreenSaver.Bez]\nSAVED_0=Only ..... [1,1,1,1,1,1,1]\n");
    runDialog({[](HWND d) {
        SetEditText(d, "Twice");
        Command(d, IDC_SAVE_SELECTION);
        Command(d, IDC_SAVE_SELECTION);
    }});
    const std::string twice = "Twice ..... [1,10,100,12,15,1,4]";
    EXPECT_EQ((Strings{"Only ..... [1,1,1,1,1,1,1]", twice, twice}), storedSelections());
}

TEST_F(SelectionsTest, AnOverlongNameIsCutSoTheTextKeepsItsValues) {
    std::string name(300, 'n');
    Strings shown;
    runDialog({[&](HWND d) {
        SetEditText(d, name);
        Command(d, IDC_SAVE_SELECTION);
        shown = ListTexts(d);
    }});
    const std::string values = " ..... [1,10,100,12,15,1,4]";
    // The values part takes 27 characters, so the name is cut to SELECTION_TEXT_MAX - 27 and the
    // whole text is exactly SELECTION_TEXT_MAX long. Cutting the end instead would lose the
    // numbers.
    std::string expected = name.substr(0, SELECTION_TEXT_MAX - values.size()) + values;
    // An ASSERT, because the next check indexes the list. Position 3 also shows that sorting
    // ignores case: by byte value the lower-case name would come last.
    ASSERT_EQ(7u, shown.size());
    EXPECT_EQ(expected, shown[3]); // after "Narrow Way", before "Pixel Dance"
    EXPECT_EQ(shown, storedSelections());
}

// "s" matches both "Spastic Runner" and "Sun Flower", whatever the case. The first in list order
// goes, and only that one.
TEST_F(SelectionsTest, DeleteFindsTheFirstEntryByItsBeginning) {
    Strings shown;
    runDialog({[&](HWND d) {
        SetEditText(d, "s");
        Command(d, IDC_DELETE_SELECTION);
        shown = ListTexts(d);
    }});
    Strings expected = BUILT_INS_SORTED;
    expected.erase(expected.begin() + 4); // Spastic Runner, not Sun Flower
    EXPECT_EQ(expected, shown);
    EXPECT_EQ(expected, storedSelections());
}

TEST_F(SelectionsTest, DeleteThatFindsNothingStillStoresTheList) {
    for (const char* text : {"zzz", ""}) {
        SCOPED_TRACE(text);
        // Each round needs a fresh file, or the list stored by the first round would satisfy the
        // check in the second even if Delete wrote nothing.
        std::filesystem::remove(iniPath());
        runDialog({[&](HWND d) {
            SetEditText(d, text);
            Command(d, IDC_DELETE_SELECTION);
        }});
        // An empty edit text removes nothing either.
        EXPECT_EQ(BUILT_INS_SORTED, storedSelections());
    }
}

// Deleting renumbers the rest, so "c" moves from SAVED_2 to SAVED_1. The old SAVED_2 has to go as
// well, or the next load would show "c" twice.
TEST_F(SelectionsTest, DeletingTheLastKeyOfAShorterListRemovesIt) {
    writeIni("[Other]\nkeep=1\n[ScreenSaver.Bez]\nBeziers=3\n"
             "SAVED_0=a ..... [1,1,1,1,1,1,1]\nSAVED_1=b ..... [2,2,2,2,2,1,2]\n"
             "SAVED_2=c ..... [3,3,3,3,3,1,3]\n");
    runDialog({[](HWND d) {
        SetEditText(d, "B");
        Command(d, IDC_DELETE_SELECTION);
    }});
    EXPECT_EQ((Strings{"a ..... [1,1,1,1,1,1,1]", "c ..... [3,3,3,3,3,1,3]"}), storedSelections());
    std::string ini = readIni();
    EXPECT_EQ(std::string::npos, ini.find("SAVED_2")) << ini;
    EXPECT_NE(std::string::npos, ini.find("[Other]\nkeep=1\n")) << ini;
    EXPECT_NE(std::string::npos, ini.find("Beziers=3")) << ini;
}

TEST_F(SelectionsTest, DeletingEverythingBringsTheBuiltInsBack) {
    runDialog({[](HWND d) {
        // Each round takes entry 0, because after a deletion the next entry moves up to that
        // place. The full text serves as the search text, since an entry also begins with the
        // whole of itself.
        for (int i = 0; i < 6; ++i) {
            char text[SELECTION_TEXT_MAX + 1] = {};
            SendMessage(List(d), CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(text));
            SetEditText(d, text);
            Command(d, IDC_DELETE_SELECTION);
        }
    }});
    EXPECT_TRUE(storedSelections().empty());
    // The keys must be gone, not left behind with empty values.
    EXPECT_EQ(std::string::npos, readIni().find("SAVED_"));

    Strings shown;
    // A second run of the dialog, because the built-ins are put in on loading when no entry is
    // stored.
    runDialog({[&](HWND d) { shown = ListTexts(d); }});
    EXPECT_EQ(BUILT_INS_SORTED, shown);
}

// The Save button writes the list at once, so a later Cancel cannot take it back. Cancel still
// drops the settings shown in the controls.
TEST_F(SelectionsTest, SelectionsSurviveCancel) {
    runDialog({[](HWND d) {
        SetEditText(d, "Kept");
        Command(d, IDC_SAVE_SELECTION);
    }});
    Strings stored = storedSelections();
    ASSERT_EQ(7u, stored.size());
    EXPECT_EQ("Kept ..... [1,10,100,12,15,1,4]", stored[2]);
    // Cancel wrote no setting.
    EXPECT_EQ(std::string::npos, readIni().find("Beziers")) << readIni();
}

TEST_F(SelectionsTest, ApplyPutsTheFieldsIntoTheControls) {
    struct Case {
        const char* entry;
        ControlState expected;
    };
    // In "Short ..... [4,,5]" the fields read 4, 5, 0, 0, 0, 0, 0: the boxes show these, while the
    // bars stand at 4, 5, 1, 0, 1, as only the pen width goes down to 0. The -1 in "Odd" becomes
    // 65535 in its box, and its bar stands at the minimum 1. The 9 in "Big" matches no effect
    // button, so none is checked.
    const Case cases[] = {
        {"Plain ..... [2,6,100,18,15,0,0]",
         {{2, 6, 100, 18, 15}, {"2", "6", "100", "18", "15"}, 0, {1, 0, 0, 0, 0}}},
        // Out of range: the bar stands at its end, the box shows the field.
        {"Big ..... [50,1,1,1,1,1,9]",
         {{20, 1, 1, 1, 1}, {"50", "1", "1", "1", "1"}, 1, {0, 0, 0, 0, 0}}},
        // Two bracket groups: the first one counts.
        {"Twice ..... [1,20,100,6,20,1,2] ..... [2,7,1,1,20,1,3]",
         {{1, 20, 100, 6, 20}, {"1", "20", "100", "6", "20"}, 1, {0, 0, 1, 0, 0}}},
        // A "[" in the name shifts the fields: "b ..... [3" reads 0.
        {"a[b ..... [3,4,5,6,7,1,2]",
         {{1, 4, 5, 6, 7}, {"0", "4", "5", "6", "7"}, 1, {0, 0, 1, 0, 0}}},
        // Missing fields read 0; doubled commas count as one.
        {"Short ..... [4,,5]", {{4, 5, 1, 0, 1}, {"4", "5", "0", "0", "0"}, 0, {1, 0, 0, 0, 0}}},
        // Blanks, signs and trailing letters as a decimal conversion takes them.
        {"Odd ..... [ +3, 7x,-1,\t12,0015,1,4]",
         {{3, 7, 1, 12, 15}, {"3", "7", "65535", "12", "15"}, 1, {0, 0, 0, 0, 1}}},
    };
    std::string ini = "[ScreenSaver.Bez]\n";
    for (size_t i = 0; i < std::size(cases); ++i)
        ini += "SAVED_" + std::to_string(i) + "=" + cases[i].entry + "\n";
    writeIni(ini);
    std::string before = readIni();

    std::vector<ControlState> applied(std::size(cases));
    std::vector<UINT> protection(std::size(cases));
    runDialog({[&](HWND d) {
        Strings shown = ListTexts(d);
        // The entries are applied one after another in the same dialog, so each must overwrite
        // what the previous one left, including buttons that have to be cleared.
        for (size_t i = 0; i < std::size(cases); ++i) {
            // The list is sorted, so an entry's place differs from its case number and is looked
            // up by text.
            int index = static_cast<int>(std::find(shown.begin(), shown.end(), cases[i].entry) -
                                         shown.begin());
            Choose(d, index);
            applied[i] = ReadControls(d);
            // An entry has no field for password protection, so choosing one must leave that box
            // unchecked.
            protection[i] = IsDlgButtonChecked(d, IDC_PROTECTED);
        }
    }});
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(cases[i].expected, applied[i]) << cases[i].entry;
        EXPECT_EQ(0u, protection[i]) << cases[i].entry;
    }
    // Choosing an entry changes the controls only; nothing is written until a button stores it.
    EXPECT_EQ(before, readIni());
}

TEST_F(SelectionsTest, ApplyWithNoCurrentEntryChangesNothing) {
    ControlState before, after;
    runDialog({[&](HWND d) {
        before = ReadControls(d);
        // An index of -1 clears the choice, so the notification that follows arrives with no entry
        // to apply.
        SendMessage(List(d), CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
        Command(d, IDC_SELECTIONS, CBN_SELCHANGE);
        after = ReadControls(d);
    }});
    EXPECT_EQ(before, after);
}

TEST_F(SelectionsTest, OtherListNotificationsApplyNothing) {
    ControlState before, after;
    runDialog({[&](HWND d) {
        before = ReadControls(d);
        // Flasher differs from the defaults on show, for example 2 and 6 against 1 and 10, so
        // applying it by mistake would be noticed.
        SendMessage(List(d), CB_SETCURSEL, 1, 0); // Flasher
        Command(d, IDC_SELECTIONS, CBN_EDITCHANGE);
        Command(d, IDC_SELECTIONS, CBN_DBLCLK);
        after = ReadControls(d);
    }});
    EXPECT_EQ(before, after);
}

// The edit field holds the chosen entry's full text, values included, and Save takes all of it as
// the name. The new entry then has two bracket groups, and the first one is read back: Beziers
// returns to 2 although 9 was saved.
TEST_F(SelectionsTest, SavingAfterChoosingKeepsTheChosenValuesFirst) {
    Strings shown;
    ControlState applied;
    runDialog({[&](HWND d) {
        Choose(d, 1); // Flasher; the edit field now shows its whole text
        SetScrollPos(GetDlgItem(d, IDC_BEZIERS_BAR), SB_CTL, 9, TRUE);
        Command(d, IDC_SAVE_SELECTION);
        shown = ListTexts(d);
        // A longer text sorts after the one it begins with, which puts the new entry at 2.
        Choose(d, 2); // the new entry sorts right after Flasher
        applied = ReadControls(d);
    }});
    ASSERT_EQ(7u, shown.size());
    EXPECT_EQ("Flasher ..... [2,6,100,18,15,1,0] ..... [9,6,100,18,15,1,0]", shown[2]);
    EXPECT_EQ(
        (ControlState{{2, 6, 100, 18, 15}, {"2", "6", "100", "18", "15"}, 1, {1, 0, 0, 0, 0}}),
        applied);
}

} // namespace
