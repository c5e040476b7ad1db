// dud-hack's way of running the saver, on the headless backend: the
// command line's settings reach the drawing and never the file, and a saver
// started again (as a resize does) draws like the first.
#include "curves/saver_state.h"
#include "curves/saver_window.h"
#include "frame/frame_run.h"
#include "frame/saver_default_proc.h"
#include "hack/hack_run.h"
#include "palette/palette_state.h"
#include "platform/backend/headless/headless.h"
#include "program/entry.h"
#include "settings/saver_settings.h"
#include "settings/settings_overrides.h"
#include "settings/settings_table.h"
#include "temp_windir.h"

#include <gtest/gtest.h>

#include <map>

namespace {

constexpr HINSTANCE kInstance = 1;

class HackRunTest : public ::testing::Test, protected test_support::TempWindir {
  protected:
    HackRunTest() : TempWindir("dud-hack-run") {}
    void SetUp() override {
        backend = &platform::UseHeadless(320, 240, 5000);
        backend->onStall([] { FAIL() << "the saver waited for nothing"; });
    }
    void TearDown() override { UnregisterClass(SAVER_CLASS_NAME, kInstance); }
    void QuitAfter(std::uint32_t ms) {
        platform::BackendEvent quit;
        quit.type = platform::BackendEvent::Type::Quit;
        backend->queueAt(backend->ticks() + ms, quit);
    }
    // The settings the running saver window draws with, kept as it runs:
    // they go with the window.
    void WatchSettings() {
        backend->onIdle([this] {
            if (const SaverState* s = SaverStateOf(CurrentRun().saverWindow))
                SaverSettings = s->SaverSettings;
            return true;
        });
    }
    // For each backend window: whether its last shown frame had colour.
    void WatchFrames() {
        backend->onIdle([this] {
            for (const auto& [id, w] : backend->windows()) {
                bool colour = false;
                for (std::uint32_t p : w.frame)
                    colour = colour || p != 0;
                coloured[id] = coloured[id] || colour;
            }
            return true;
        });
    }

    platform::HeadlessBackend* backend = nullptr;
    SaverSettingsRecord SaverSettings{};
    std::map<int, bool> coloured;
};

TEST_F(HackRunTest, OptionsReplaceTheFileForTheRunThroughTheSaversClamp) {
    const std::string file =
        "; mine\r\n[ScreenSaver.Bez]\r\nBeziers=3\r\nPenWidth=7\r\nEffect=2\r\n";
    writeIni(file);
    SaverSettingsOverrideRecord overrides;
    overrides.Beziers = 65535; // clamped as a file's 65535 would be
    overrides.Effect = 0;
    overrides.Shifted = 0;
    WatchSettings();
    QuitAfter(2000);
    EXPECT_EQ(RunHackSaver(kInstance, overrides, [] { return false; }), 0);
    EXPECT_EQ(SaverSettings.Beziers, 20);
    EXPECT_EQ(SaverSettings.PenWidth, 7) << "not given: the file's value";
    EXPECT_EQ(SaverSettings.Effect, 0);
    EXPECT_EQ(SaverSettings.Shifted, 0);
    EXPECT_EQ(SaverSettings.Symetry, DefaultSettings().Symetry);
    EXPECT_EQ(readIni(), file);
}

TEST_F(HackRunTest, NoFileIsMadeForTheOptions) {
    SaverSettingsOverrideRecord overrides;
    overrides.TailLength = 5;
    WatchSettings();
    QuitAfter(1000);
    RunHackSaver(kInstance, overrides, [] { return false; });
    EXPECT_EQ(SaverSettings.TailLength, 5);
    EXPECT_FALSE(iniExists());
}

TEST_F(HackRunTest, ASaverStartedAgainDrawsLikeTheFirst) {
    WatchFrames();
    QuitAfter(2000);
    int runs = 0;
    INT16 code = RunHackSaver(kInstance, {}, [&] {
        if (++runs > 1) return false;
        QuitAfter(2000);
        return true;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(runs, 2);
    ASSERT_EQ(coloured.size(), 2u) << "one backend window per run";
    for (const auto& [id, colour] : coloured)
        EXPECT_TRUE(colour) << "run of backend window " << id << " drew nothing";
}

TEST_F(HackRunTest, ASaverStartedAgainMeasuresMovementFromItsOwnFirstPosition) {
    auto moveAfter = [&](std::uint32_t ms, int x, int y) {
        platform::BackendEvent move;
        move.type = platform::BackendEvent::Type::MouseMove;
        move.x = x;
        move.y = y;
        backend->queueAt(backend->ticks() + ms, move);
    };
    SetCursorPos(100, 100);
    moveAfter(300, 100, 100);
    QuitAfter(1000);
    int runs = 0;
    std::uint32_t secondQuit = 0;
    RunHackSaver(kInstance, {}, [&] {
        if (++runs > 1) return false;
        // The pointer rests far from the first window's reference when the
        // second starts; a movement of a pixel from there does not end it.
        SetCursorPos(200, 200);
        moveAfter(300, 201, 200);
        QuitAfter(1000);
        secondQuit = backend->ticks() + 1000;
        return true;
    });
    EXPECT_EQ(runs, 2);
    EXPECT_GE(backend->ticks(), secondQuit)
        << "the second saver measured from the first one's reference";
}

} // namespace
