// The Change Password dialog, driven by scripted keys on the headless backend.
#include "frame/change_password.h"
#include "frame/frame_run.h"
#include "frame/help_filter.h"
#include "frame/password.h"
#include "platform/backend/headless/headless.h"
#include "platform/core/window.h"
#include "platform/dialogs/dialog_manager.h"
#include "program/entry.h"
#include "temp_windir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using Step = std::function<void()>;

HWND g_dialog = 0;

BOOL RecordingProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_INITDIALOG) g_dialog = dialog;
    return DLGCHANGEPASSWORD(dialog, msg, wParam, lParam);
}

std::string Text(HWND hwnd) {
    char text[512] = {};
    GetWindowText(hwnd, text, sizeof text);
    return text;
}

// The texts of a window's children, for reading a message box.
std::vector<std::string> ChildTexts(HWND hwnd) {
    std::vector<std::string> texts;
    for (HWND c = GetWindow(hwnd, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        texts.push_back(Text(c));
    return texts;
}

bool Shows(HWND hwnd, const std::string& text) {
    for (const std::string& t : ChildTexts(hwnd))
        if (t == text) return true;
    return false;
}

std::string Normalized(std::string s) {
    NormalizePassword(s.data());
    return s;
}

class PasswordChangeTest : public ::testing::Test, protected test_support::TempWindir {
  protected:
    PasswordChangeTest() : TempWindir("dud-change") {}
    void SetUp() override {
        backend_ = &platform::UseHeadless(640, 480, 1000);
        LoadFrameStrings();
        g_dialog = 0;
    }
    FrameRun run_{1};
    const FrameStringsRecord& strings = run_.strings;

    void storePassword(const char* typed) {
        char buffer[PasswordBufferBytes] = {};
        lstrcpy(buffer, typed);
        StorePassword(buffer);
    }
    std::string stored() {
        char buffer[PasswordBufferBytes];
        ReadStoredPassword(buffer);
        return buffer;
    }

    // Runs the dialog; each step runs once it (or a message box over it) is
    // idle. Fails the test when the dialog outlives its steps.
    INT16 run(std::vector<Step> steps) {
        struct State {
            std::vector<Step> steps;
            std::size_t next = 0;
            bool finished = false;
            int stalls = 0;
            bool done() const { return next >= steps.size(); }
        };
        auto script = std::make_shared<State>();
        script->steps = std::move(steps);
        auto giveUp = [script] {
            ADD_FAILURE() << "the dialog outlived the script";
            const std::vector<HWND> windows = platform::TopLevelOrder();
            for (HWND h : windows)
                if (platform::DialogDataOf(h)) {
                    EndDialog(h, -1);
                    PostMessage(h, WM_NULL, 0, 0); // wakes the modal loop
                }
            script->finished = true;
        };
        backend_->onIdle([script]() {
            if (script->finished || script->done()) return false;
            script->steps[script->next++]();
            return true;
        });
        backend_->onStall([script, giveUp] {
            // A message posted by the last step is seen once the wait is
            // over; only a loop that keeps waiting has outlived the script.
            if (!script->finished && script->done() && ++script->stalls > 5) giveUp();
        });
        INT16 result = DialogBox(1, IDD_CHANGE_PASSWORD, 0, RecordingProc);
        EXPECT_TRUE(script->done()) << "the dialog ended before all steps ran";
        script->finished = true;
        return result;
    }

    Step typing(const std::string& text) {
        return [this, text] { backend_->type(text); };
    }
    Step pressing(WORD vk) {
        return [this, vk] { backend_->key(vk); };
    }
    HWND item(INT16 id) const { return GetDlgItem(g_dialog, id); }
    bool enabled(INT16 id) const { return IsWindowEnabled(item(id)) != 0; }
    WORD defaultId() const {
        return LOWORD(static_cast<DWORD>(SendMessage(g_dialog, DM_GETDEFID, 0, 0)));
    }
    INT16 length(INT16 id) const { return GetWindowTextLength(item(id)); }

    // Expects a message box with this text and caption over the dialog, and
    // closes it with Enter.
    Step expectingMessage(const char* text, const char* caption) {
        return [this, text, caption] {
            HWND box = GetActiveWindow();
            ASSERT_NE(box, g_dialog) << "no message box";
            EXPECT_EQ(Text(box), caption);
            EXPECT_TRUE(Shows(box, text)) << text;
            backend_->key(VK_RETURN);
        };
    }

    // The help viewer's window, or 0 when no help is shown.
    static HWND HelpViewer() {
        for (HWND h : platform::TopLevelOrder())
            if (IsWindow(h) && Text(h).rfind("Help - ", 0) == 0) return h;
        return 0;
    }
    Step pressingAlt(WORD vk) {
        return [this, vk] {
            backend_->keyDown(VK_MENU);
            backend_->key(vk);
            backend_->keyUp(VK_MENU);
        };
    }
    void writeHelpFile(const std::string& text) {
        std::ofstream(path() + "/control.hlp", std::ios::binary) << text;
    }

    platform::HeadlessBackend* backend_ = nullptr;
};

TEST_F(PasswordChangeTest, FirstPasswordKeepsOkOffAndCancelDefaultUntilTheNewFieldHasText) {
    INT16 result = run({
        [&] {
            EXPECT_EQ(Text(g_dialog), "Change Password");
            EXPECT_FALSE(enabled(IDC_OLD_PASSWORD));
            EXPECT_FALSE(enabled(IDC_OLD_LABEL));
            EXPECT_TRUE(enabled(IDC_NEW_PASSWORD));
            EXPECT_TRUE(enabled(IDC_RETYPE_PASSWORD));
            EXPECT_FALSE(enabled(IDOK));
            EXPECT_EQ(defaultId(), IDCANCEL);
            EXPECT_EQ(GetFocus(), item(IDC_NEW_PASSWORD));
        },
        typing("n"),
        [&] {
            EXPECT_TRUE(enabled(IDOK));
            EXPECT_EQ(defaultId(), IDOK);
        },
        pressing(VK_BACK),
        [&] {
            EXPECT_FALSE(enabled(IDOK));
            EXPECT_EQ(defaultId(), IDCANCEL);
        },
        typing("NewPass"),
        pressing(VK_TAB),
        typing("nEWpASS"),
        [&] { EXPECT_TRUE(enabled(IDOK)) << "the retyped field changes nothing"; },
        pressing(VK_RETURN),
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(stored(), Normalized("NEWPASS"));
    EXPECT_EQ(readIni().find("ewPass"), std::string::npos);
}

TEST_F(PasswordChangeTest, MismatchEmptiesBothNewFieldsAndKeepsTheDialogOpen) {
    INT16 result = run({
        typing("abc"),
        pressing(VK_RETURN), // the retyped field is empty
        expectingMessage(strings.mismatchText, "Change Password"),
        [&] {
            EXPECT_EQ(length(IDC_NEW_PASSWORD), 0);
            EXPECT_EQ(length(IDC_RETYPE_PASSWORD), 0);
            EXPECT_EQ(GetFocus(), item(IDC_NEW_PASSWORD));
            EXPECT_TRUE(IsWindow(g_dialog));
        },
        typing("abc"),
        pressing(VK_TAB),
        typing("abd"),
        pressing(VK_RETURN),
        expectingMessage(strings.mismatchText, "Change Password"),
        pressing(VK_ESCAPE),
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(readIni().find("Password"), std::string::npos) << "Cancel stores nothing";
}

// A password that cannot be stored is said so, naming the file and the
// cause, and the dialog stays open with what was typed for another try.
TEST_F(PasswordChangeTest, APasswordThatCannotBeStoredKeepsTheDialogOpen) {
    ASSERT_EQ(mkfifo(iniPath().c_str(), 0600), 0);
    char format[255], text[1024];
    LoadString(CurrentRun().instance, IDS_PASSWORD_NOT_SAVED, format, sizeof format);
    wsprintf(text, format, iniPath().c_str(), "it is not a regular file");
    const std::string message = text;
    testing::internal::CaptureStderr();
    INT16 result = run({
        typing("abc"),
        pressing(VK_TAB),
        typing("abc"),
        pressing(VK_RETURN),
        expectingMessage(message.c_str(), "Change Password"),
        [&] {
            EXPECT_TRUE(IsWindow(g_dialog));
            EXPECT_EQ(length(IDC_NEW_PASSWORD), 3);
            EXPECT_EQ(length(IDC_RETYPE_PASSWORD), 3);
            std::filesystem::remove(iniPath());
        },
        pressing(VK_RETURN),
    });
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, 1);
    EXPECT_EQ(stored(), Normalized("ABC"));
}

TEST_F(PasswordChangeTest, StoredPasswordKeepsTheNewFieldsOffUntilTheOldFieldHasText) {
    storePassword("old");
    INT16 result = run({
        [&] {
            EXPECT_TRUE(enabled(IDC_OLD_PASSWORD));
            EXPECT_TRUE(enabled(IDC_OLD_LABEL));
            for (INT16 id :
                 {IDC_NEW_PASSWORD, IDC_NEW_LABEL, IDC_RETYPE_PASSWORD, IDC_RETYPE_LABEL})
                EXPECT_FALSE(enabled(id)) << id;
            EXPECT_TRUE(enabled(IDOK));
            EXPECT_EQ(defaultId(), IDOK);
            EXPECT_EQ(GetFocus(), item(IDC_OLD_PASSWORD));
        },
        typing("o"),
        [&] {
            for (INT16 id :
                 {IDC_NEW_PASSWORD, IDC_NEW_LABEL, IDC_RETYPE_PASSWORD, IDC_RETYPE_LABEL})
                EXPECT_TRUE(enabled(id)) << id;
        },
        pressing(VK_BACK),
        [&] { EXPECT_FALSE(enabled(IDC_NEW_PASSWORD)); },
        pressing(VK_ESCAPE),
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(stored(), Normalized("old"));
}

// The dialog keeps the stored password only while it is open, however it
// ends.
TEST_F(PasswordChangeTest, StoredPasswordIsWipedWhenTheDialogEnds) {
    const auto wiped = [&] {
        for (char c : run_.changePassword.storedPassword)
            if (c != 0) return false;
        return true;
    };
    struct Case {
        const char* name;
        std::vector<Step> ending;
    };
    const Case cases[] = {
        {"cancelled", {pressing(VK_ESCAPE)}},
        {"closed", {[&] { PostMessage(g_dialog, WM_CLOSE, 0, 0); }}},
        {"changed",
         {typing("old"), pressing(VK_TAB), typing("new"), pressing(VK_TAB), typing("new"),
          pressing(VK_RETURN)}},
    };
    for (const Case& c : cases) {
        storePassword("old");
        std::vector<Step> steps = {[&] { EXPECT_FALSE(wiped()) << "no password was read"; }};
        steps.insert(steps.end(), c.ending.begin(), c.ending.end());
        run(steps);
        EXPECT_TRUE(wiped()) << c.name;
    }
    EXPECT_EQ(stored(), Normalized("new"));
}

TEST_F(PasswordChangeTest, WrongOldPasswordEmptiesAllThreeFields) {
    storePassword("old");
    for (const char* wrong : {"olde", ""}) {
        std::vector<Step> steps;
        if (*wrong) {
            steps.push_back(typing(wrong));
            steps.push_back(pressing(VK_TAB));
            steps.push_back(typing("new"));
            steps.push_back(pressing(VK_TAB));
            steps.push_back(typing("new"));
        }
        steps.push_back(pressing(VK_RETURN));
        steps.push_back(expectingMessage(strings.oldPasswordWrongText, "Change Password"));
        steps.push_back([&] {
            for (INT16 id : {IDC_OLD_PASSWORD, IDC_NEW_PASSWORD, IDC_RETYPE_PASSWORD})
                EXPECT_EQ(length(id), 0) << id;
            EXPECT_EQ(GetFocus(), item(IDC_OLD_PASSWORD));
            EXPECT_FALSE(enabled(IDC_NEW_PASSWORD));
        });
        steps.push_back(pressing(VK_ESCAPE));
        EXPECT_EQ(run(steps), 0) << wrong;
        EXPECT_EQ(stored(), Normalized("old")) << wrong;
    }
}

TEST_F(PasswordChangeTest, RightOldPasswordInOtherCaseAndNewTextsDifferingInCaseAreAccepted) {
    storePassword("Old\xE9");
    INT16 result = run({typing("oLD\xC3\x89"), pressing(VK_TAB), typing("Fresh"), pressing(VK_TAB),
                        typing("fRESH"), pressing(VK_RETURN)});
    EXPECT_EQ(result, 1);
    EXPECT_EQ(stored(), Normalized("FRESH"));
}

TEST_F(PasswordChangeTest, EmptyNewPasswordWithTheRightOldOneStoresTheEmptyPassword) {
    storePassword("old");
    EXPECT_EQ(run({typing("old"), pressing(VK_RETURN)}), 1);
    EXPECT_EQ(stored(), "");
    EXPECT_NE(readIni().find("Password="), std::string::npos);
}

TEST_F(PasswordChangeTest, FieldsTakeAtMost20Characters) {
    storePassword("old");
    INT16 result =
        run({typing("abcdefghijklmnopqrstuvwxyz"),
             [&] { EXPECT_EQ(length(IDC_OLD_PASSWORD), PasswordMaxChars); }, pressing(VK_ESCAPE)});
    EXPECT_EQ(result, 0);
}

TEST_F(PasswordChangeTest, HelpOpensAtItsContextAndClosesWhenTheDialogEnds) {
    for (WORD endKey : {VK_ESCAPE, VK_RETURN}) {
        INT16 result = run({
            typing("pw"),
            pressing(VK_TAB),
            typing("pw"),
            pressingAlt('H'),
            [&] {
                HWND viewer = HelpViewer();
                ASSERT_NE(viewer, 0) << "no help shown";
                EXPECT_EQ(Text(viewer), "Help - Screen Saver Password");
                EXPECT_NE(run_.changePassword.helpOpened, 0);
                EXPECT_EQ(GetActiveWindow(), g_dialog) << "help must not take the focus";
                // Back to a field, so that Enter presses the default button.
                SetFocus(item(IDC_RETYPE_PASSWORD));
            },
            pressing(endKey),
        });
        EXPECT_EQ(result, endKey == VK_RETURN ? 1 : 0);
        EXPECT_EQ(HelpViewer(), 0) << "help outlived the dialog";
    }
    EXPECT_EQ(stored(), Normalized("PW"));
}

TEST_F(PasswordChangeTest, F1InAFieldOpensTheSameHelp) {
    ASSERT_TRUE(InstallHelpFilter());
    INT16 result = run({
        typing("ab"),
        pressing(VK_F1),
        [&] {
            EXPECT_NE(HelpViewer(), 0);
            EXPECT_EQ(length(IDC_NEW_PASSWORD), 2) << "the key reached the field";
        },
        pressing(VK_ESCAPE),
    });
    RemoveHelpFilter();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(HelpViewer(), 0);
}

TEST_F(PasswordChangeTest, HelpThatCannotStartShowsTheFailureWithAnEmptyCaption) {
    writeHelpFile("@topic 1 Something else\nNot the password.\n");
    INT16 result = run({
        typing("ab"),
        pressingAlt('H'),
        expectingMessage(strings.helpFailedText, ""),
        [&] {
            EXPECT_EQ(run_.changePassword.helpOpened, 0);
            EXPECT_EQ(HelpViewer(), 0);
            EXPECT_TRUE(IsWindow(g_dialog));
            EXPECT_EQ(length(IDC_NEW_PASSWORD), 2);
            EXPECT_TRUE(enabled(IDOK));
        },
        pressing(VK_ESCAPE),
    });
    EXPECT_EQ(result, 0);
}

} // namespace
