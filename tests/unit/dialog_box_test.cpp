// The dialog manager: templates into controls, modal runs and their
// results, the keyboard, the message filter and activation.
#include "dialog_test_support.h"
#include "frame/change_password.h"
#include "frame/password_prompt.h"
#include "platform/backend/headless/headless.h"
#include "platform/controls/controls.h"
#include "platform/core/window.h"
#include "platform/platform.h"
#include "platform/text/font.h"
#include "resources/dialog_templates.h"
#include "settings/setup_dialog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

using namespace dialog_test;

namespace {

// Each test starts on a fresh 800 by 600 headless platform with the dialog handle and the recorded
// commands cleared. It then hands Script a list of steps and calls DialogBox, which returns only
// when the dialog has ended. The steps therefore run inside that call, and the checks after it
// read what the steps and the dialog procedure left in locals and globals. Script has to come
// before DialogBox, or nothing would drive the modal loop.
class DialogBoxTest : public ::testing::Test {
  protected:
    void SetUp() override {
        hb = &platform::UseHeadless(800, 600);
        g_dialog = 0;
        g_commands.clear();
    }
    platform::HeadlessBackend* hb = nullptr;
};

// A handle without a window record gives an empty name, so a comparison fails instead of following
// a null pointer.
std::string ClassOf(HWND h) {
    platform::Window* w = platform::FindWindowRecord(h);
    return w ? w->className : "";
}

// The buffer holds 255 characters and the terminator; a longer text is cut and could not compare
// equal to its template.
std::string TextOf(HWND h) {
    char buffer[256];
    GetWindowText(h, buffer, sizeof buffer);
    return buffer;
}

TEST_F(DialogBoxTest, EveryTemplateBuildsItsControlsInOrder) {
    std::span<const DialogTemplate> all = ProgramDialogTemplates();
    ASSERT_EQ(all.size(), 4u);
    for (const DialogTemplate& tpl : all) {
        SCOPED_TRACE(tpl.id);
        // The step holds tpl by reference, which is sound because DialogBox runs it before the
        // loop moves on.
        Script(*hb, {[&] {
            platform::Window* d = platform::FindWindowRecord(g_dialog);
            ASSERT_NE(d, nullptr);
            std::vector<HWND> children = d->children;
            // The counts must agree before children[i] is indexed. A failed ASSERT leaves only
            // this step, not the test, so the dialog still runs to its end.
            ASSERT_EQ(children.size(), tpl.itemCount);
            for (std::size_t i = 0; i < tpl.itemCount; ++i) {
                const DialogItemTemplate& item = tpl.items[i];
                // Window class names ignore case, so the spelling in the template need not match
                // the registered one.
                EXPECT_TRUE(strcasecmp(ClassOf(children[i]).c_str(), item.className) == 0) << i;
                // A combo box's window text is that of its edit field or selection, so the
                // template's text is not expected there.
                if (std::strcmp(item.className, "ComboBox") != 0) {
                    EXPECT_EQ(TextOf(children[i]), item.text) << i;
                }
                EXPECT_EQ(GetDlgCtrlID(children[i]), item.id) << i;
                DWORD style = static_cast<DWORD>(GetWindowLong(children[i], GWL_STYLE));
                // Only the bits that steer the keyboard are compared; other style bits may differ
                // from the template without failing here.
                EXPECT_EQ(style & (WS_TABSTOP | WS_GROUP | WS_DISABLED),
                          item.style & (WS_TABSTOP | WS_GROUP | WS_DISABLED))
                    << i;
            }
        }});
        // 77 is what a scripted dialog returns when Script is given no result of its own;
        // EndDialogValueAndMissingTemplate passes one.
        EXPECT_EQ(DialogBox(0, tpl.id, 0, &RecordingProc), 77);
    }
}

TEST_F(DialogBoxTest, SetupTemplateTabOrderAndGroups) {
    // The focus at the start, then after each of eight Tabs; the closing 1 shows the order
    // wrapping round to OK.
    const WORD expected[] = {1, 2, 109, 108, 1018, 1019, 1021, 1023, 1};
    std::vector<WORD> seen;
    std::vector<std::function<void()>> steps;
    steps.push_back([&] { seen.push_back(GetDlgCtrlID(GetFocus())); });
    for (int i = 0; i < 8; ++i) {
        // The key and the reading are separate steps, so the dialog has handled the Tab before the
        // focus is looked at.
        steps.push_back([&] { hb->key(VK_TAB); });
        steps.push_back([&] {
            HWND f = GetFocus();
            // The list's edit field has the focus for the combo box.
            if (GetParent(f) != g_dialog) f = GetParent(f);
            seen.push_back(GetDlgCtrlID(f));
        });
    }
    Script(*hb, steps);
    // Answering TRUE to WM_INITDIALOG lets the dialog manager put the focus on the first tab stop,
    // where the expected order begins. The lambda captures nothing because DialogBox takes a plain
    // function, so what it records goes through globals.
    auto proc = [](HWND d, UINT m, WPARAM w, LPARAM l) -> BOOL {
        RecordingProc(d, m, w, l);
        return m == WM_INITDIALOG ? TRUE : FALSE;
    };
    DialogBox(0, IDD_SETUP, 0, proc);
    ASSERT_EQ(seen.size(), std::size(expected));
    for (std::size_t i = 0; i < seen.size(); ++i)
        EXPECT_EQ(seen[i], expected[i]) << i;
}

// The thick default border marks the button Enter presses: the focused push
// button, else the dialog's default. Arrow keys move it as Tab does.
TEST_F(DialogBoxTest, TheDefaultBorderFollowsTheFocusByArrowsAndTab) {
    // A flag above the virtual key codes, which fit in a byte: Shift+Tab is 0x8000 | 0x09 =
    // 0x8009, and masking the flag off gives 0x09 back for the key call.
    constexpr WORD kShift = 0x8000;
    struct Step {
        WORD vk;
        WORD focus;    // the control that has the focus after the key
        WORD bordered; // the one push button drawn as the default
    };
    // Each row starts from the focus the row before it left, so rows cannot be reordered or
    // dropped alone. The first has no key and checks the state at opening.
    const Step keys[] = {
        {0, IDOK, IDOK},
        {VK_DOWN, IDCANCEL, IDCANCEL},
        {VK_DOWN, IDC_SYMMETRY_BAR, IDOK},     // off the push buttons: back to the default
        {kShift | VK_TAB, IDCANCEL, IDCANCEL}, // the bar takes the arrows itself
        {VK_UP, IDOK, IDOK},
        {VK_RIGHT, IDCANCEL, IDCANCEL},
        {VK_TAB, IDC_SET_PASSWORD, IDC_SET_PASSWORD},
        {VK_TAB, IDC_PROTECTED, IDOK},
    };
    std::vector<std::pair<WORD, std::vector<WORD>>> seen;
    std::vector<std::function<void()>> steps;
    for (const Step& k : keys) {
        // A row without a key adds only the recording step. The key code is copied into its step
        // because the steps run later, inside DialogBox, when this loop is over.
        if (k.vk)
            steps.push_back([&, vk = k.vk] {
                if (vk & kShift) hb->keyDown(VK_SHIFT);
                hb->key(vk & ~kShift);
                if (vk & kShift) hb->keyUp(VK_SHIFT);
            });
        steps.push_back([&] {
            // All bordered buttons are gathered rather than the first, so that a border left
            // behind on the old button shows up as a second entry.
            std::vector<WORD> bordered;
            for (HWND c = GetWindow(g_dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
                if (platform::ButtonKind(c) == static_cast<int>(BS_DEFPUSHBUTTON))
                    bordered.push_back(static_cast<WORD>(GetDlgCtrlID(c)));
            seen.emplace_back(GetDlgCtrlID(GetFocus()), bordered);
        });
    }
    Script(*hb, steps);
    auto proc = [](HWND d, UINT m, WPARAM w, LPARAM l) -> BOOL {
        RecordingProc(d, m, w, l);
        // A disabled control is passed over by Tab and the arrows, so the button is enabled here,
        // before the first key, for the row that lands on it.
        if (m == WM_INITDIALOG) EnableWindow(GetDlgItem(d, IDC_SET_PASSWORD), TRUE);
        return m == WM_INITDIALOG ? TRUE : FALSE;
    };
    DialogBox(0, IDD_SETUP, 0, proc);
    ASSERT_EQ(seen.size(), std::size(keys));
    for (std::size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].first, keys[i].focus) << i;
        // Comparing with a list of one fails both when no button has the border and when two have
        // it.
        EXPECT_EQ(seen[i].second, std::vector<WORD>{keys[i].bordered}) << i;
    }
}

TEST_F(DialogBoxTest, ShiftTabGoesBackAndAutoRadiosClearTheirGroup) {
    WORD back = 0;
    // 9 is no check state, so a step that never ran cannot pass for a cleared or a checked button.
    UINT ramp = 9, fade = 9;
    Script(*hb, {[&] {
                     // Shift stays down around the Tab, which is what turns it into a step
                     // backwards.
                     hb->keyDown(VK_SHIFT);
                     hb->key(VK_TAB);
                     hb->keyUp(VK_SHIFT);
                 },
                 [&] {
                     // When the focus is in an edit field inside a combo box, the id wanted is
                     // that of its parent, the dialog's own child.
                     back = GetDlgCtrlID(GetParent(GetFocus()) == g_dialog ? GetFocus()
                                                                           : GetParent(GetFocus()));
                     // 1012 is checked first so that the click on 1013 has something to clear:
                     // 1012 must go from 1 to 0 while 1013 becomes 1.
                     CheckDlgButton(g_dialog, 1012, BST_CHECKED);
                     // A button counts as clicked only when the mouse is released over it, so both
                     // messages are sent, at a point just inside its corner.
                     SendDlgItemMessage(g_dialog, 1013, WM_LBUTTONDOWN, 0, MAKELPARAM(2, 2));
                     SendDlgItemMessage(g_dialog, 1013, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
                     ramp = IsDlgButtonChecked(g_dialog, 1012);
                     fade = IsDlgButtonChecked(g_dialog, 1013);
                 }});
    auto proc = [](HWND d, UINT m, WPARAM w, LPARAM l) -> BOOL {
        RecordingProc(d, m, w, l);
        return m == WM_INITDIALOG ? TRUE : FALSE;
    };
    DialogBox(0, IDD_SETUP, 0, proc);
    EXPECT_EQ(back, 1023); // from OK back round to the last tab stop
    EXPECT_EQ(ramp, 0u);
    EXPECT_EQ(fade, 1u);
    bool clicked = false;
    // The messages carry the 16-bit layout: wParam is the control id alone and the notification
    // code is the high word of lParam.
    for (const MSG& m : g_commands)
        clicked =
            clicked || (m.wParam == 1013 && HIWORD(static_cast<DWORD>(m.lParam)) == BN_CLICKED);
    EXPECT_TRUE(clicked);
}

// One key pressed in a newly opened dialog, and the button it should press.
struct KeyCase {
    const char* name;
    UINT templateId;
    WPARAM vk;
    WORD command; // expected WM_COMMAND id, 0 for none
};

// Lists the case by its name, not its bytes.
void PrintTo(const KeyCase& c, std::ostream* os) {
    *os << c.name;
}

class DialogKeyTest : public DialogBoxTest, public ::testing::WithParamInterface<KeyCase> {};

// The key goes to whichever control has the focus at opening, so the cases rest on each template's
// first tab stop.
TEST_P(DialogKeyTest, KeyPressesTheRightButton) {
    const KeyCase& c = GetParam();
    Script(*hb, {[&] { hb->key(c.vk); }});
    auto proc = [](HWND d, UINT m, WPARAM w, LPARAM l) -> BOOL {
        RecordingProc(d, m, w, l);
        return m == WM_INITDIALOG ? TRUE : FALSE;
    };
    DialogBox(0, c.templateId, 0, proc);
    std::vector<WORD> ids = CommandIds();
    // Other controls send WM_COMMAND too, an edit field for its notifications for instance, so
    // only the push button ids 1, 2 and 109 are kept.
    std::vector<WORD> buttons;
    for (WORD id : ids)
        if (id == 1 || id == 2 || id == 109) buttons.push_back(id);
    // The whole list is compared, so a key that pressed its button twice fails as well.
    if (c.command)
        EXPECT_EQ(buttons, std::vector<WORD>{c.command});
    else
        EXPECT_TRUE(buttons.empty());
}

// The case names become part of the test names, so each must be unique and made of letters and
// digits only.
INSTANTIATE_TEST_SUITE_P(
    Keys, DialogKeyTest,
    ::testing::Values(KeyCase{"EnterInPromptField", IDD_PASSWORD_PROMPT, VK_RETURN, 1},
                      KeyCase{"EscInPrompt", IDD_PASSWORD_PROMPT, VK_ESCAPE, 2},
                      KeyCase{"EnterOnOkInSetup", IDD_SETUP, VK_RETURN, 1},
                      KeyCase{"SpaceOnOkInSetup", IDD_SETUP, VK_SPACE, 1},
                      KeyCase{"EscInNotice", IDD_WRONG_PASSWORD, VK_ESCAPE, 2},
                      KeyCase{"F5DoesNothing", IDD_SETUP, 0x74, 0}),
    [](const ::testing::TestParamInfo<KeyCase>& i) { return i.param.name; });

TEST_F(DialogBoxTest, SetDefIdMovesEnterAndAltLetterUsesMnemonics) {
    std::vector<std::function<void()>> steps = {
        [&] {
            // Once 2 is the default, Enter in an edit field must send 2 rather than 1, which is
            // the first id expected below.
            SendMessage(g_dialog, DM_SETDEFID, 2, 0);
            hb->key(VK_RETURN); // focus in the old-password field
        },
        [&] {
            hb->keyDown(VK_MENU);
            hb->key('H'); // &Help
            hb->keyUp(VK_MENU);
        },
        [&] {
            hb->keyDown(VK_MENU);
            hb->key('N'); // &New Password: moves to its field
            hb->keyUp(VK_MENU);
        },
    };
    INT16 focusAfter = 0;
    // Read in a step of its own, after Alt+N has been handled.
    steps.push_back([&] { focusAfter = GetDlgCtrlID(GetFocus()); });
    Script(*hb, steps);
    auto proc = [](HWND d, UINT m, WPARAM w, LPARAM l) -> BOOL {
        RecordingProc(d, m, w, l);
        return m == WM_INITDIALOG ? TRUE : FALSE;
    };
    DialogBox(0, IDD_CHANGE_PASSWORD, 0, proc);
    std::vector<WORD> ids;
    for (WORD id : CommandIds())
        if (id == 1 || id == 2 || id == 109) ids.push_back(id);
    EXPECT_EQ(ids, (std::vector<WORD>{2, 109}));
    EXPECT_EQ(focusAfter, 105);
}

TEST_F(DialogBoxTest, EndDialogValueAndMissingTemplate) {
    // No template has this id, so DialogBox answers -1 without opening anything, and no script is
    // needed.
    EXPECT_EQ(DialogBox(0, 4242, 0, &RecordingProc), -1);
    // With no steps the dialog just ends; the negative result shows that the sign survives the way
    // back through DialogBox.
    Script(*hb, {}, -7);
    EXPECT_EQ(DialogBox(0, IDD_WRONG_PASSWORD, 0, &RecordingProc), -7);
}

// Each level opens the next from its own initialisation; the innermost
// ends first, and each owner is disabled while its child is up.
int g_depth = 0;
// Stays true as long as each inner DialogBox returns the value its own level ended with.
bool g_ownersDisabled = true;
// The three levels nest through this one procedure: levels 1 and 2 call DialogBox while still
// initialising, and level 3 ends first. The results are 13, 12 and 11 from the inside out, so the
// outermost call returns 11.
BOOL NestingProc(HWND dialog, UINT msg, WPARAM, LPARAM) {
    if (msg == WM_COMMAND) {
        return TRUE;
    }
    if (msg != WM_INITDIALOG) return FALSE;
    ++g_depth;
    g_dialog = dialog;
    // Kept in a local because g_depth has already reached 3 when the nested call returns.
    int level = g_depth;
    if (level < 3) {
        INT16 inner = DialogBox(0, IDD_WRONG_PASSWORD, dialog, &NestingProc);
        g_ownersDisabled = g_ownersDisabled && inner == 10 + level + 1;
        // The nested dialog has ended by now, so its owner must take input again.
        EXPECT_TRUE(IsWindowEnabled(dialog));
    }
    EndDialog(dialog, static_cast<INT16>(10 + level));
    return TRUE;
}

TEST_F(DialogBoxTest, NestedDialogsThreeDeep) {
    g_depth = 0;
    g_ownersDisabled = true;
    // Answers true until the third level has opened.
    hb->onIdle([this] {
        Wake(*hb);
        return g_depth < 3;
    });
    EXPECT_EQ(DialogBox(0, IDD_WRONG_PASSWORD, 0, &NestingProc), 11);
    EXPECT_EQ(g_depth, 3);
    EXPECT_TRUE(g_ownersDisabled);
}

// The Help button of Change Password opens a message box or a further
// dialog; when that closes, the focus is back on the Help button.
bool g_openBox = true;
// Focus id seen by the procedure right after the nested call returned, before control goes back to
// the outer dialog's loop.
INT16 g_focusAfterNested = 0;
BOOL EndsOnOkProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
    if (msg == WM_COMMAND && wParam == IDOK) EndDialog(dialog, IDOK);
    return msg == WM_INITDIALOG || msg == WM_COMMAND;
}
// The nested box or dialog runs inside the handling of the Help command, so the line after it sees
// the focus exactly as closing left it.
BOOL OpensFromHelpProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    RecordingProc(dialog, msg, wParam, lParam);
    if (msg == WM_INITDIALOG) return TRUE;
    if (msg == WM_COMMAND && wParam == 109) {
        if (g_openBox)
            MessageBox(dialog, "Help is not there.", "", MB_OK);
        else
            DialogBox(0, IDD_WRONG_PASSWORD, dialog, &EndsOnOkProc);
        g_focusAfterNested = GetDlgCtrlID(GetFocus());
        return TRUE;
    }
    return FALSE;
}

TEST_F(DialogBoxTest, FocusReturnsToTheButtonThatOpenedANestedDialog) {
    for (bool box : {true, false}) {
        g_openBox = box;
        g_focusAfterNested = 0;
        HWND helpButton = 0, focusLater = 0;
        // Space on Help opens the nested window from within the first step's key, so Enter in the
        // second step goes to that window and closes it. The third step runs back in the outer
        // dialog and checks that the focus stays on Help.
        Script(*hb, {[&] {
                         helpButton = GetDlgItem(g_dialog, 109);
                         SetFocus(helpButton);
                         hb->key(VK_SPACE);
                     },
                     [&] { hb->key(VK_RETURN); }, [&] { focusLater = GetFocus(); }});
        DialogBox(0, IDD_CHANGE_PASSWORD, 0, &OpensFromHelpProc);
        EXPECT_EQ(g_focusAfterNested, 109) << (box ? "message box" : "dialog");
        EXPECT_EQ(focusLater, helpButton) << (box ? "message box" : "dialog");
    }
}

// The hook that was installed before F1Filter, for DefHookProc to pass on what the filter does not
// take.
HOOKPROC g_next = nullptr;
int g_filtered = 0;
// Returning 1 keeps the message from the dialog; everything but a plain F1 in a dialog goes down
// the hook chain.
LRESULT F1Filter(INT16 code, WPARAM wParam, LPARAM lParam) {
    auto* m = reinterpret_cast<MSG*>(lParam);
    if (code == MSGF_DIALOGBOX && m->message == WM_KEYDOWN && m->wParam == VK_F1) {
        ++g_filtered;
        return 1;
    }
    return DefHookProc(code, wParam, lParam, &g_next);
}

TEST_F(DialogBoxTest, MessageFilterSeesDialogKeysFirst) {
    g_filtered = 0;
    g_next = SetWindowsHook(WH_MSGFILTER, &F1Filter);
    Script(*hb, {[&] { hb->key(VK_F1); },
                 [&] {
                     // With Alt held, F1 arrives as WM_SYSKEYDOWN, which the filter's WM_KEYDOWN
                     // test does not match.
                     hb->keyDown(VK_MENU);
                     hb->key(VK_F1);
                     hb->keyUp(VK_MENU);
                 },
                 [&] { hb->key(VK_ESCAPE); }});
    DialogBox(0, IDD_CHANGE_PASSWORD, 0, &RecordingProc);
    // The hook outlives the dialog, so it is taken out here or later tests would run the filter
    // too.
    UnhookWindowsHook(WH_MSGFILTER, &F1Filter);
    EXPECT_EQ(g_filtered, 1); // Alt+F1 is a system key and passes
    // Escape still arrives as Cancel, so keys the filter passes on do reach the dialog.
    EXPECT_EQ(CommandIds(), std::vector<WORD>{2});
}

TEST_F(DialogBoxTest, GreyedCloseDoesNothingAndCloseIsCancel) {
    Script(*hb, {[&] {
                     EnableMenuItem(GetSystemMenu(g_dialog, FALSE), SC_CLOSE,
                                    MF_BYCOMMAND | MF_GRAYED | MF_DISABLED);
                     SendMessage(g_dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
                 },
                 [&] {
                     // TRUE puts the standard system menu back, with Close enabled again. The same
                     // command now sends Cancel, so the single 2 expected below comes from this
                     // step and none from the greyed one.
                     GetSystemMenu(g_dialog, TRUE);
                     SendMessage(g_dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
                 }});
    DialogBox(0, IDD_PASSWORD_PROMPT, 0, &RecordingProc);
    EXPECT_EQ(CommandIds(), std::vector<WORD>{2});
}

// Only losing activation, wParam 0, is claimed as handled; gaining it is left to the default
// handling.
BOOL KeepActiveProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    RecordingProc(dialog, msg, wParam, lParam);
    return msg == WM_NCACTIVATE && wParam == 0; // handled: answer 0, stay active
}

TEST_F(DialogBoxTest, RefusedDeactivationKeepsTheDialogActive) {
    HWND other = 0, activeAfter = 0;
    Script(*hb, {[&] {
        WNDCLASS wc{};
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = "OtherWindow";
        RegisterClass(&wc);
        other = CreateWindowEx(0, "OtherWindow", "", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, 0, 0, 0,
                               nullptr);
        SetActiveWindow(other);
        activeAfter = GetActiveWindow();
    }});
    DialogBox(0, IDD_WRONG_PASSWORD, 0, &KeepActiveProc);
    // Without this check a window that failed to be created would look like a refused activation.
    EXPECT_NE(other, 0);
    EXPECT_EQ(activeAfter, g_dialog);
}

TEST_F(DialogBoxTest, DialogIsPlacedRelativeToItsOwnersClient) {
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "OwnerWindow";
    RegisterClass(&wc);
    // A bare popup has no caption or border, so its client area starts at the window's own corner,
    // 100, 50.
    HWND owner = CreateWindowEx(0, "OwnerWindow", "", WS_POPUP | WS_VISIBLE, 100, 50, 300, 200, 0,
                                0, 0, nullptr);
    RECT r{};
    bool ownerDisabled = false;
    Script(*hb, {[&] {
        GetWindowRect(g_dialog, &r);
        // Has to be read during the modal run, since the owner is enabled again once DialogBox
        // returns.
        ownerDisabled = !IsWindowEnabled(owner);
    }});
    DialogBox(0, IDD_WRONG_PASSWORD, owner, &RecordingProc);
    int bx = 0, by = 0;
    platform::DialogBaseUnits(&bx, &by);
    // The template places the dialog at 8, 16 in dialog units, which are a quarter of the base
    // width and an eighth of the base height. With base units of 8 by 16 pixels that is 16 right
    // and 32 down, so left is 116 and top is 82.
    EXPECT_EQ(r.left, 100 + 8 * bx / 4);
    EXPECT_EQ(r.top, 50 + 16 * by / 8);
    EXPECT_TRUE(ownerDisabled);
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_EQ(GetActiveWindow(), owner);
}

TEST_F(DialogBoxTest, MessageBoxOkByEnterEscAndSpace) {
    for (WPARAM vk : {VK_RETURN, VK_ESCAPE, VK_SPACE}) {
        // Each pass sets a new idle callback that presses its key once. Escape gives IDOK as well,
        // because a box with only an OK button has no Cancel to report.
        hb->onIdle([this, vk] {
            hb->key(vk);
            return false;
        });
        EXPECT_EQ(MessageBox(0, "Some text\n\nthat wraps.", "Caption", MB_OK | MB_ICONHAND), IDOK)
            << vk;
    }
}

} // namespace
