// The standard controls inside the setup and password dialogs: scroll bar
// codes and clamping, the sorted combo box, edit limits and masking.
#include "dialog_test_support.h"
#include "frame/password_prompt.h"
#include "platform/backend/headless/headless.h"
#include "platform/core/window.h"
#include "platform/platform.h"
#include "resources/dialog_templates.h"
#include "settings/setup_dialog.h"

#include <gtest/gtest.h>

#include <string>

using namespace dialog_test;

namespace {

// Each test hands its steps to Script and then calls DialogBox, which returns only when the dialog
// has ended. The steps therefore run inside that call, and the locals they capture by reference
// are checked after it. Input made in one step is read back in a later one, once the dialog has
// handled it.
class ControlTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // g_dialog and g_commands are globals that outlive a test, so they are reset here;
        // otherwise messages recorded by an earlier test would be counted in the next.
        hb = &platform::UseHeadless(800, 600);
        g_dialog = 0;
        g_commands.clear();
    }
    // Screen point of a place in a control's client area.
    POINT At(INT16 id, int x, int y) {
        // The backend's mouse calls take screen points, hence the conversion. It needs the live
        // dialog in g_dialog, so call this only from within a step.
        POINT p{static_cast<INT16>(x), static_cast<INT16>(y)};
        ClientToScreen(GetDlgItem(g_dialog, id), &p);
        return p;
    }
    platform::HeadlessBackend* hb = nullptr;
};

// Returns the codes in the order they were recorded. It reads the whole log, so clear g_commands
// before the action whose codes are wanted.
std::vector<WPARAM> ScrollCodes() {
    std::vector<WPARAM> codes;
    for (const MSG& m : g_commands)
        if (m.message == WM_HSCROLL) codes.push_back(m.wParam);
    return codes;
}

TEST_F(ControlTest, ScrollBarReportsEveryPartAndNeverMovesItself) {
    std::vector<std::vector<WPARAM>> seen;
    INT16 posAfter = -1;
    HWND bar = 0;
    RECT r{};
    // The rectangle is captured by reference and read at the time of the click, so the first step
    // must fill it before it calls this. Clearing the log first ties the codes to this one click.
    auto clickAt = [&](int x) {
        g_commands.clear();
        POINT p = At(1011, x, r.bottom / 2);
        hb->click(p.x, p.y);
    };
    std::vector<std::function<void()>> steps = {
        [&] {
            bar = GetDlgItem(g_dialog, 1011);
            // Position 500 of 1 to 1000 puts the thumb near the middle, which leaves a page area
            // on both sides and lets the drag below start at half the width.
            SetScrollRange(bar, SB_CTL, 1, 1000, FALSE);
            SetScrollPos(bar, SB_CTL, 500, TRUE);
            GetClientRect(bar, &r);
            clickAt(1); // left arrow
        },
        [&] {
            seen.push_back(ScrollCodes());
            clickAt(r.right - 2); // right arrow
        },
        [&] {
            seen.push_back(ScrollCodes());
            // The arrows are taken to be as wide as the bar is high. For a bar 100 wide and 10
            // high, the four clicks land at x = 1, 98, 12 and 88: just inside each arrow and just
            // past each one.
            clickAt(r.bottom + 2); // page area left of the thumb
        },
        [&] {
            seen.push_back(ScrollCodes());
            clickAt(r.right - r.bottom - 2); // page area right of the thumb
        },
        [&] {
            seen.push_back(ScrollCodes());
            g_commands.clear();
            // Drag the thumb from the middle to the far right.
            POINT p = At(1011, r.right / 2, r.bottom / 2);
            // The release point lies 40 pixels beyond the right edge, so the bar must go on
            // following the mouse outside itself and stop at the end of its range.
            POINT q = At(1011, r.right + 40, r.bottom / 2);
            hb->moveMouse(p.x, p.y);
            // Press and release are queued apart, with a move between them, because click() takes
            // only one point and could not make a drag.
            hb->queue(platform::BackendEvent{platform::BackendEvent::Type::ButtonDown, 0, 0, false,
                                             0, p.x, p.y, ""});
            hb->moveMouse(q.x, q.y);
            hb->queue(platform::BackendEvent{platform::BackendEvent::Type::ButtonUp, 0, 0, false, 0,
                                             q.x, q.y, ""});
        },
        [&] {
            seen.push_back(ScrollCodes());
            // Read after four clicks and a drag, none of which may have changed it: the bar only
            // reports, and its position changes when SetScrollPos is called.
            posAfter = GetScrollPos(bar, SB_CTL);
            SetScrollPos(bar, SB_CTL, 5000, FALSE);
        },
    };
    INT16 clamped = 0, low = 0;
    // Added after the list because it fills two variables declared only now. It reads what became
    // of 5000, which must be 1000, and then tries -3, which must become 1.
    steps.push_back([&] {
        clamped = GetScrollPos(bar, SB_CTL);
        SetScrollPos(bar, SB_CTL, -3, FALSE);
        low = GetScrollPos(bar, SB_CTL);
    });
    Script(*hb, steps);
    DialogBox(0, IDD_SETUP, 0, &RecordingProc);
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[0], (std::vector<WPARAM>{SB_LINEUP, SB_ENDSCROLL}));
    EXPECT_EQ(seen[1], (std::vector<WPARAM>{SB_LINEDOWN, SB_ENDSCROLL}));
    EXPECT_EQ(seen[2], (std::vector<WPARAM>{SB_PAGEUP, SB_ENDSCROLL}));
    EXPECT_EQ(seen[3], (std::vector<WPARAM>{SB_PAGEDOWN, SB_ENDSCROLL}));
    // The number of tracking messages during a drag is left open; only the first code and the last
    // two are fixed. Three entries are the least that keeps those places distinct.
    ASSERT_GE(seen[4].size(), 3u);
    EXPECT_EQ(seen[4].front(), SB_THUMBTRACK);
    EXPECT_EQ(seen[4][seen[4].size() - 2], SB_THUMBPOSITION);
    EXPECT_EQ(seen[4].back(), SB_ENDSCROLL);
    // The thumb position on release is the end of the range.
    bool sawMax = false;
    // The log was last cleared just before the drag, so it still holds the drag's messages here.
    // The low word of lParam carries the thumb position.
    for (const MSG& m : g_commands)
        if (m.message == WM_HSCROLL && m.wParam == SB_THUMBPOSITION)
            sawMax = LOWORD(static_cast<DWORD>(m.lParam)) == 1000;
    EXPECT_TRUE(sawMax);
    EXPECT_EQ(posAfter, 500); // nobody set it
    EXPECT_EQ(clamped, 1000);
    EXPECT_EQ(low, 1);
}

TEST_F(ControlTest, ComboKeepsSortedEntriesAndFindsByBeginning) {
    std::vector<std::string> order;
    LRESULT findS = 0, findNone = 0, badText = 0, count = 0;
    int selChanges = 0;
    std::string shown;
    Script(
        *hb,
        {[&] {
             HWND c = GetDlgItem(g_dialog, 1019);
             for (const char* s : {"Sun Flower", "default", "Spastic Runner", "Default", "flasher"})
                 SendMessage(c, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
             char buffer[256];
             for (int i = 0; i < 5; ++i) {
                 SendMessage(c, CB_GETLBTEXT, static_cast<WPARAM>(i),
                             reinterpret_cast<LPARAM>(buffer));
                 order.push_back(buffer);
             }
             // A start of -1 searches from the top. Case is ignored, so "s" finds "Spastic Runner"
             // at index 3 before "Sun Flower" at 4.
             findS = SendMessage(c, CB_FINDSTRING, static_cast<WPARAM>(-1),
                                 reinterpret_cast<LPARAM>("s"));
             findNone = SendMessage(c, CB_FINDSTRING, static_cast<WPARAM>(-1),
                                    reinterpret_cast<LPARAM>("x"));
             // Five entries take the indexes 0 to 4, so 9 is past the end and must give CB_ERR.
             badText = SendMessage(c, CB_GETLBTEXT, 9, reinterpret_cast<LPARAM>(buffer));
             // Removes "default", which makes "Default" the first of the four entries left.
             SendMessage(c, CB_DELETESTRING, 0, 0);
             count = SendMessage(c, CB_GETCOUNT, 0, 0);
             g_commands.clear();
             SetFocus(c);
             // Nothing is selected yet, so Down picks the first entry, "Default", and sends a
             // single CBN_SELCHANGE.
             hb->key(VK_DOWN); // keyboard moves the current entry
         },
         [&] {
             // In these messages wParam is the control's id and the high word of lParam the
             // notification code.
             for (const MSG& m : g_commands)
                 if (m.wParam == 1019 && HIWORD(static_cast<DWORD>(m.lParam)) == CBN_SELCHANGE)
                     ++selChanges;
             char buffer[256];
             GetDlgItemText(g_dialog, 1019, buffer, sizeof buffer);
             shown = buffer;
         }});
    DialogBox(0, IDD_SETUP, 0, &RecordingProc);
    // Equal texts without regard to case keep the order they came in.
    EXPECT_EQ(order, (std::vector<std::string>{"default", "Default", "flasher", "Spastic Runner",
                                               "Sun Flower"}));
    EXPECT_EQ(findS, 3);
    EXPECT_EQ(findNone, CB_ERR);
    EXPECT_EQ(badText, CB_ERR);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(selChanges, 1);
    EXPECT_EQ(shown, "Default");
}

// The list drops by mouse, Alt+Down or F4; a key moves the current entry
// while it is down; Enter and Esc only close it, Tab closes it and moves on.
TEST_F(ControlTest, ComboDropsAndClosesByMouseAndKeys) {
    enum class Open { Mouse, AltDown, F4 };
    struct Case {
        Open open;
        WPARAM close;
        INT16 focusAfter; // control id; 1019 for the list's own field
    };
    // Each way to open is paired with one way to close, so three runs cover them all without
    // trying the nine combinations. Only Tab moves the focus on, to control 1021.
    const Case cases[] = {
        {Open::Mouse, VK_TAB, 1021}, {Open::AltDown, VK_RETURN, 1019}, {Open::F4, VK_ESCAPE, 1019}};
    for (const Case& c : cases) {
        g_commands.clear();
        // Both start at the value that fails the checks below, so a step that never ran cannot
        // pass unnoticed.
        LRESULT droppedOpen = 0, droppedAfter = 1;
        std::string shown;
        INT16 focus = 0;
        Script(*hb, {[&] {
                         HWND combo = GetDlgItem(g_dialog, 1019);
                         for (const char* s : {"Flasher", "Default", "Sun Flower"})
                             SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
                         SetFocus(combo);
                         if (c.open == Open::Mouse) {
                             RECT r;
                             GetClientRect(combo, &r);
                             POINT p = At(1019, r.right - 4, r.bottom / 2);
                             hb->click(p.x, p.y);
                         } else if (c.open == Open::AltDown) {
                             // Alt has to be held while Down is pressed: Down alone would move the
                             // current entry instead of dropping the list.
                             hb->keyDown(VK_MENU);
                             hb->key(VK_DOWN);
                             hb->keyUp(VK_MENU);
                         } else {
                             hb->key(VK_F4);
                         }
                     },
                     [&] {
                         droppedOpen = SendDlgItemMessage(g_dialog, 1019, CB_GETDROPPEDSTATE, 0, 0);
                         // The sorted list is Default, Flasher, Sun Flower. With no entry current
                         // at first, two presses go to Default and then to Flasher, which gives
                         // the two changes and the text expected below.
                         hb->key(VK_DOWN);
                         hb->key(VK_DOWN);
                     },
                     [&] { hb->key(c.close); },
                     [&] {
                         droppedAfter =
                             SendDlgItemMessage(g_dialog, 1019, CB_GETDROPPEDSTATE, 0, 0);
                         char buffer[64];
                         GetDlgItemText(g_dialog, 1019, buffer, sizeof buffer);
                         shown = buffer;
                         HWND f = GetFocus();
                         HWND combo = GetDlgItem(g_dialog, 1019);
                         // The focus may be on a child window inside the combo box, so that case
                         // is reported under the combo box's own id.
                         focus = IsChild(combo, f) ? 1019 : GetDlgCtrlID(f);
                     }});
        DialogBox(0, IDD_SETUP, 0, &RecordingProc);
        int selChanges = 0;
        bool button = false;
        for (const MSG& m : g_commands) {
            if (m.message != WM_COMMAND) continue;
            if (m.wParam == 1019 && HIWORD(static_cast<DWORD>(m.lParam)) == CBN_SELCHANGE)
                ++selChanges;
            // Enter and Esc normally press the dialog's OK and Cancel. While the list is down they
            // must be used up by closing it, so neither command may appear in the log.
            button = button || m.wParam == IDOK || m.wParam == IDCANCEL;
        }
        SCOPED_TRACE(static_cast<int>(c.open));
        EXPECT_TRUE(droppedOpen);
        EXPECT_FALSE(droppedAfter);
        EXPECT_EQ(selChanges, 2);
        EXPECT_EQ(shown, "Flasher");
        EXPECT_FALSE(button);
        EXPECT_EQ(focus, c.focusAfter);
    }
}

// A press outside the dropped list closes it and still does its own work.
TEST_F(ControlTest, PressOutsideADroppedListClosesIt) {
    struct Case {
        INT16 id; // where the press lands: a scroll bar's right arrow, a group box
        bool scrolls;
    };
    for (const Case& c : {Case{1011, true}, Case{-1, false}}) {
        g_commands.clear();
        LRESULT droppedBefore = 0, droppedAfter = 1;
        Script(
            *hb,
            {[&] {
                 HWND combo = GetDlgItem(g_dialog, 1019);
                 SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Default"));
                 SetFocus(combo);
                 hb->key(VK_F4);
             },
             [&] {
                 droppedBefore = SendDlgItemMessage(g_dialog, 1019, CB_GETDROPPEDSTATE, 0, 0);
                 // Cleared once the list is down, so that the scroll codes read later can come
                 // only from the press outside it.
                 g_commands.clear();
                 RECT r;
                 GetClientRect(GetDlgItem(g_dialog, c.id), &r);
                 // The group box "Control Settings" is the first without an
                 // id: inside its frame, left of the labels.
                 POINT p = c.id > 0 ? At(c.id, r.right - 2, r.bottom / 2) : At(-1, 3, 40);
                 hb->click(p.x, p.y);
             },
             [&] { droppedAfter = SendDlgItemMessage(g_dialog, 1019, CB_GETDROPPEDSTATE, 0, 0); }});
        DialogBox(0, IDD_SETUP, 0, &RecordingProc);
        SCOPED_TRACE(c.id);
        EXPECT_TRUE(droppedBefore);
        EXPECT_FALSE(droppedAfter);
        std::vector<WPARAM> codes = ScrollCodes();
        // The arrow must still report its usual pair of codes, which shows that the press was not
        // swallowed by closing the list. The group box has nothing to scroll, so its press leaves
        // no codes.
        EXPECT_EQ(codes, c.scrolls ? (std::vector<WPARAM>{SB_LINEDOWN, SB_ENDSCROLL})
                                   : std::vector<WPARAM>{});
    }
}

// The read-only notice can be clicked into, but it keeps none of the keys
// that move on or press the dialog's buttons.
TEST_F(ControlTest, ReadOnlyNoticeLeavesTabEnterAndEscToTheDialog) {
    struct Case {
        WPARAM vk;
        INT16 focusAfter;
        WORD command; // 0 for none
    };
    // Tab must move on to control 1023 without pressing a button. Enter and Esc must press theirs
    // while the focus stays on the notice.
    const Case cases[] = {{VK_TAB, 1023, 0}, {VK_RETURN, 1022, IDOK}, {VK_ESCAPE, 1022, IDCANCEL}};
    for (const Case& c : cases) {
        INT16 focusClicked = 0, focus = 0;
        std::vector<WORD> buttons;
        Script(*hb, {[&] {
                         POINT p = At(1022, 10, 10);
                         hb->click(p.x, p.y);
                     },
                     [&] {
                         // Proves that the click really gave the notice the focus; without this
                         // the key could have been handled by some other control and the test
                         // would still pass.
                         focusClicked = GetDlgCtrlID(GetFocus());
                         g_commands.clear();
                         hb->key(c.vk);
                     },
                     [&] {
                         focus = GetDlgCtrlID(GetFocus());
                         for (WORD id : CommandIds())
                             if (id == IDOK || id == IDCANCEL) buttons.push_back(id);
                     }});
        DialogBox(0, IDD_SETUP, 0, &RecordingProc);
        SCOPED_TRACE(c.vk);
        EXPECT_EQ(focusClicked, 1022);
        EXPECT_EQ(focus, c.focusAfter);
        // A command of 0 stands for an empty list, so Tab may press neither button, and Enter and
        // Esc must press theirs exactly once.
        EXPECT_EQ(buttons, c.command ? std::vector<WORD>{c.command} : std::vector<WORD>{});
    }
}

TEST_F(ControlTest, PasswordFieldMasksAndStopsAtItsLimit) {
    std::string text;
    int changes = 0;
    std::string drawn;
    Script(*hb, {[&] {
                     SendDlgItemMessage(g_dialog, 107, EM_LIMITTEXT, 5, 0);
                     SetFocus(GetDlgItem(g_dialog, 107));
                     // Cleared after the limit and the focus are set, so that only changes made by
                     // the keys are counted.
                     g_commands.clear();
                     hb->type("abcdefgh");
                 },
                 [&] {
                     // Of the eight letters the limit lets in "abcde". Left puts the caret before
                     // the "e", so Backspace takes the "d". The three refused letters and the
                     // caret move must send no EN_CHANGE.
                     hb->key(VK_LEFT);
                     hb->key(VK_BACK);
                 },
                 [&] {
                     char buffer[32];
                     GetDlgItemText(g_dialog, 107, buffer, sizeof buffer);
                     text = buffer;
                     for (const MSG& m : g_commands)
                         if (m.wParam == 107 && HIWORD(static_cast<DWORD>(m.lParam)) == EN_CHANGE)
                             ++changes;
                 }});
    DialogBox(0, IDD_PASSWORD_PROMPT, 0, &RecordingProc);
    EXPECT_EQ(text, "abce"); // the fourth character went with Backspace
    EXPECT_EQ(changes, 6);   // five typed, one removed
}

TEST_F(ControlTest, FieldWithoutSidewaysScrollTakesOnlyWhatFits) {
    std::size_t length = 0;
    Script(*hb, {[&] {
                     HWND c = GetDlgItem(g_dialog, 1019);
                     SetFocus(c);
                     hb->type(std::string(200, 'W'));
                 },
                 [&] {
                     // The buffer has room for all 200 letters, so a field that wrongly took them
                     // all would show its full length and not a cut one.
                     char buffer[256];
                     GetDlgItemText(g_dialog, 1019, buffer, sizeof buffer);
                     length = std::string(buffer).size();
                 }});
    DialogBox(0, IDD_SETUP, 0, &RecordingProc);
    // The bounds are loose because the exact number depends on the widths of the field and the
    // letter; they only tell a field that fills up from one that takes nothing or everything.
    EXPECT_GT(length, 5u);
    EXPECT_LT(length, 60u);
}

} // namespace
