/*
 * Runs the program's entry routine in a single process on a headless backend with a simulated
 * clock, and checks how each command line, setting and event starts or ends it. A test queues its
 * events for given ticks and installs idle handlers before it calls SaverEntry, since that call
 * returns only when the run is over. The handlers look at the live run from inside, and the checks
 * after the call use what they noted down. A second fixture sets up a run without the entry
 * routine and hands messages straight to the F1 filter, with a recording filter behind it in the
 * chain.
 */
#include "curves/saver_window.h"
#include "frame/frame_run.h"
#include "frame/help_filter.h"
#include "frame/saver_default_proc.h"
#include "platform/backend/headless/headless.h"
#include "platform/core/hooks.h"
#include "platform/core/window.h"
#include "platform/core/window_lost.h"
#include "program/entry.h"
#include "temp_windir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using platform::BackendEvent;

// Not zero, and different from the 2 that one test passes as the previous instance. Window classes
// are looked up under it.
constexpr HINSTANCE kInstance = 1;
constexpr INT16 kWidth = 640;
constexpr INT16 kHeight = 480;

// A press with no release after it, so a saver that ends on this event has ended on the press
// alone.
BackendEvent KeyDownEvent(std::uint16_t vk) {
    BackendEvent e;
    e.type = BackendEvent::Type::KeyDown;
    e.vk = vk;
    return e;
}

BackendEvent MoveEvent(int x, int y) {
    BackendEvent e;
    e.type = BackendEvent::Type::MouseMove;
    e.x = x;
    e.y = y;
    return e;
}

// Tests that run several cases call Fresh for each one, then queue events and install handlers
// again, because these belong to the backend that Fresh has just replaced.
class FrameEntryTest : public ::testing::Test, protected test_support::TempWindir {
  protected:
    // An empty settings directory: no settings, so no protection.
    FrameEntryTest() : TempWindir("dud-entry-test") {}
    void SetUp() override { Fresh(); }
    // A fresh platform; the entry routine makes its own run.
    void Fresh() {
        // The clock starts at tick 1000, which is why the absolute ticks in the tests, such as
        // 1100 or 1400, lie shortly after the start.
        backend_ = &platform::UseHeadless(kWidth, kHeight, 1000);
        seenSaver_ = 0;
    }
    // Records the saver window of the run each time the run waits; it is
    // gone, with the run, when the entry routine returns.
    void WatchSaverWindow() {
        // CurrentRun can be asked here because the backend only goes idle inside a run's message
        // loop. A zero handle never overwrites a noted one, so seenSaver_ stays 0 only if no wait
        // ever saw a saver window. Returning true keeps the handler for the next wait.
        backend_->onIdle([this] {
            if (CurrentRun().saverWindow != 0) seenSaver_ = CurrentRun().saverWindow;
            return true;
        });
    }

    platform::HeadlessBackend* backend_ = nullptr;
    HWND seenSaver_ = 0;
};

// The saver window of the run under way.
HWND RunSaverWindow() {
    // For idle handlers: once the entry routine has returned there is no run to ask, and tests use
    // seenSaver_ or their own copies instead.
    return CurrentRun().saverWindow;
}

TEST_F(FrameEntryTest, SaverModeShowsTopmostFullScreenWindowAndEndsOnAKey) {
    SetCursorPos(100, 100);
    // The expectations sit in a handler that might never get as far as them; this flag, checked
    // after the run, keeps the test from passing without having looked.
    bool checked = false;
    WatchSaverWindow();
    backend_->onIdle([&] {
        if (!IsWindow(RunSaverWindow())) return true;
        checked = true;
        // The style is compared whole, so an added border or caption would fail, while the
        // extended style below is only tested for its topmost bit.
        EXPECT_EQ(static_cast<DWORD>(GetWindowLong(RunSaverWindow(), GWL_STYLE)),
                  WS_POPUP | WS_VISIBLE);
        EXPECT_TRUE(static_cast<DWORD>(GetWindowLong(RunSaverWindow(), GWL_EXSTYLE)) &
                    WS_EX_TOPMOST);
        RECT r{};
        GetWindowRect(RunSaverWindow(), &r);
        EXPECT_EQ(r.left, 0);
        EXPECT_EQ(r.top, 0);
        EXPECT_EQ(r.right, kWidth);
        EXPECT_EQ(r.bottom, kHeight);
        WNDCLASS wc{};
        EXPECT_TRUE(GetClassInfo(kInstance, "WindowsScreenSaverClass", &wc));
        EXPECT_EQ(wc.style, 0x080B);
        EXPECT_EQ(wc.hCursor, 0);
        EXPECT_EQ(CurrentRun().instance, kInstance);
        EXPECT_STREQ(CurrentRun().strings.saverSection, "ScreenSaver.Bez");
        // The key comes 500 ticks after the window is first seen. With a clock that starts at 1000
        // the run cannot end before 1500, which the last check of the test relies on.
        backend_->queueAt(backend_->ticks() + 500, KeyDownEvent('Q'));
        return false;
    });
    EXPECT_EQ(SaverEntry(kInstance, 0, "/s", SW_SHOWNORMAL), 0);
    EXPECT_TRUE(checked);
    EXPECT_EQ(platform::LiveProcInstances(), 0) << "a procedure instance was not freed";
    EXPECT_NE(seenSaver_, 0);
    EXPECT_FALSE(IsWindow(seenSaver_));
    EXPECT_FALSE(FrameRunUnderWay()) << "the run outlived the entry routine";
    EXPECT_GE(backend_->ticks(), 1500u);
}

// The pointer is first seen at (100, 100); a later position at distance 3
// leaves the saver running until the key at tick 1600, distance 4 ends it.
TEST_F(FrameEntryTest, MouseMovementOfFourPixelsEndsTheSaverThreeDoesNot) {
    // The distance is the horizontal plus the vertical offset, in either direction: (102, 101)
    // gives 2 + 1 = 3 and (102, 102) gives 2 + 2 = 4, though its straight line is under 3 pixels.
    // (96, 100) shows that 4 to the left counts like 4 to the right.
    struct Case {
        int x, y;
        bool endsEarly;
    } cases[] = {{102, 101, false}, {103, 100, false}, {102, 102, true}, {96, 100, true}};
    for (const Case& c : cases) {
        Fresh();
        SetCursorPos(100, 100);
        backend_->queueAt(1100, MoveEvent(100, 100));
        backend_->queueAt(1300, MoveEvent(c.x, c.y));
        backend_->queueAt(1600, KeyDownEvent('Q'));
        EXPECT_EQ(SaverEntry(kInstance, 0, "/s", SW_SHOWNORMAL), 0);
        DWORD end = backend_->ticks();
        if (c.endsEarly) {
            // The lower bound shows that the first move at 1100, which did not change the
            // position, was not what ended the run; the upper one shows that it did not wait for
            // the key.
            EXPECT_GE(end, 1300u) << c.x << "," << c.y;
            EXPECT_LT(end, 1600u) << c.x << "," << c.y;
        } else {
            EXPECT_GE(end, 1600u) << c.x << "," << c.y;
        }
    }
}

TEST_F(FrameEntryTest, CursorInTheBottomRightCornerRefusesTheSaver) {
    // Both coordinates must lie within the last 30 pixels. On 640 x 480 that means x from 610 and
    // y from 450: (610, 450) is refused, while (609, 479) and (639, 449) each miss by one pixel on
    // one axis and start the saver.
    struct Case {
        INT16 x, y;
        bool starts;
    } cases[] = {
        {kWidth - 30, kHeight - 30, false},
        {kWidth - 1, kHeight - 1, false},
        {kWidth - 31, kHeight - 1, true},
        {kWidth - 1, kHeight - 31, true},
        {0, 0, true},
        {0, kHeight - 1, true},
        {kWidth - 1, 0, true},
    };
    for (const Case& c : cases) {
        Fresh();
        WatchSaverWindow();
        SetCursorPos(c.x, c.y);
        // Ends the saver in the cases where it starts; without it those runs would have nothing to
        // stop them.
        backend_->queueAt(1400, KeyDownEvent(VK_SPACE));
        EXPECT_EQ(SaverEntry(kInstance, 0, "/s", SW_SHOWNORMAL), 0);
        EXPECT_EQ(seenSaver_ != 0, c.starts) << c.x << "," << c.y;
        // A refused saver runs no message loop: the key is never waited for.
        EXPECT_EQ(backend_->ticks() >= 1400u, c.starts) << c.x << "," << c.y;
        EXPECT_EQ(platform::LiveProcInstances(), 0) << "the filter outlived the run";
    }
}

// Another program took the saver's desktop window away; the backend has put
// a new one in its place. A protected saver goes on (here until the quit at
// +1000), an unprotected one ends at once as after a key.
TEST_F(FrameEntryTest, AWindowTakenAwayEndsTheSaverOnlyWithoutProtection) {
    // Set once for all cases, as it stays in force across Fresh. It is cleared at the end so that
    // later tests run without it.
    platform::SetWindowLostHandler(&SaverWindowLost);
    struct Case {
        const char* settings;
        bool ends;
    } cases[] = {
        {"", true},
        {"[ScreenSaver.Bez]\r\nPWProtected=0\r\n", true},
        {"[ScreenSaver.Bez]\r\nPWProtected=1\r\n[ScreenSaver]\r\nPassword=XYZ\r\n", false},
    };
    for (const Case& c : cases) {
        Fresh();
        writeIni(c.settings);
        SetCursorPos(100, 100);
        DWORD lostAt = 0;
        // Waits until the saver window has a backend window, since the event must name that one
        // and not the HWND. If this is at tick 1000, the loss comes at 1100 and the quit at 2100,
        // so an end before 2100 can only be due to the loss.
        backend_->onIdle([&] {
            platform::Window* w = platform::FindWindowRecord(RunSaverWindow());
            if (!w || !w->backendWindow) return true;
            lostAt = backend_->ticks() + 100;
            BackendEvent lost;
            lost.type = BackendEvent::Type::WindowLost;
            lost.window = w->backendWindow;
            backend_->queueAt(lostAt, lost);
            BackendEvent quit;
            quit.type = BackendEvent::Type::Quit;
            backend_->queueAt(lostAt + 1000, quit);
            return false;
        });
        EXPECT_EQ(SaverEntry(kInstance, 0, "/s", SW_SHOWNORMAL), 0);
        // Had the handler never found the window, lostAt would still be 0 and the comparisons
        // below would say nothing.
        ASSERT_NE(lostAt, 0u);
        EXPECT_EQ(backend_->ticks() < lostAt + 1000, c.ends) << c.settings;
        EXPECT_GE(backend_->ticks(), lostAt);
    }
    platform::SetWindowLostHandler(nullptr);
}

// Closes the setup dialog as soon as it is up and tells what owned it.
struct SetupWatcher {
    bool shown = false;
    HWND owner = 0;
    HWND startWindow = 0;
    INT16 button = IDCANCEL; // how the dialog is left
    void Install(platform::HeadlessBackend* backend) {
        backend->onIdle([this] {
            HWND active = GetActiveWindow();
            if (active == 0 || active == startWindow) return true;
            shown = true;
            // Read while the dialog is still up, because its handle is of no use once it has
            // closed.
            owner = GetWindow(active, GW_OWNER);
            // Posted and not sent, so that the dialog's own loop picks up the command after this
            // handler has returned.
            PostMessage(active, WM_COMMAND, static_cast<WPARAM>(button), 0);
            return false;
        });
    }
};

TEST_F(FrameEntryTest, PreviousInstanceEndsSaverModeAtOnceButNotSetup) {
    SetCursorPos(100, 100);
    WatchSaverWindow();
    // Never reached if the saver is refused; it is there to end the run, and fail the tick check,
    // should the saver start after all.
    backend_->queueAt(1400, KeyDownEvent(VK_SPACE));
    EXPECT_EQ(SaverEntry(kInstance, 2, "/s", SW_SHOWNORMAL), 0);
    EXPECT_EQ(seenSaver_, 0);
    EXPECT_LT(backend_->ticks(), 1400u);
    WNDCLASS wc{};
    // The refused run leaves no saver class registered either.
    EXPECT_FALSE(GetClassInfo(kInstance, "WindowsScreenSaverClass", &wc));
    // Setup mode is not restricted.
    Fresh();
    // Left with OK this time: the exit code is the same as after Cancel.
    SetupWatcher watcher;
    watcher.button = IDOK;
    watcher.Install(backend_);
    EXPECT_EQ(SaverEntry(kInstance, 2, "/x", SW_SHOWNORMAL), 1);
    EXPECT_TRUE(watcher.shown);
}

// A settings file that exists but cannot be read could hide a set
// protection flag: the saver says so in one line and does not start, rather
// than end on the first key of a screen its user asked to lock.
TEST_F(FrameEntryTest, AnUnreadableSettingsFileKeepsTheSaverFromStartingUnlessAHostLocks) {
    // The protection flag stands at the very start, but a comment line of 17 << 20 = 17825792
    // bytes makes the file too big to be read. What could be read of it must not be acted on.
    const std::string big = "[ScreenSaver.Bez]\nPWProtected=1\n;" + std::string(17 << 20, 'x');
    // The second string is a marker and not file contents: it asks for a directory at the path of
    // the settings file.
    for (const std::string& contents : {big, std::string("directory")}) {
        SCOPED_TRACE(contents.size());
        Fresh();
        // Whatever the round before left has to go first, as neither a file nor a directory can be
        // made in place of the other.
        std::filesystem::remove_all(iniPath());
        if (contents == "directory")
            std::filesystem::create_directory(iniPath());
        else
            writeIni(contents);
        SetCursorPos(100, 100);
        WatchSaverWindow();
        backend_->queueAt(1400, KeyDownEvent(VK_SPACE));
        testing::internal::CaptureStderr();
        EXPECT_EQ(SaverEntry(kInstance, 0, "/s", SW_SHOWNORMAL), SETTINGS_UNREADABLE_EXIT_CODE);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(seenSaver_, 0);
        EXPECT_LT(backend_->ticks(), 1400u) << "it ends at once";
        // The first line break is also the last character, so there is exactly one line. Empty
        // output would pass here too, since npos equals a size of 0 minus 1, but the next check
        // rules it out.
        EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
        // A search from the back that may start only at position 0 tests whether the text begins
        // with this prefix; the reason after it differs between the two rounds.
        EXPECT_EQ(err.rfind("dud: cannot read the settings from " + iniPath() + ": ", 0), 0u)
            << err;
    }
    // Under a host that locks the screen itself the saver runs, with the line.
    Fresh();
    // The settings path is still the directory that the second round made, which is the reason the
    // message below gives.
    WatchSaverWindow();
    BackendEvent quit;
    quit.type = BackendEvent::Type::Quit;
    backend_->queueAt(1400, quit);
    testing::internal::CaptureStderr();
    SaverEntry(kInstance, 0, "/s", SW_SHOWNORMAL, {}, true);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(seenSaver_, 0);
    EXPECT_EQ(err, "dud-hack: cannot read the settings from " + iniPath() +
                       ": it is a directory; the defaults are used\n");
}

TEST_F(FrameEntryTest, CommandLineIsComparedWholeWithoutRegardToCase) {
    // SetupOwned means that the dialog belongs to the window active at the start, SetupUnowned
    // that it has no owner. A space before or after the letter, or an argument behind it, is
    // enough to turn a saver or owned-setup switch into unowned setup.
    enum Mode { Saver, SetupOwned, SetupUnowned };
    struct Case {
        const char* text;
        Mode mode;
    } cases[] = {
        {"/s", Saver},         {"-s", Saver},          {"s", Saver},
        {"/S", Saver},         {"-S", Saver},          {"S", Saver},
        {"/c", SetupOwned},    {"-c", SetupOwned},     {"c", SetupOwned},
        {"/C", SetupOwned},    {"-C", SetupOwned},     {"C", SetupOwned},
        {"", SetupUnowned},    {"/x", SetupUnowned},   {"/p 1234", SetupUnowned},
        {" /s", SetupUnowned}, {"/s ", SetupUnowned},  {"/s 5", SetupUnowned},
        {" /c", SetupUnowned}, {"/c 1", SetupUnowned}, {"ss", SetupUnowned},
        {"/", SetupUnowned},   {"/a", SetupUnowned},
    };
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.hInstance = kInstance;
    wc.lpszClassName = "FrameTestDesktopApplet";
    for (const Case& c : cases) {
        Fresh();
        // Registered again in each round, because Fresh starts a platform that does not have the
        // class yet.
        ASSERT_NE(RegisterClass(&wc), 0);
        // The window that is active when the program starts.
        HWND applet = CreateWindowEx(0, "FrameTestDesktopApplet", "Applet", WS_POPUP | WS_VISIBLE,
                                     10, 10, 200, 100, 0, 0, kInstance, nullptr);
        ASSERT_NE(applet, 0);
        SetActiveWindow(applet);
        ASSERT_EQ(GetActiveWindow(), applet);
        SetCursorPos(100, 100);
        SetupWatcher watcher;
        // The applet is already active when the first wait comes; the watcher must pass over it
        // and wait for the dialog.
        watcher.startWindow = applet;
        WatchSaverWindow();
        if (c.mode == Saver) {
            backend_->queueAt(1200, KeyDownEvent(VK_SPACE));
        } else {
            watcher.Install(backend_);
        }
        INT16 code = SaverEntry(kInstance, 0, c.text, SW_SHOWNORMAL);
        if (c.mode == Saver) {
            EXPECT_EQ(code, 0) << '"' << c.text << '"';
            EXPECT_NE(seenSaver_, 0) << '"' << c.text << '"';
        } else {
            EXPECT_EQ(code, 1) << '"' << c.text << '"';
            EXPECT_EQ(seenSaver_, 0) << '"' << c.text << '"';
            EXPECT_TRUE(watcher.shown) << '"' << c.text << '"';
            // The applet was active in every case, so a 0 here shows that the program chose to
            // have no owner and not that there was none to find.
            EXPECT_EQ(watcher.owner, c.mode == SetupOwned ? applet : 0) << '"' << c.text << '"';
            EXPECT_EQ(platform::LiveProcInstances(), 0) << '"' << c.text << '"';
        }
    }
}

// A filter installed before the program's own: it sees what the F1 filter
// passes along the chain.
struct ChainRecorder {
    // The four lists grow together: the same index in each belongs to the same message.
    std::vector<UINT> messages;
    std::vector<INT16> codes;
    std::vector<HWND> windows;
    std::vector<WPARAM> wParams;
};
// A filter procedure gets no pointer of its own, so the recorder is reached through this global.
// While it is null, messages pass through unrecorded.
ChainRecorder* g_recorder = nullptr;
HOOKPROC g_recorderNext = nullptr;

LRESULT RecordingFilter(INT16 code, WPARAM wParam, LPARAM lParam) {
    // Negative codes must be passed on without being looked at, by the rules for hooks, so they
    // leave no trace in the recorder.
    if (code >= 0 && g_recorder) {
        g_recorder->codes.push_back(code);
        const MSG* m = reinterpret_cast<const MSG*>(lParam);
        g_recorder->messages.push_back(m->message);
        g_recorder->windows.push_back(m->hwnd);
        g_recorder->wParams.push_back(m->wParam);
    }
    // The filter answers nothing itself; the result is that of the rest of the chain, so recording
    // does not change what the caller sees.
    return DefHookProc(code, wParam, lParam, &g_recorderNext);
}

// The run is made by hand here, so that messages can be given to the filter with no dialog loop
// going on around it.
class FrameHelpFilterTest : public FrameEntryTest {
  protected:
    void SetUp() override {
        FrameEntryTest::SetUp();
        g_recorder = &recorder_;
        g_recorderNext = SetWindowsHook(WH_MSGFILTER, RecordingFilter);
        // The run comes first, as the strings and the filter's state are kept in it.
        run_.emplace(kInstance);
        LoadFrameStrings();
        ASSERT_TRUE(InstallHelpFilter());
        ASSERT_EQ(run_->helpRequestMessage, RegisterWindowMessage("ScreenSaver.Bez"));

        WNDCLASS wc{};
        wc.lpfnWndProc = DefWindowProc;
        wc.hInstance = kInstance;
        wc.lpszClassName = "FrameTestWindow";
        ASSERT_NE(RegisterClass(&wc), 0);
        // A saver window, a dialog box it owns, a group box in the dialog
        // and an edit field in the group box.
        saver_ = Make(WS_POPUP | WS_VISIBLE, 0);
        // For a popup the last argument is the owner, for the two children below it is the parent.
        // The tests depend on this difference: a search up the parents must stop at the dialog.
        dialog_ = Make(WS_POPUP | WS_VISIBLE, saver_);
        group_ = Make(WS_CHILD | WS_VISIBLE, dialog_);
        edit_ = Make(WS_CHILD | WS_VISIBLE, group_);
    }
    void TearDown() override {
        // The reverse of SetUp. The filter goes while the run still exists, because its link to
        // the next filter, helpFilterPrevious, is a field of the run.
        RemoveHelpFilter();
        run_.reset();
        UnhookWindowsHook(WH_MSGFILTER, RecordingFilter);
        // It points into this fixture object, which is about to be destroyed.
        g_recorder = nullptr;
        FrameEntryTest::TearDown();
    }
    HWND Make(DWORD style, HWND parent) {
        HWND h = CreateWindowEx(0, "FrameTestWindow", "", style, 0, 0, 50, 50, parent, 0, kInstance,
                                nullptr);
        EXPECT_NE(h, 0);
        return h;
    }
    // The windows that got the help request since the last call.
    std::vector<HWND> HelpRequests() {
        std::vector<HWND> out;
        MSG m{};
        // Empties the queue, so a second call reports only requests posted after the first. Other
        // messages are dispatched as a normal loop would do, and do not count.
        while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) {
            if (m.message == run_->helpRequestMessage) {
                EXPECT_EQ(m.wParam, 0);
                EXPECT_EQ(m.lParam, 0);
                out.push_back(m.hwnd);
                continue;
            }
            DispatchMessage(&m);
        }
        return out;
    }
    static MSG Msg(HWND hwnd, UINT message, WPARAM wParam) {
        MSG m{};
        m.hwnd = hwnd;
        m.message = message;
        m.wParam = wParam;
        return m;
    }
    std::optional<FrameRun> run_;
    ChainRecorder recorder_;
    HWND saver_ = 0, dialog_ = 0, group_ = 0, edit_ = 0;
};

TEST_F(FrameHelpFilterTest, F1InADialogPostsTheHelpRequestToTheDialogItself) {
    // From the edit field the dialog is two parents up, from the group box one, and the dialog
    // itself is where the search ends. It must not go on to the saver window that owns the dialog.
    for (HWND from : {edit_, group_, dialog_}) {
        MSG m = Msg(from, WM_KEYDOWN, VK_F1);
        EXPECT_NE(CallMsgFilter(&m, MSGF_DIALOGBOX), 0);
        EXPECT_EQ(HelpRequests(), std::vector<HWND>{dialog_});
    }
    // The key press counts as handled: nothing further down the chain saw it.
    EXPECT_TRUE(recorder_.messages.empty());
}

TEST_F(FrameHelpFilterTest, OtherInputIsPassedAlongTheChainUnchanged) {
    // Each case is one step away from the F1 press, in the message or in the key. WM_CHAR with
    // VK_F1 is a real one: the value is 0x70, the character code of a small p.
    struct Case {
        UINT message;
        WPARAM wParam;
    } cases[] = {{WM_KEYDOWN, 'A'}, {WM_SYSKEYDOWN, VK_F1}, {WM_KEYUP, VK_F1},
                 {WM_CHAR, VK_F1},  {WM_KEYDOWN, VK_F4},    {WM_LBUTTONDOWN, VK_F1}};
    for (const Case& c : cases) {
        MSG m = Msg(edit_, c.message, c.wParam);
        EXPECT_EQ(CallMsgFilter(&m, MSGF_DIALOGBOX), 0);
    }
    EXPECT_TRUE(HelpRequests().empty());
    // One record for each case, in order, which lets the loop below compare by index.
    ASSERT_EQ(recorder_.messages.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(recorder_.messages[i], cases[i].message);
        EXPECT_EQ(recorder_.codes[i], MSGF_DIALOGBOX);
    }
}

TEST_F(FrameHelpFilterTest, MenusAndOtherModalLoopsAreNeitherHandledNorPassedOn) {
    // Neither code is negative, so the recorder would have noted these messages if they had been
    // passed on.
    for (INT16 code : {MSGF_MESSAGEBOX, MSGF_MENU}) {
        MSG m = Msg(edit_, WM_KEYDOWN, VK_F1);
        EXPECT_EQ(CallMsgFilter(&m, code), 0);
    }
    EXPECT_TRUE(HelpRequests().empty());
    EXPECT_TRUE(recorder_.messages.empty());
}

TEST_F(FrameHelpFilterTest, F1WithoutAWindowPostsNothing) {
    // Leaves a handle that no longer names a window, to be tried next to the null handle.
    DestroyWindow(edit_);
    for (HWND from : {HWND{0}, edit_}) {
        MSG m = Msg(from, WM_KEYDOWN, VK_F1);
        CallMsgFilter(&m, MSGF_DIALOGBOX);
    }
    EXPECT_TRUE(HelpRequests().empty());
}

TEST_F(FrameHelpFilterTest, NegativeCodesGoStraightAlongTheChain) {
    MSG m = Msg(edit_, WM_KEYDOWN, VK_F1);
    // The recorder ignores negative codes, so the test compares results instead: the filter must
    // answer what the chain answers when called directly. A copy of the link is used so that this
    // direct call works on its own variable.
    HOOKPROC saved = run_->helpFilterPrevious;
    EXPECT_EQ(HELPMESSAGEFILTERHOOKFUNCTION(-1, 0, reinterpret_cast<LPARAM>(&m)),
              DefHookProc(-1, 0, reinterpret_cast<LPARAM>(&m), &saved));
    EXPECT_TRUE(HelpRequests().empty());
}

TEST_F(FrameEntryTest, FilterIsActiveOnlyWhileTheProgramRuns) {
    SetCursorPos(100, 100);
    LRESULT during = -1;
    HWND posted = 0, saver = 0;
    UINT helpRequest = 0;
    // Once the saver window is up, the handler plays the part of a dialog loop and offers an F1
    // press to the filter that the entry routine installed.
    backend_->onIdle([&] {
        saver = RunSaverWindow();
        if (!IsWindow(saver)) return true;
        helpRequest = CurrentRun().helpRequestMessage;
        MSG m{};
        m.hwnd = saver;
        m.message = WM_KEYDOWN;
        m.wParam = VK_F1;
        during = CallMsgFilter(&m, MSGF_DIALOGBOX);
        MSG found{};
        // The range holds just this one message, and it is left in the queue for the saver's own
        // loop to take.
        if (PeekMessage(&found, saver, helpRequest, helpRequest, PM_NOREMOVE)) {
            posted = found.hwnd;
        }
        backend_->queueAt(backend_->ticks() + 100, KeyDownEvent('Q'));
        return false;
    });
    EXPECT_EQ(SaverEntry(kInstance, 0, "/s", SW_SHOWNORMAL), 0);
    EXPECT_NE(during, 0);
    EXPECT_EQ(posted, saver);
    // Registered under the section name, which compares without case.
    EXPECT_EQ(helpRequest, RegisterWindowMessage("SCREENSAVER.BEZ"));
    EXPECT_NE(helpRequest, 0);
    MSG m{};
    m.hwnd = saver;
    m.message = WM_KEYDOWN;
    m.wParam = VK_F1;
    // The same press as before, now answered with 0: the filter went away with the run.
    EXPECT_EQ(CallMsgFilter(&m, MSGF_DIALOGBOX), 0);
    EXPECT_EQ(platform::LiveProcInstances(), 0);
}

// The whole road: F1 typed into the setup dialog reaches the filter that the
// entry routine installed, which posts the help request to the dialog box
// (not to the control with the focus) and keeps the key from the dialog.
TEST_F(FrameEntryTest, F1InTheSetupDialogBecomesAHelpRequestToTheDialog) {
    ChainRecorder recorder;
    g_recorder = &recorder;
    g_recorderNext = SetWindowsHook(WH_MSGFILTER, RecordingFilter);
    HWND dialog = 0, focus = 0;
    UINT helpRequest = 0;
    // Stage 0 waits for the dialog and types F1. The next wait comes only after that key has been
    // handled, so stage 1 can close the dialog without cutting the test short.
    int stage = 0;
    backend_->onIdle([&] {
        if (stage == 0) {
            dialog = GetActiveWindow();
            if (dialog == 0) return true;
            helpRequest = CurrentRun().helpRequestMessage;
            focus = GetFocus();
            backend_->key(VK_F1);
            stage = 1;
            return true;
        }
        PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
        return false;
    });
    EXPECT_EQ(SaverEntry(kInstance, 0, "", SW_SHOWNORMAL), 1);
    UnhookWindowsHook(WH_MSGFILTER, RecordingFilter);
    g_recorder = nullptr;

    ASSERT_NE(dialog, 0);
    ASSERT_NE(focus, 0);
    EXPECT_NE(focus, dialog);
    // The posted request is itself a message that the dialog's loop offers to the filters. The F1
    // filter passes it along, as it is no F1 press, and so the recorder can count it.
    int helpRequests = 0;
    for (std::size_t i = 0; i < recorder.messages.size(); ++i) {
        UINT msg = recorder.messages[i];
        if (msg == helpRequest) {
            ++helpRequests;
            EXPECT_EQ(recorder.windows[i], dialog);
        }
        EXPECT_FALSE(msg == WM_KEYDOWN && recorder.wParams[i] == VK_F1)
            << "the F1 press went on down the chain";
        EXPECT_EQ(recorder.codes[i], MSGF_DIALOGBOX);
    }
    EXPECT_EQ(helpRequests, 1);
    // The release is not the filter's business and went on.
    bool sawRelease = false;
    for (std::size_t i = 0; i < recorder.messages.size(); ++i) {
        if (recorder.messages[i] == WM_KEYUP && recorder.wParams[i] == VK_F1) sawRelease = true;
    }
    EXPECT_TRUE(sawRelease);
}

} // namespace
