#include "frame/frame_run.h"
#include "frame/saver_default_proc.h"
#include "platform/backend/headless/headless.h"
#include "program/entry.h"
#include "test_saver_window.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// What the password check saw and answers; the fixture installs it in place
// of the real one so that refusals and the re-entrant prompt can be driven.
struct FakeCheck {
    int calls = 0;
    HWND window = 0;
    WORD answer = 1;
    std::function<void()> whilePromptUp;
};
FakeCheck* g_check = nullptr;

WORD FakeCheckProc(HWND saverWindow) {
    ++g_check->calls;
    g_check->window = saverWindow;
    if (g_check->whilePromptUp) g_check->whilePromptUp();
    return g_check->answer;
}

LRESULT TestSaverProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return SaverDefaultProc(hwnd, msg, wParam, lParam);
}

class FrameSaverDefaultProcTest : public ::testing::Test {
  protected:
    void SetUp() override {
        backend_ = &platform::UseHeadless(640, 480, 1000);
        g_check = &check_;

        ASSERT_NO_FATAL_FAILURE(
            test_support::OpenTestSaver("FrameTestSaver", TestSaverProc, &hwnd_));
        // Creation under the pointer may already have recorded a reference.
        DrainQueue();
        Restart();
    }
    // The default procedure's values as at start, with the fake check.
    void Restart() {
        StartRecord(hwnd_);
        check_.calls = 0;
        check_.window = 0;
    }
    // Gives the window its default-procedure record as at start, with the
    // fake check.
    static void StartRecord(HWND hwnd) {
        auto fresh = std::make_unique<SaverDefaultStateRecord>();
        fresh->passwordCheck = FakeCheckProc;
        SetWindowData(hwnd, std::move(fresh));
    }
    void TearDown() override { g_check = nullptr; }
    FrameRun run_{1};

    // Handles what creation and earlier calls posted; answers how many
    // WM_CLOSE messages were among them (they are not dispatched).
    int DrainQueue() {
        int closes = 0;
        MSG m{};
        while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) {
            if (m.message == WM_CLOSE && m.hwnd == hwnd_) {
                ++closes;
                continue;
            }
            if (m.message == WM_QUIT) continue;
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
        return closes;
    }

    LRESULT MoveTo(INT16 x, INT16 y) {
        SetCursorPos(x, y);
        return SendMessage(hwnd_, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
    }

    platform::HeadlessBackend* backend_ = nullptr;
    FakeCheck check_;
    HWND hwnd_ = 0;
};

TEST_F(FrameSaverDefaultProcTest, MovementEndsOnlyBeyondThreePixelsFromTheReference) {
    struct Case {
        INT16 x, y;
        bool ends;
    } cases[] = {
        {100, 100, false}, {102, 101, false}, {101, 102, false}, {97, 100, false},
        {100, 97, false},  {99, 98, false},   {102, 102, true},  {96, 100, true},
        {100, 104, true},  {103, 101, true},  {98, 102, true},   {300, 300, true},
    };
    for (const Case& c : cases) {
        Restart();
        // The first movement, however far, only records the reference.
        MoveTo(100, 100);
        EXPECT_EQ(check_.calls, 0);
        MoveTo(c.x, c.y);
        EXPECT_EQ(check_.calls, c.ends ? 1 : 0) << c.x << "," << c.y;
        EXPECT_EQ(DrainQueue(), c.ends ? 1 : 0) << c.x << "," << c.y;
    }
}

TEST_F(FrameSaverDefaultProcTest, PositionComesFromTheCursorNotFromTheMessage) {
    MoveTo(200, 200);
    // The message claims a far point; the cursor has not moved.
    SendMessage(hwnd_, WM_MOUSEMOVE, 0, MAKELPARAM(400, 400));
    EXPECT_EQ(check_.calls, 0);
    // And the other way round: the cursor moved, the message says it did not.
    SetCursorPos(210, 200);
    SendMessage(hwnd_, WM_MOUSEMOVE, 0, MAKELPARAM(200, 200));
    EXPECT_EQ(check_.calls, 1);
}

TEST_F(FrameSaverDefaultProcTest, SmallMovementsAddUpAgainstTheFirstPosition) {
    MoveTo(50, 50);
    for (INT16 x = 51; x <= 53; ++x)
        MoveTo(x, 50);
    EXPECT_EQ(check_.calls, 0);
    MoveTo(54, 50);
    EXPECT_EQ(check_.calls, 1);
}

TEST_F(FrameSaverDefaultProcTest, FirstMovementAfterStartNeverEnds) {
    SetCursorPos(600, 20);
    SendMessage(hwnd_, WM_MOUSEMOVE, 0, 0);
    EXPECT_EQ(check_.calls, 0);
    EXPECT_EQ(DrainQueue(), 0);
}

TEST_F(FrameSaverDefaultProcTest, DeactivationRunsTheMouseTest) {
    for (UINT msg : {WM_ACTIVATE, WM_ACTIVATEAPP}) {
        Restart();
        SetCursorPos(300, 300);
        SendMessage(hwnd_, msg, 0, 0); // no reference yet: records one
        EXPECT_EQ(check_.calls, 0);
        SetCursorPos(302, 301);
        SendMessage(hwnd_, msg, 0, 0);
        EXPECT_EQ(check_.calls, 0);
        // Activation never tests the mouse, however far it went.
        SetCursorPos(10, 10);
        SendMessage(hwnd_, msg, 1, 0);
        EXPECT_EQ(check_.calls, 0);
        SendMessage(hwnd_, msg, 0, 0);
        EXPECT_EQ(check_.calls, 1) << msg;
        DrainQueue();
    }
}

TEST_F(FrameSaverDefaultProcTest, KeysAndButtonPressesEndButReleasesAndDoubleClicksDoNot) {
    struct Case {
        UINT msg;
        WPARAM wParam;
        bool ends;
    } cases[] = {
        {WM_KEYDOWN, VK_SHIFT, true}, {WM_KEYDOWN, 'A', true},       {WM_SYSKEYDOWN, VK_F4, true},
        {WM_LBUTTONDOWN, 0, true},    {WM_RBUTTONDOWN, 0, true},     {WM_MBUTTONDOWN, 0, true},
        {WM_KEYUP, 'A', false},       {WM_SYSKEYUP, VK_MENU, false}, {WM_CHAR, 'a', false},
        {WM_LBUTTONUP, 0, false},     {WM_RBUTTONUP, 0, false},      {WM_MBUTTONUP, 0, false},
        {WM_LBUTTONDBLCLK, 0, false}, {WM_RBUTTONDBLCLK, 0, false},  {WM_MBUTTONDBLCLK, 0, false},
    };
    for (const Case& c : cases) {
        Restart();
        SendMessage(hwnd_, c.msg, c.wParam, 0);
        EXPECT_EQ(check_.calls, c.ends ? 1 : 0) << std::hex << c.msg;
        EXPECT_EQ(check_.window, c.ends ? hwnd_ : HWND{0});
        EXPECT_EQ(DrainQueue(), c.ends ? 1 : 0) << std::hex << c.msg;
    }
}

TEST_F(FrameSaverDefaultProcTest, ButtonNudgeMovesThePointerThenRequestsTheEnd) {
    struct Case {
        INT16 x, y;   // where the button goes down
        INT16 ex, ey; // where the nudge leaves the pointer
    } cases[] = {
        {100, 100, 101, 99},
        {0, 0, 1, 0},         // the row above the screen is clipped
        {639, 479, 638, 478}, // clipped in both directions: step back left
        {639, 200, 639, 199}, // clipped in one direction only
    };
    for (const Case& c : cases) {
        Restart();
        POINT seen{};
        check_.whilePromptUp = [&] { GetCursorPos(&seen); };
        SetCursorPos(c.x, c.y);
        SendMessage(hwnd_, WM_LBUTTONDOWN, 0, 0);
        EXPECT_EQ(check_.calls, 1);
        // The nudge is done before the check runs.
        EXPECT_EQ(seen.x, c.ex) << c.x << "," << c.y;
        EXPECT_EQ(seen.y, c.ey) << c.x << "," << c.y;
        DrainQueue();
    }
}

TEST_F(FrameSaverDefaultProcTest, SecondEndRequestIsSwallowedOnceTheEndIsGranted) {
    SendMessage(hwnd_, WM_KEYDOWN, 'A', 0);
    EXPECT_EQ(check_.calls, 1);
    EXPECT_EQ(SendMessage(hwnd_, WM_KEYDOWN, 'B', 0), 0);
    EXPECT_EQ(SendMessage(hwnd_, WM_LBUTTONDOWN, 0, 0), 0);
    MoveTo(100, 100);
    EXPECT_EQ(MoveTo(400, 400), 0);
    EXPECT_EQ(check_.calls, 1);
    EXPECT_EQ(DrainQueue(), 1) << "exactly one close request";
}

TEST_F(FrameSaverDefaultProcTest, InputWhileThePromptIsUpIsSwallowed) {
    MoveTo(100, 100);
    std::vector<LRESULT> answers;
    LRESULT ncDeactivate = -7;
    check_.answer = 0;
    check_.whilePromptUp = [&] {
        answers.push_back(SendMessage(hwnd_, WM_KEYDOWN, 'X', 0));
        answers.push_back(SendMessage(hwnd_, WM_SYSKEYDOWN, 'X', 0));
        answers.push_back(SendMessage(hwnd_, WM_RBUTTONDOWN, 0, 0));
        SetCursorPos(500, 400);
        answers.push_back(SendMessage(hwnd_, WM_MOUSEMOVE, 0, 0));
        // The prompt must be able to take the activation.
        ncDeactivate = SendMessage(hwnd_, WM_NCACTIVATE, 0, 0);
    };
    SendMessage(hwnd_, WM_KEYDOWN, 'A', 0);
    EXPECT_EQ(check_.calls, 1) << "a second prompt opened over the first";
    EXPECT_EQ(answers, (std::vector<LRESULT>{0, 0, 0, 0}));
    EXPECT_EQ(ncDeactivate, DefWindowProc(hwnd_, WM_NCACTIVATE, 0, 0));
    EXPECT_NE(ncDeactivate, 0);
    EXPECT_EQ(DrainQueue(), 0);
    // Refused: the saver runs on and the next key asks again.
    EXPECT_EQ(SaverDefaultStateOf(hwnd_)->promptActive, 0);
    check_.whilePromptUp = nullptr;
    SendMessage(hwnd_, WM_KEYDOWN, 'A', 0);
    EXPECT_EQ(check_.calls, 2);
}

TEST_F(FrameSaverDefaultProcTest, RefusedMovementForgetsTheReferenceRefusedKeyDoesNot) {
    check_.answer = 0;
    MoveTo(100, 100);
    MoveTo(110, 100);
    EXPECT_EQ(check_.calls, 1);
    // A new reference is recorded where the pointer is next seen...
    MoveTo(200, 200);
    EXPECT_EQ(check_.calls, 1);
    MoveTo(203, 200);
    EXPECT_EQ(check_.calls, 1);
    // ...and counts from there on.
    MoveTo(204, 200);
    EXPECT_EQ(check_.calls, 2);

    // After a refused key press the reference stays where it was.
    MoveTo(300, 300);
    EXPECT_EQ(check_.calls, 2);
    SendMessage(hwnd_, WM_KEYDOWN, 'K', 0);
    EXPECT_EQ(check_.calls, 3);
    MoveTo(298, 301);
    EXPECT_EQ(check_.calls, 3);
    MoveTo(296, 300);
    EXPECT_EQ(check_.calls, 4);
    EXPECT_EQ(DrainQueue(), 0);
}

TEST_F(FrameSaverDefaultProcTest, RefusalGivesTheFocusBackToTheSaver) {
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.hInstance = 1;
    wc.lpszClassName = "FrameTestPrompt";
    ASSERT_NE(RegisterClass(&wc), 0);
    HWND prompt = CreateWindowEx(0, "FrameTestPrompt", "", WS_POPUP | WS_VISIBLE, 10, 10, 50, 50,
                                 hwnd_, 0, 1, nullptr);
    ASSERT_NE(prompt, 0);
    check_.answer = 0;
    check_.whilePromptUp = [&] {
        SetFocus(prompt);
        EXPECT_EQ(GetFocus(), prompt);
    };
    SendMessage(hwnd_, WM_KEYDOWN, 'A', 0);
    EXPECT_EQ(GetFocus(), hwnd_);
    DestroyWindow(prompt);
}

TEST_F(FrameSaverDefaultProcTest, NcActivateRefusesDeactivationWhileNoPromptIsUp) {
    EXPECT_EQ(SendMessage(hwnd_, WM_NCACTIVATE, 0, 0), 0);
    EXPECT_EQ(SendMessage(hwnd_, WM_NCACTIVATE, 1, 0), DefWindowProc(hwnd_, WM_NCACTIVATE, 1, 0));
}

TEST_F(FrameSaverDefaultProcTest, CloseAndScreenSaveCommandsAreDropped) {
    EXPECT_EQ(SendMessage(hwnd_, WM_SYSCOMMAND, SC_CLOSE, 0), 0);
    EXPECT_EQ(SendMessage(hwnd_, WM_SYSCOMMAND, SC_SCREENSAVE, 0), 0);
    DrainQueue();
    EXPECT_TRUE(IsWindow(hwnd_));
    EXPECT_EQ(check_.calls, 0);
    // Not exactly SC_CLOSE: the platform's default handling closes the window.
    SendMessage(hwnd_, WM_SYSCOMMAND, SC_CLOSE | 0x0002, 0);
    DrainQueue();
    EXPECT_FALSE(IsWindow(hwnd_));
}

TEST_F(FrameSaverDefaultProcTest, SetCursorHidesThePointer) {
    SetCursor(LoadCursor(0, 32512));
    ASSERT_TRUE(backend_->cursorShown());
    SendMessage(hwnd_, WM_SETCURSOR, hwnd_, 1);
    EXPECT_FALSE(backend_->cursorShown());
}

TEST_F(FrameSaverDefaultProcTest, DestroyPostsQuitWithZeroWhateverHappened) {
    SendMessage(hwnd_, WM_KEYDOWN, 'A', 0); // end granted, close posted
    MSG m{};
    // The posted close destroys the window; its destruction ends the loop.
    while (GetMessage(&m, 0, 0, 0) > 0)
        DispatchMessage(&m);
    EXPECT_EQ(m.message, WM_QUIT);
    EXPECT_EQ(m.wParam, 0);
    EXPECT_FALSE(IsWindow(hwnd_));

    // Destroyed without any input, the quit message is posted all the same.
    HWND other = CreateWindowEx(0, "FrameTestSaver", "", WS_POPUP, 0, 0, 10, 10, 0, 0, 1, nullptr);
    ASSERT_NE(other, 0);
    DestroyWindow(other);
    ASSERT_TRUE(PeekMessage(&m, 0, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(m.wParam, 0);
}

// The saver runs a window on each monitor. There is one pointer: a window
// that has seen none yet measures from where another saw it, and a refused
// request makes them all measure afresh. There is one end request between
// them, and its prompt opens over the window of the pointer's monitor.
TEST_F(FrameSaverDefaultProcTest, SaverWindowsMeasureOnePointerAndShareTheEndRequest) {
    HWND other = CreateWindowEx(WS_EX_TOPMOST, "FrameTestSaver", "", WS_POPUP | WS_VISIBLE, 0, 0,
                                320, 240, 0, 0, 1, nullptr);
    ASSERT_NE(other, 0);
    // Creation under the pointer may have recorded references.
    DrainQueue();
    StartRecord(other);
    Restart();
    auto moveOther = [&](INT16 x, INT16 y) {
        SetCursorPos(x, y);
        SendMessage(other, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
    };

    MoveTo(100, 100);
    moveOther(102, 101); // within three pixels of where the first window saw it
    EXPECT_EQ(check_.calls, 0);
    check_.answer = 0;
    moveOther(300, 300);
    EXPECT_EQ(check_.calls, 1);
    // Asked over the window that covers the pointer's monitor, whichever asked.
    EXPECT_EQ(check_.window, hwnd_);
    EXPECT_EQ(SaverDefaultStateOf(hwnd_)->mouseReferenceSet, 0);
    EXPECT_EQ(SaverDefaultStateOf(other)->mouseReferenceSet, 0);

    // Afresh: a movement records, the next within three pixels stays.
    MoveTo(310, 300);
    moveOther(312, 301);
    EXPECT_EQ(check_.calls, 1);

    // The other is granted; from then on every saver window swallows input,
    // not only the one that asked.
    check_.answer = 1;
    SendMessage(other, WM_KEYDOWN, 'A', 0);
    EXPECT_EQ(check_.calls, 2);
    SendMessage(hwnd_, WM_KEYDOWN, 'A', 0);
    MoveTo(500, 400);
    SendMessage(other, WM_KEYDOWN, 'A', 0);
    EXPECT_EQ(check_.calls, 2);
    EXPECT_EQ(SaverDefaultStateOf(hwnd_)->promptActive, 1);
    EXPECT_EQ(SaverDefaultStateOf(other)->promptActive, 1);
    DestroyWindow(other);
    DrainQueue();
}

} // namespace
