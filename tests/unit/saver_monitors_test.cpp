// The saver on several monitors, on the headless backend: a saver window
// with a scene of its own size on each monitor, as monitors come and go.
#include "curves/saver_state.h"
#include "frame/saver_monitors.h"
#include "platform/backend/headless/headless.h"
#include "program/entry.h"
#include "temp_windir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <tuple>
#include <vector>

namespace {

using platform::BackendEvent;
using platform::BackendOutput;

BackendOutput Output(int id, int x, int y, int w, int h) {
    BackendOutput o;
    o.id = id;
    o.x = x;
    o.y = y;
    o.width = w;
    o.height = h;
    return o;
}

using Box = std::tuple<int, int, int, int>;

// How many idle moments a test waits for a change of monitors to be handled.
constexpr int kPatience = 50;

// Each saver window's place, and the size its scene is drawn at.
std::set<Box> Places() {
    std::set<Box> out;
    for (HWND h : SaverWindows()) {
        RECT r{};
        GetWindowRect(h, &r);
        out.insert({r.left, r.top, r.right - r.left, r.bottom - r.top});
    }
    return out;
}

std::set<Box> Scenes() {
    std::set<Box> out;
    for (HWND h : SaverWindows()) {
        const SaverState* S = SaverStateOf(h);
        if (!S || !S->drawingSetUp) continue;
        RECT r{};
        GetWindowRect(h, &r);
        out.insert({r.left, r.top, S->SaverCanvas.screenWidth, S->SaverCanvas.screenHeight});
    }
    return out;
}

class SaverMonitorsTest : public ::testing::Test, protected test_support::TempWindir {
  protected:
    SaverMonitorsTest() : TempWindir("dud-monitors-test") {}
    void SetUp() override { backend_ = &platform::UseHeadless(640, 480, 1000); }
    // Runs the saver; each step acts at an idle moment once its condition
    // holds (or the saver has idled kPatience times), the last one ends it.
    struct Step {
        std::function<bool()> ready;
        std::function<void()> act;
    };
    void Run(std::vector<Step> steps) {
        std::size_t next = 0;
        int idles = 0;
        backend_->onIdle([&, steps] {
            if (next < steps.size() && (steps[next].ready() || ++idles >= kPatience)) {
                idles = 0;
                steps[next++].act();
            }
            return next < steps.size();
        });
        EXPECT_EQ(SaverEntry(1, 0, "/s", SW_SHOWNORMAL), 0);
        EXPECT_EQ(next, steps.size()) << "the saver ended before every step ran";
    }
    platform::HeadlessBackend* backend_ = nullptr;
};

TEST_F(SaverMonitorsTest, EveryMonitorHasAWindowWithASceneOfItsSizeAsMonitorsComeAndGo) {
    backend_->setOutputs({Output(1, 0, 0, 640, 480), Output(2, 640, 0, 320, 240)});
    SetCursorPos(100, 100);
    const std::set<Box> before{{0, 0, 640, 480}, {640, 0, 320, 240}};
    const std::set<Box> after{{0, 0, 320, 240}, {320, 0, 800, 600}};
    Run({
        {[&] { return Scenes() == before; },
         [&] {
             EXPECT_EQ(Scenes(), before);
             std::vector<HWND> windows = SaverWindows();
             ASSERT_EQ(windows.size(), 2u);
             EXPECT_EQ(SaverStateOf(windows[0])->SaverCanvas.palette,
                       SaverStateOf(windows[1])->SaverCanvas.palette)
                 << "one palette animation for both";
             // The primary goes and a third monitor comes; the second is now
             // at the screen's origin.
             backend_->setOutputs({Output(2, 0, 0, 320, 240), Output(3, 320, 0, 800, 600)});
         }},
        {[&] { return Scenes() == after; },
         [&] {
             EXPECT_EQ(Places(), after);
             EXPECT_EQ(Scenes(), after);
             for (HWND h : SaverWindows())
                 EXPECT_NE(SaverStateOf(h)->SaverCanvas.palette, nullptr);
             // Any monitor's input ends them all.
             backend_->moveMouse(900, 300);
             backend_->moveMouse(950, 300);
         }},
    });
    EXPECT_TRUE(SaverWindows().empty());
}

// The corner that keeps the saver from starting is that of the pointer's
// monitor, and a monitor that comes later is covered wherever the pointer is.
TEST_F(SaverMonitorsTest, TheCornerIsThatOfThePointersMonitor) {
    const struct {
        int x, y;
        bool starts;
    } cases[] = {
        {630, 470, false}, // the primary's bottom-right corner
        {950, 230, false}, // the second's
        {600, 440, true},
        {650, 230, true}, // the second's bottom-left
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        SetUp();
        backend_->setOutputs({Output(1, 0, 0, 640, 480), Output(2, 640, 0, 320, 240)});
        SetCursorPos(static_cast<INT16>(c.x), static_cast<INT16>(c.y));
        int step = 0;
        backend_->onIdle([&] {
            if (step++ == 0) {
                // Into the corner, and a monitor comes: it is covered all the
                // same.
                SetCursorPos(630, 470);
                backend_->setOutputs({Output(1, 0, 0, 640, 480), Output(2, 640, 0, 320, 240),
                                      Output(3, 0, 480, 640, 480)});
                return true;
            }
            // The change is handled at the saver's next messages.
            if (Places().size() < 3 && step < kPatience) return true;
            EXPECT_EQ(Places().size(), 3u);
            backend_->keyDown('A');
            return false;
        });
        EXPECT_EQ(SaverEntry(1, 0, "/s", SW_SHOWNORMAL), 0);
        EXPECT_EQ(step > 0, c.starts);
    }
}

} // namespace
