// The setup dialog when the settings file cannot be read or written: every
// failure is shown in a message box naming the file and the cause, the
// dialog stays open for another try, and the list of selections shows what
// the file holds.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "frame/frame_run.h"
#include "platform/platform.h"
#include "platform/profile/profile.h"
#include "settings/saved_selections.h"
#include "settings/setup_dialog.h"
#include "setup_dialog_fixture.h"

namespace {

using namespace setup_dialog_test;

std::string Text(HWND hwnd) {
    char text[1024] = {};
    GetWindowText(hwnd, text, sizeof text);
    return text;
}

// The message a string resource gives with the file and the reason.
std::string Message(UINT id, const std::string& file, const std::string& reason) {
    char format[255], text[1024];
    LoadString(CurrentRun().instance, id, format, sizeof format);
    wsprintf(text, format, file.c_str(), reason.c_str());
    return text;
}

class SetupWriteFailureTest : public SetupDialogFixture {
  protected:
    SetupWriteFailureTest() : SetupDialogFixture("dud-setup-failure") {}
    void TearDown() override {
        if (lock_ >= 0) close(lock_);
        platform::SetProfileLockWait(0);
    }

    // A step that expects a message box over the dialog with this caption
    // and text, and closes it with Enter.
    Step expectingMessage(std::string caption, std::function<std::string()> text) {
        return [this, caption, text](HWND dialog) {
            HWND box = GetActiveWindow();
            ASSERT_NE(box, dialog) << "no message box";
            EXPECT_EQ(Text(box), caption);
            bool shown = false;
            for (HWND c = GetWindow(box, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
                shown = shown || Text(c) == text();
            EXPECT_TRUE(shown) << "expected: " << text();
            backend_->key(VK_RETURN);
        };
    }
    Step expectingNoMessage() {
        return [](HWND dialog) { EXPECT_EQ(GetActiveWindow(), dialog); };
    }
    void holdLock() {
        lock_ = open((path() + "/.control.ini.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_EQ(flock(lock_, LOCK_EX | LOCK_NB), 0);
    }
    void letGoOfLock() {
        close(lock_);
        lock_ = -1;
    }

    int lock_ = -1;
};

// OK that cannot write keeps the dialog open and says why; once the cause
// is gone, OK again saves and closes.
TEST_F(SetupWriteFailureTest, OkThatCannotWriteSaysWhyAndStaysOpenForAnotherTry) {
    // 40 bytes under the reader's cap: OK's eight keys would take it past.
    const std::string big =
        "[ScreenSaver.Bez]\nPWProtected=1\n;" + std::string(16'777'176 - 34, 'x') + "\n";
    struct Case {
        const char* name;
        std::function<void()> prepare, remedy;
        std::string reason;
    };
    const Case cases[] = {
        {"fifo", [&] { ASSERT_EQ(mkfifo(iniPath().c_str(), 0600), 0); },
         [&] { std::filesystem::remove(iniPath()); }, "it is not a regular file"},
        {"lock held",
         [&] {
             platform::SetProfileLockWait(100);
             holdLock();
         },
         [&] { letGoOfLock(); },
         "another program has held its lock file .control.ini.lock for 100 ms"},
        {"grows past the cap", [&] { writeIni(big); }, [&] { writeIni("[ScreenSaver.Bez]\n"); },
         "it would grow past 16 MiB, the most that is read back"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(iniPath());
        testing::internal::CaptureStderr();
        INT16 result = runDialog({
            [&](HWND d) {
                c.prepare();
                Command(d, IDOK);
            },
            expectingMessage("Bezier Setup",
                             [&] { return Message(IDS_SETTINGS_NOT_SAVED, iniPath(), c.reason); }),
            [&](HWND d) {
                EXPECT_TRUE(IsWindow(d)) << "the dialog stays";
                c.remedy();
                Command(d, IDOK);
            },
        });
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(result, TRUE);
        EXPECT_EQ(GetPrivateProfileInt("ScreenSaver.Bez", "Symetry", 0, "control.ini"), 10u);
    }
}

// A file that exists but cannot be read is told at once; the dialog shows
// the defaults and leaves the file alone.
TEST_F(SetupWriteFailureTest, AnUnreadableFileIsToldWhenTheDialogOpens) {
    ASSERT_EQ(mkdir(iniPath().c_str(), 0700), 0);
    testing::internal::CaptureStderr();
    INT16 result = runDialog({
        expectingMessage(
            "Bezier Setup",
            [&] { return Message(IDS_SETTINGS_UNREADABLE, iniPath(), "it is a directory"); }),
        [](HWND d) { Command(d, IDCANCEL); },
    });
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, FALSE);
    EXPECT_TRUE(std::filesystem::is_directory(iniPath()));

    std::filesystem::remove(iniPath());
    writeIni("[ScreenSaver.Bez]\n");
    runDialog({expectingNoMessage(), [](HWND d) { Command(d, IDCANCEL); }});
}

// Save and Delete Selection that cannot write take their change back, so the
// list shows what the file holds, and say why.
TEST_F(SetupWriteFailureTest, SelectionsThatCannotBeStoredLeaveTheListAsTheFileHasIt) {
    const Strings saved = {"a ..... [1,1,1,1,1,1,1]", "b ..... [2,2,2,2,2,2,2]"};
    const std::string ini =
        "[ScreenSaver.Bez]\nSAVED_0=" + saved[0] + "\nSAVED_1=" + saved[1] + "\n";
    writeIni(ini);
    platform::SetProfileLockWait(100);
    const std::string reason =
        "another program has held its lock file .control.ini.lock for 100 ms";
    auto message = [&] { return Message(IDS_SELECTION_NOT_SAVED, iniPath(), reason); };
    Strings afterSave, afterDelete;
    testing::internal::CaptureStderr();
    runDialog({
        [&](HWND d) {
            holdLock();
            SetWindowText(List(d), "c");
            Command(d, IDC_SAVE_SELECTION);
        },
        expectingMessage("Bezier Setup", message),
        [&](HWND d) {
            afterSave = ListTexts(d);
            SetWindowText(List(d), "b");
            Command(d, IDC_DELETE_SELECTION);
        },
        expectingMessage("Bezier Setup", message),
        [&](HWND d) {
            afterDelete = ListTexts(d);
            Command(d, IDCANCEL);
        },
    });
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(afterSave, saved);
    EXPECT_EQ(afterDelete, saved);
    EXPECT_EQ(readIni(), ini);
}

// The list and the stored selections share one limit: a full list refuses
// another selection with a message and the file keeps every byte.
TEST_F(SetupWriteFailureTest, AFullListRefusesAnotherSelectionAndDeletesNothing) {
    // One more stored than the list takes, as a hand-edited file may hold.
    std::string ini = "[ScreenSaver.Bez]\n";
    for (int i = 0; i <= CB_MAXENTRIES; ++i)
        ini += "SAVED_" + std::to_string(i) + "=s" + std::to_string(i) + " ..... [1,1,1,1,1,1,1]\n";
    writeIni(ini);
    LRESULT count = 0;
    char full[300], format[255];
    LoadString(CurrentRun().instance, IDS_SELECTIONS_FULL, format, sizeof format);
    wsprintf(full, format, CB_MAXENTRIES);
    runDialog({
        [&](HWND d) {
            count = SendMessage(List(d), CB_GETCOUNT, 0, 0);
            SetWindowText(List(d), "another");
            Command(d, IDC_SAVE_SELECTION);
        },
        expectingMessage("Bezier Setup", [&] { return std::string(full); }),
        [&](HWND d) {
            EXPECT_EQ(SendMessage(List(d), CB_GETCOUNT, 0, 0), count);
            Command(d, IDCANCEL);
        },
    });
    EXPECT_EQ(count, CB_MAXENTRIES);
    EXPECT_EQ(readIni(), ini);
}

} // namespace
