// The password prompt over the running saver and the wrong-password notice,
// driven by scripted keys on the headless backend.
#include "frame/frame_run.h"
#include "frame/help_filter.h"
#include "frame/password.h"
#include "frame/password_prompt.h"
#include "frame/saver_default_proc.h"
#include "platform/backend/headless/headless.h"
#include "platform/core/window.h"
#include "platform/dialogs/dialog_manager.h"
#include "program/entry.h"
#include "temp_windir.h"
#include "test_saver_window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using Step = std::function<void()>;

// These counters are globals because the window procedure and the check are plain functions that
// cannot reach the fixture. SetUp clears them, since they outlive each test's fixture object.
int g_timerTicks = 0;
int g_closeRequests = 0;
int g_checks = 0;

// Timer ticks are counted and stop here. A close request is counted but still goes on to
// SaverDefaultProc, like every other message, so the default handling under test is not bypassed.
LRESULT TestSaverProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_TIMER) {
        ++g_timerTicks;
        return 0;
    }
    if (msg == WM_CLOSE) ++g_closeRequests;
    return SaverDefaultProc(hwnd, msg, wParam, lParam);
}

// Goes in front of the real check as the saver's passwordCheck, so that g_checks tells how often
// the saver itself asked for the password.
WORD CountingCheck(HWND saverWindow) {
    ++g_checks;
    return CheckSaverPassword(saverWindow);
}

HWND Active() {
    return GetActiveWindow();
}

// The buffer holds 255 characters and the closing zero; a longer caption comes back cut.
std::string Text(HWND hwnd) {
    char text[256] = {};
    GetWindowText(hwnd, text, sizeof text);
    return text;
}

// TempWindir is a base class, so it is constructed before run_ and destroyed after it: the run
// object never exists without the temporary directory.
class PasswordPromptTest : public ::testing::Test, protected test_support::TempWindir {
  protected:
    PasswordPromptTest() : TempWindir("dud-prompt") {}
    void SetUp() override {
        backend_ = &platform::UseHeadless(640, 480, 1000);
        LoadFrameStrings();
        g_timerTicks = g_closeRequests = g_checks = 0;

        // A fatal failure inside the helper only returns from the helper. The wrapper makes SetUp
        // return too, and the test body is then not run with a missing saver window.
        ASSERT_NO_FATAL_FAILURE(
            test_support::OpenTestSaver("PasswordTestSaver", TestSaverProc, &saver_));
        run_.saverWindow = saver_;
        Drain();
    }

    // PeekMessage does not wait, so this returns as soon as the queue is empty. The tests thus
    // start without the messages left over from opening the saver.
    void Drain() {
        MSG m;
        while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
    }

    void protect(const char* flag) {
        WritePrivateProfileString("ScreenSaver.Bez", "PWProtected", flag, "control.ini");
    }
    // StorePassword normalises its argument in place, so the literal is first copied into a
    // writable buffer. lstrcpy checks no length: the text must fit PasswordBufferBytes with its
    // closing zero.
    void storePassword(const char* typed) {
        char buffer[PasswordBufferBytes] = {};
        lstrcpy(buffer, typed);
        StorePassword(buffer);
    }

    // Runs the password check; each step runs once the dialogs are idle.
    // Gives up (failing the test) when the dialogs outlive the steps.
    WORD check(std::vector<Step> steps) {
        // The script must be in place before CheckSaverPassword is called, because that call
        // returns only when the dialogs have ended; the steps run from inside it.
        Script script = play(std::move(steps), 50);
        // As the end request does: the saver lets the prompt take activation.
        SaverDefaultStateOf(saver_)->promptActive = 1;
        WORD answer = CheckSaverPassword(saver_);
        // Put back so that a test can call check several times, each from the same state of the
        // saver.
        SaverDefaultStateOf(saver_)->promptActive = 0;
        EXPECT_TRUE(script->done()) << "the prompt ended before all steps ran";
        // The backend callbacks hold their own reference to the script. This flag makes them do
        // nothing if they are called again after the check has returned.
        script->finished = true;
        return answer;
    }

    // Steps played one per idle moment of the dialogs' loops; when they are
    // all played and the dialogs still run after `spare` more idle moments,
    // the test fails and the dialogs are ended.
    struct ScriptState {
        std::vector<Step> steps;
        // Index of the step to play next; it equals steps.size() once the last one has been
        // started.
        std::size_t next = 0;
        int spare = 0;
        bool finished = false;
        int stalls = 0;
        // True as soon as the last step has been started, even if the messages it caused are still
        // unhandled. That is why play grants some further idle moments before giving up.
        bool done() const { return next >= steps.size(); }
    };
    using Script = std::shared_ptr<ScriptState>;
    // Installs two callbacks and returns at once. They share one ScriptState with the caller
    // through the shared pointer, which also keeps the state alive after this function's own
    // variables are gone.
    Script play(std::vector<Step> steps, int spare) {
        auto script = std::make_shared<ScriptState>();
        script->steps = std::move(steps);
        // Sets finished last, so that neither callback plays a step or reports the same failure
        // again. It captures the fixture, which must therefore still exist whenever it is called.
        auto giveUp = [this, script] {
            ADD_FAILURE() << "the dialogs outlived the script";
            EndAll();
            script->finished = true;
        };
        backend_->onIdle([script, spare, giveUp]() {
            if (script->finished) return false;
            if (!script->done()) {
                // The index moves on before the step's body runs. If a step itself leads to
                // another idle moment, that one plays the following step and not the same one
                // twice.
                script->steps[script->next++]();
                return true;
            }
            // With spare = 50, the first 49 idle moments after the last step are let pass and the
            // 50th gives up.
            if (++script->spare < spare) return true;
            giveUp();
            return false;
        });
        // Covers loops that block for input instead of idling. Stalls count only once all steps
        // are played: five are tolerated, the sixth gives up.
        backend_->onStall([script, giveUp] {
            // A message posted by the last step is seen once the wait is
            // over; only a loop that keeps waiting has outlived the script.
            if (!script->finished && script->done() && ++script->stalls > 5) giveUp();
        });
        return script;
    }

    // Ends every dialog over the saver, so that a failing test cannot hang.
    void EndAll() {
        // Walks its own copy of the window list, because ending a dialog may change the order
        // while the loop is running. The saver and windows without dialog data are left alone.
        const std::vector<HWND> windows = platform::TopLevelOrder();
        for (HWND h : windows)
            if (h != saver_ && platform::DialogDataOf(h)) {
                EndDialog(h, -1);
                PostMessage(h, WM_NULL, 0, 0); // wakes the modal loop
            }
    }

    // Steps that type into the focused field and press a key.
    Step typing(const std::string& text) {
        // The text is captured by value, since the step runs long after the call that built it has
        // returned.
        return [this, text] { backend_->type(text); };
    }
    Step pressing(WORD vk) {
        return [this, vk] { backend_->key(vk); };
    }
    // A key pressed on the wrong-password notice once the next guess may be
    // given: the clock is moved on to the end of the wait first.
    Step pressingAfterTheWait(WORD vk) {
        // The remaining wait is read when the step runs, not when it is built: at building time
        // the wrong guess that starts the wait has not been given yet.
        return [this, vk] {
            backend_->advance(GuessWaitLeftMs());
            backend_->key(vk);
        };
    }

    platform::HeadlessBackend* backend_ = nullptr;
    FrameRun run_{1};
    HWND saver_ = 0;
};

// A password is stored in both rounds, so only the flag can decide. The null entry stands for a
// key that was never written, "0" for one written as off. The check is called directly, because
// scripted steps would have no dialog to run in.
TEST_F(PasswordPromptTest, ProtectionOffAnswersAtOnceWithNothingShown) {
    storePassword("secret");
    for (const char* flag : {static_cast<const char*>(nullptr), "0"}) {
        if (flag) protect(flag);
        const std::size_t windows = platform::TopLevelOrder().size();
        // No window may be left over and nothing may block: a prompt that opened would wait for a
        // key and end up in this callback.
        backend_->onStall([] { ADD_FAILURE() << "something waited for input"; });
        EXPECT_EQ(CheckSaverPassword(saver_), 1);
        EXPECT_EQ(platform::TopLevelOrder().size(), windows);
        EXPECT_EQ(Active(), saver_);
    }
}

TEST_F(PasswordPromptTest, RightPasswordInAnyLetterCaseUnlocks) {
    protect("1");
    // The stored byte E9 is a small accented e in the Windows code page, while the keys typed
    // below spell its capital in UTF-8 as C3 89. The match therefore needs both the conversion of
    // typed text to one byte and the folding of accented letters.
    storePassword("Secret\xE9");
    HWND prompt = 0;
    WORD answer = check({[&] {
                             prompt = Active();
                             // ASSERT inside a step returns from that step only; the remaining
                             // steps are still played, so the dialogs are still brought to an end.
                             ASSERT_NE(prompt, saver_);
                             EXPECT_EQ(GetFocus(), GetDlgItem(prompt, IDC_PROMPT_PASSWORD));
                         },
                         typing("sEcReT\xC3\x89"), pressing(VK_RETURN)});
    EXPECT_EQ(answer, 1);
    EXPECT_FALSE(IsWindow(prompt));
}

TEST_F(PasswordPromptTest, PromptOpensCentredMaskedLimitedAndWithCloseGreyed) {
    protect("1");
    storePassword("x");
    WORD answer = check(
        {[&] {
             HWND prompt = Active();
             ASSERT_NE(prompt, saver_);
             EXPECT_EQ(Text(prompt), "");
             RECT r{};
             GetWindowRect(prompt, &r);
             // The screen is 640 by 480, so its centre is 320, 240. A prompt 200 wide would have
             // to start at 320 - 100 = 220; the halves are rounded down as integers.
             EXPECT_EQ(r.left, 320 - (r.right - r.left) / 2);
             EXPECT_EQ(r.top, 240 - (r.bottom - r.top) / 2);
             EXPECT_TRUE(IsWindowVisible(prompt));
             HWND field = GetDlgItem(prompt, IDC_PROMPT_PASSWORD);
             EXPECT_EQ(GetFocus(), field);
             EXPECT_NE(GetWindowLong(field, GWL_STYLE) & ES_PASSWORD, 0);
             EXPECT_EQ(
                 static_cast<HICON>(SendDlgItemMessage(prompt, IDC_PROMPT_ICON, STM_GETICON, 0, 0)),
                 LoadIcon(0, IDI_EXCLAMATION));
             EXPECT_TRUE(platform::FindWindowRecord(prompt)->closeGrayed);
             EXPECT_EQ(GetWindowTextLength(field), 0) << "the key that woke nothing was typed";
         },
         typing("abcdefghijklmnopqrstuvwxy"),
         [&] {
             HWND field = GetDlgItem(Active(), IDC_PROMPT_PASSWORD);
             // 25 letters were typed, more than the field takes, so the surplus must have been
             // dropped on entry and not cut later.
             EXPECT_EQ(GetWindowTextLength(field), PasswordMaxChars);
         },
         pressing(VK_ESCAPE)});
    EXPECT_EQ(answer, 0);
}

// The stored text is A to T, exactly 20 letters. Of the 26 typed, u to z must be lost in the
// field; if they were kept, the comparison would fail.
TEST_F(PasswordPromptTest, TwentyCharacterPasswordUnlocksEvenWhenMoreIsTyped) {
    protect("1");
    storePassword("ABCDEFGHIJKLMNOPQRST");
    EXPECT_EQ(check({typing("abcdefghijklmnopqrstuvwxyz"), pressing(VK_RETURN)}), 1);
}

TEST_F(PasswordPromptTest, WrongPasswordShowsTheNoticeAndTheSaverGoesOn) {
    protect("1");
    storePassword("secret");
    HWND prompt = 0;
    // Both dialogs are drawn inside the saver's own window, which keeps the
    // input grab all along: nothing typed can reach another program.
    auto grabbedBySaver = [&](HWND dialog) {
        const platform::Window* s = platform::FindWindowRecord(saver_);
        ASSERT_NE(s->backendWindow, 0);
        EXPECT_EQ(backend_->grabbedWindow(), s->backendWindow);
        EXPECT_EQ(platform::FindWindowRecord(dialog)->displayHost, saver_);
    };
    // The guess is "secrets", one letter longer than the password, so a comparison that stopped at
    // the end of the stored text would wrongly unlock here.
    WORD answer = check({[&] {
                             prompt = Active();
                             grabbedBySaver(prompt);
                         },
                         typing("secrets"), pressing(VK_RETURN),
                         [&] {
                             HWND notice = Active();
                             grabbedBySaver(notice);
                             ASSERT_NE(notice, prompt);
                             ASSERT_NE(notice, saver_);
                             EXPECT_EQ(run_.noticeActive, 1);
                             // Its only caption is the wait for the next guess.
                             EXPECT_EQ(Text(notice), "Try again in 1 s");
                             EXPECT_EQ(static_cast<HICON>(SendDlgItemMessage(
                                           notice, IDC_PROMPT_ICON, STM_GETICON, 0, 0)),
                                       LoadIcon(0, IDI_HAND));
                             // The notice opens on top of the prompt, which still exists; closing
                             // the notice is what ends both.
                             EXPECT_TRUE(IsWindow(prompt));
                         },
                         pressingAfterTheWait(VK_RETURN)});
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(run_.noticeActive, 0);
    // noticeClosing stays set after the dialogs are gone, while noticeActive is cleared. The
    // notice's procedure reads the former to decide whether it may lose activation.
    EXPECT_EQ(run_.noticeClosing, 1);
    EXPECT_FALSE(IsWindow(prompt));
}

TEST_F(PasswordPromptTest, EveryWayOutOfTheNoticeEndsThePromptWithGoOn) {
    protect("1");
    storePassword("secret");
    // The wrong guesses add up within one run, so the three rounds wait 1, 2 and 4 seconds. The
    // step asks for the time left and needs no change when the wait grows.
    for (WORD key : {VK_RETURN, VK_ESCAPE, VK_SPACE}) {
        EXPECT_EQ(check({typing("nope"), pressing(VK_RETURN), pressingAfterTheWait(key)}), 0)
            << key;
    }
}

TEST_F(PasswordPromptTest, EmptyFieldUnlocksOnlyWhenNoPasswordIsStored) {
    protect("1");
    // With nothing stored, the empty field equals the empty password. The next line shows that any
    // other text is still wrong in that state.
    EXPECT_EQ(check({pressing(VK_RETURN)}), 1);
    EXPECT_EQ(check({typing("x"), pressing(VK_RETURN), pressingAfterTheWait(VK_RETURN)}), 0);
    storePassword("x");
    // The run keeps the password it started with, so the newly stored "x" counts only after this
    // call.
    LatchSaverProtection(); // the next run of the saver
    EXPECT_EQ(check({pressing(VK_RETURN), pressingAfterTheWait(VK_RETURN)}), 0);
}

// Whatever happens to the settings file after the saver started protected,
// input still meets the prompt, and only the password stored at the start
// unlocks.
TEST_F(PasswordPromptTest, ProtectionAndPasswordHoldForTheWholeRun) {
    // spoil gets the path of the settings file and damages it after the values have been latched;
    // name only labels the failure output.
    struct Case {
        const char* name;
        std::function<void(const std::string& ini)> spoil;
    };
    // Each entry leaves the file unusable or misleading in another way. The "too large" one grows
    // it with zero bytes to 17 << 20, that is 17825792 bytes.
    const Case cases[] = {
        {"truncated", [](const std::string& ini) { ASSERT_EQ(truncate(ini.c_str(), 0), 0); }},
        {"removed", [](const std::string& ini) { ASSERT_EQ(unlink(ini.c_str()), 0); }},
        {"directory",
         [](const std::string& ini) {
             // The file has to go first, as mkdir fails on a path that already exists.
             ASSERT_EQ(unlink(ini.c_str()), 0);
             ASSERT_EQ(mkdir(ini.c_str(), 0700), 0);
         }},
        {"too large",
         [](const std::string& ini) { ASSERT_EQ(truncate(ini.c_str(), 17 << 20), 0); }},
        {"rewritten",
         [](const std::string& ini) {
             // The stream is a temporary, so it is flushed and closed at the end of this
             // statement, before the check looks at the file.
             std::ofstream(ini, std::ios::trunc)
                 << "[ScreenSaver.Bez]\nPWProtected=0\n[ScreenSaver]\nPassword=\n";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The "directory" round leaves a directory at this path, which the settings could not be
        // written to; remove_all clears that as well as a plain or missing file.
        std::filesystem::remove_all(iniPath());
        protect("1");
        storePassword("secret");
        // The order matters: latched before the two writes above, the run would miss them; latched
        // after the damage, it would take the damaged values.
        LatchSaverProtection(); // the saver starts
        c.spoil(iniPath());
        EXPECT_EQ(check({pressing(VK_RETURN), pressingAfterTheWait(VK_RETURN)}), 0)
            << "the empty password unlocked";
        EXPECT_EQ(check({typing("secret"), pressing(VK_RETURN)}), 1);
    }
    // Protection off at the start stays off, whatever the file says later.
    std::filesystem::remove_all(iniPath());
    // The file does not exist at this moment, so the run is latched as unprotected. The flag and
    // password written next must not bring up a prompt.
    LatchSaverProtection();
    protect("1");
    storePassword("secret");
    backend_->onStall([] { ADD_FAILURE() << "a prompt waited for input"; });
    EXPECT_EQ(CheckSaverPassword(saver_), 1);
}

TEST_F(PasswordPromptTest, CancelGoesOnAndAFreshPromptStartsEmptyWithCloseGreyed) {
    protect("1");
    storePassword("secret");
    EXPECT_EQ(check({typing("secr"), pressing(VK_ESCAPE)}), 0);
    // The second way to cancel is the command itself, posted and not sent, so that it is handled
    // by the dialog's own loop after the step has returned.
    EXPECT_EQ(check({typing("sec"), [&] { PostMessage(Active(), WM_COMMAND, IDCANCEL, 0); }}), 0);
    WORD answer =
        check({[&] {
                   HWND prompt = Active();
                   // The cancelled prompts held "secr" and "sec"; none of that may carry over into
                   // the new one.
                   EXPECT_EQ(GetWindowTextLength(GetDlgItem(prompt, IDC_PROMPT_PASSWORD)), 0);
                   EXPECT_TRUE(platform::FindWindowRecord(prompt)->closeGrayed);
               },
               typing("secret"), pressing(VK_RETURN)});
    EXPECT_EQ(answer, 1);
}

TEST_F(PasswordPromptTest, SwitchingAndClosingCommandsAreDropped) {
    protect("1");
    storePassword("secret");
    HWND prompt = 0;
    std::vector<Step> steps = {[&] { prompt = Active(); }};
    for (WPARAM command : {SC_CLOSE, SC_TASKLIST, SC_HOTKEY, SC_NEXTWINDOW, SC_PREVWINDOW}) {
        // command is captured by value because the steps run after the loop has ended. prompt is
        // captured by reference because the first step fills it in only later.
        steps.push_back([&, command] {
            SendMessage(prompt, WM_SYSCOMMAND, command, 0);
            EXPECT_TRUE(IsWindow(prompt)) << command;
            EXPECT_EQ(Active(), prompt) << command;
        });
    }
    steps.push_back(typing("secret"));
    steps.push_back(pressing(VK_RETURN));
    EXPECT_EQ(check(steps), 1);
}

TEST_F(PasswordPromptTest, PromptStaysActiveWhenTheDesktopTakesTheFocus) {
    protect("1");
    storePassword("secret");
    HWND prompt = 0;
    // Called directly with no window, so only the return value is tested. TRUE means the procedure
    // has dealt with the message, here a loss of activation; a gain, with wParam 1, is left to the
    // default handling.
    EXPECT_EQ(DLGGETPASSWORD(0, WM_NCACTIVATE, 0, 0), TRUE);
    EXPECT_EQ(DLGGETPASSWORD(0, WM_ACTIVATE, 0, 0), TRUE);
    EXPECT_EQ(DLGGETPASSWORD(0, WM_ACTIVATEAPP, 0, 0), TRUE);
    EXPECT_EQ(DLGGETPASSWORD(0, WM_ACTIVATE, 1, 0), FALSE);
    WORD answer = check({[&] { prompt = Active(); },
                         [&] {
                             SendMessage(prompt, WM_ACTIVATE, 0, 0);
                             SendMessage(prompt, WM_NCACTIVATE, 0, 0);
                             EXPECT_EQ(GetFocus(), GetDlgItem(prompt, IDC_PROMPT_PASSWORD));
                         },
                         typing("SECRET"), pressing(VK_RETURN)});
    EXPECT_EQ(answer, 1);
}

TEST_F(PasswordPromptTest, NoticeLetsThePromptGiveUpActivationAndSwitchCommands) {
    struct Case {
        UINT msg;
        WPARAM wParam;
        WORD notice;
        BOOL answer;
    };
    // The pairs show what the notice changes. Loss of activation and the next and previous window
    // commands are blocked only while notice is 0, since the notice must be able to take over.
    // Close, task list and hotkey are blocked either way, and move, key menu and unknown commands
    // are left alone.
    const Case cases[] = {
        {WM_ACTIVATE, 0, 0, TRUE},
        {WM_ACTIVATE, 0, 1, FALSE},
        {WM_NCACTIVATE, 0, 1, FALSE},
        {WM_ACTIVATEAPP, 0, 1, FALSE},
        {WM_SYSCOMMAND, SC_NEXTWINDOW, 0, TRUE},
        {WM_SYSCOMMAND, SC_NEXTWINDOW, 1, FALSE},
        {WM_SYSCOMMAND, SC_PREVWINDOW, 1, FALSE},
        {WM_SYSCOMMAND, SC_CLOSE, 1, TRUE},
        {WM_SYSCOMMAND, SC_TASKLIST, 1, TRUE},
        {WM_SYSCOMMAND, SC_HOTKEY, 1, TRUE},
        {WM_SYSCOMMAND, SC_MOVE, 0, FALSE},
        {WM_SYSCOMMAND, SC_KEYMENU, 0, FALSE},
        {WM_COMMAND, 1234, 0, FALSE},
    };
    for (const Case& c : cases) {
        run_.noticeActive = c.notice;
        EXPECT_EQ(DLGGETPASSWORD(0, c.msg, c.wParam, 0), c.answer) << c.msg << " " << c.wParam;
    }
    run_.noticeActive = 0;
    // The notice itself gives up activation only once it is closing.
    run_.noticeClosing = 0;
    // The notice follows its own flag: with noticeClosing at 0 it refuses to lose activation, with
    // 1 it lets go. The four switching commands are refused even while it is closing, but SC_CLOSE
    // is passed on.
    EXPECT_EQ(DLGINVALIDPASSWORD(0, WM_NCACTIVATE, 0, 0), TRUE);
    run_.noticeClosing = 1;
    EXPECT_EQ(DLGINVALIDPASSWORD(0, WM_NCACTIVATE, 0, 0), FALSE);
    for (WPARAM command : {SC_NEXTWINDOW, SC_PREVWINDOW, SC_TASKLIST, SC_HOTKEY})
        EXPECT_EQ(DLGINVALIDPASSWORD(0, WM_SYSCOMMAND, command, 0), TRUE) << command;
    EXPECT_EQ(DLGINVALIDPASSWORD(0, WM_SYSCOMMAND, SC_CLOSE, 0), FALSE);
}

TEST_F(PasswordPromptTest, F1InThePromptDoesNothing) {
    protect("1");
    storePassword("secret");
    ASSERT_TRUE(InstallHelpFilter());
    HWND prompt = 0;
    std::size_t windows = 0;
    // F1 falls between "sec" and "ret". Only if it adds no text, opens no window and leaves the
    // focus alone do the two halves join to "secret".
    WORD answer =
        check({[&] {
                   prompt = Active();
                   windows = platform::TopLevelOrder().size();
               },
               typing("sec"), pressing(VK_F1),
               [&] {
                   EXPECT_EQ(Active(), prompt);
                   EXPECT_EQ(platform::TopLevelOrder().size(), windows);
                   EXPECT_EQ(GetWindowTextLength(GetDlgItem(prompt, IDC_PROMPT_PASSWORD)), 3);
               },
               typing("ret"), pressing(VK_RETURN)});
    RemoveHelpFilter();
    EXPECT_EQ(answer, 1);
}

TEST_F(PasswordPromptTest, SaverKeepsTickingAndSwallowsFurtherEndRequests) {
    protect("1");
    storePassword("secret");
    // Here the saver's own message handling starts the check, not the fixture's check(), so the
    // whole way from a key press to the prompt is covered.
    SaverDefaultStateOf(saver_)->passwordCheck = CountingCheck;
    // Without a callback the ticks arrive as WM_TIMER at TestSaverProc, which counts them. They
    // can only go on if the prompt's loop also dispatches messages of the saver.
    SetTimer(saver_, 1, 55, nullptr);
    int ticksAtOpen = 0;
    std::vector<Step> steps = {
        [&] { ticksAtOpen = g_timerTicks; },
        [&] {
            // More input at the saver while the prompt is up.
            PostMessage(saver_, WM_KEYDOWN, 'A', 1);
            PostMessage(saver_, WM_LBUTTONDOWN, 0, MAKELPARAM(5, 5));
            PostMessage(saver_, WM_MOUSEMOVE, 0, MAKELPARAM(300, 300));
        },
        [] {},
        [&] {
            // The empty step before this one gives the loop another round, so the posted input and
            // some ticks have been handled by now.
            EXPECT_GT(g_timerTicks, ticksAtOpen) << "the animation stopped behind the prompt";
            // Three further inputs reached the saver, yet the count is still 1: no second prompt
            // was opened over the first.
            EXPECT_EQ(g_checks, 1);
        },
        typing("wrong"), pressing(VK_RETURN), pressingAfterTheWait(VK_RETURN),
        // The saver goes on: the next input opens a fresh prompt.
        [&] {
            EXPECT_EQ(Active(), saver_);
            backend_->type("b");
        },
        [&] { EXPECT_EQ(GetWindowTextLength(GetDlgItem(Active(), IDC_PROMPT_PASSWORD)), 0); },
        typing("secret"), pressing(VK_RETURN)};
    Script script = play(std::move(steps), 200);
    // This first key at the saver is what opens the prompt. The dialogs then run inside
    // DispatchMessage below, and the steps are played from there.
    backend_->type("z");
    MSG m;
    int guard = 0;
    // GetMessage comes last in the condition, so it is not asked to wait once the saver has
    // closed. The guard ends a loop that would otherwise never see a close request.
    while (IsWindow(saver_) && g_closeRequests == 0 && ++guard < 10000 && GetMessage(&m, 0, 0, 0)) {
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
    EXPECT_TRUE(script->done());
    script->finished = true;
    // One check for "z", which ended in the wrong password, and one for "b", which ended in the
    // right one.
    EXPECT_EQ(g_checks, 2);
    EXPECT_EQ(g_closeRequests, 1) << "the right password ends the saver";
    KillTimer(saver_, 1);
}

} // namespace

TEST(GuessWaitTest, EachWrongPasswordDoublesTheWaitUpToThirtySeconds) {
    // The wait is 1000 ms doubled for each further wrong guess: the fifth gives 16000, the sixth
    // would give 32000 and is held at 30000. The entry for 40 makes sure the limit also holds
    // where plain doubling would overflow 32 bits.
    const std::pair<DWORD, DWORD> cases[] = {{0, 0},     {1, 1000},  {2, 2000},
                                             {3, 4000},  {4, 8000},  {5, 16000},
                                             {6, 30000}, {7, 30000}, {40, 30000}};
    for (const auto& [wrong, ms] : cases)
        EXPECT_EQ(GuessWaitMs(wrong), ms) << wrong << " wrong";
}

TEST_F(PasswordPromptTest, TheNoticeHoldsTheNextGuessBackForAWaitThatGrows) {
    protect("1");
    storePassword("secret");
    // All rounds belong to one run, so the count carries over from one prompt to the next and the
    // waits are 1, 2, 4, 8, 16, 30 and 30 seconds.
    for (int wrong = 1; wrong <= 7; ++wrong) {
        SCOPED_TRACE(wrong);
        const DWORD wait = GuessWaitMs(static_cast<DWORD>(wrong));
        HWND notice = 0;
        DWORD shownAt = 0;
        WORD answer =
            check({typing("guess"), pressing(VK_RETURN),
                   [&] {
                       notice = Active();
                       shownAt = GetTickCount();
                       char expected[32];
                       wsprintf(expected, "Try again in %d s", static_cast<int>(wait / 1000));
                       EXPECT_EQ(Text(notice), expected);
                   },
                   pressing(VK_RETURN), pressing(VK_ESCAPE),
                   [&] {
                       // One millisecond before the end of the wait, still up.
                       EXPECT_TRUE(IsWindow(notice)) << "the notice gave in to a key";
                       // Leaves exactly 1 ms. The caption must then still say 1 s, so the time
                       // left is rounded up and never shown as 0 while keys are refused.
                       backend_->advance(GuessWaitLeftMs() - 1);
                       backend_->key(VK_RETURN);
                   },
                   [&] {
                       EXPECT_TRUE(IsWindow(notice));
                       EXPECT_EQ(Text(notice), "Try again in 1 s");
                   },
                   pressingAfterTheWait(VK_RETURN)});
        EXPECT_EQ(answer, 0);
        EXPECT_FALSE(IsWindow(notice));
        // The difference of two unsigned tick counts stays right even when the counter wraps
        // round.
        EXPECT_GE(GetTickCount() - shownAt, wait - 1);
    }
}

TEST_F(PasswordPromptTest, AGuessGivenDuringTheWaitIsNotTried) {
    // However the prompt is reached while the wait runs, its OK does
    // nothing until the wait is over; then the right password unlocks.
    protect("1");
    storePassword("secret");
    // The state after a third wrong guess is set by hand, which gives a wait of 4000 ms. By way of
    // the dialogs it could not be reached, as the notice does not close before the wait is over.
    CurrentRun().wrongGuesses = 3;
    CurrentRun().lastWrongAt = GetTickCount();
    HWND prompt = 0;
    WORD answer =
        check({[&] { prompt = Active(); }, typing("secret"), pressing(VK_RETURN),
               [&] {
                   EXPECT_TRUE(IsWindow(prompt)) << "a guess was tried during the wait";
                   // The refused OK leaves the six typed characters in the field, so the second
                   // Return below tries the same text without typing it again.
                   EXPECT_EQ(GetWindowTextLength(GetDlgItem(prompt, IDC_PROMPT_PASSWORD)), 6);
               },
               [&] { backend_->advance(GuessWaitLeftMs()); }, pressing(VK_RETURN)});
    EXPECT_EQ(answer, 1);
}
