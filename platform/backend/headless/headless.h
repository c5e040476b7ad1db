// The headless backend: in-memory windows, a virtual clock, input scripted by
// the caller and readback of what was presented. Used by the tests, the
// preview tool and the benchmark.
#pragma once

#include "platform/backend/backend.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <vector>

namespace platform {

// It offers the desktop services too, so that the core's use of another
// program's active window and of the desktop's resources can be tested.
class HeadlessBackend : public Backend, public DesktopServices {
  public:
    // One primary output of this size at (0, 0).
    HeadlessBackend(int screenWidth, int screenHeight, std::uint32_t startTick = 0);

    std::vector<BackendOutput> outputs() const override { return outputs_; }
    DesktopServices* desktop() override { return this; }
    std::uint32_t ticks() override { return now_; }

    int createWindow(const BackendWindowSpec& spec) override;
    void destroyWindow(int window) override;
    void moveWindow(int window, int x, int y, int width, int height) override;
    void setTitle(int window, const std::string& title) override;
    void showWindow(int window, bool show) override;
    void raiseWindow(int window) override;
    void grabInput(int window, bool grab) override;
    void present(int window, const std::uint8_t* pixels, int width, int height, int pitch,
                 const std::uint32_t* colours) override;
    // Like a desktop's window surface: the frame is kept, and only the
    // changes are converted into it.
    void presentChanges(int window, const std::uint8_t* pixels, int width, int height, int pitch,
                        const std::uint32_t* colours, const FrameChanges& changes) override;
    void getCursorPos(int* x, int* y) override;
    void setCursorPos(int x, int y) override;
    void showCursor(bool show) override { cursorShown_ = show; }
    bool pollEvent(BackendEvent* event) override;
    void waitEvent(std::uint32_t untilTick, bool waitForever) override;
    bool activeForeignWindow(ForeignWindow* out) override {
        if (foreign_.id == 0) return false;
        *out = foreign_;
        return true;
    }
    void stackOver(int window, unsigned long foreign) override;
    std::string desktopResources() override { return resources_; }
    bool holdInputForCover(std::uint32_t) override { return true; }

    // ---- for tests and tools ----
    // Queues an event that becomes pending at the given tick (default: now).
    void queue(const BackendEvent& event);
    void queueAt(std::uint32_t tick, const BackendEvent& event);
    // Convenience: a key press and release, typed text, pointer moves, clicks.
    void key(std::uint16_t vk);
    void keyDown(std::uint16_t vk);
    void keyUp(std::uint16_t vk);
    void type(const std::string& utf8);
    void moveMouse(int x, int y);
    void click(int x, int y, int button = 0);

    // Called each time the core would wait with nothing pending; it may queue
    // events. When it answers false it is removed.
    void onIdle(std::function<bool()> callback);
    void setTick(std::uint32_t tick) { now_ = tick; }
    // Another program's window that the desktop reports as active (id 0: none).
    void setForeignActive(const ForeignWindow& w) { foreign_ = w; }
    void setDesktopResources(std::string text) { resources_ = std::move(text); }
    // Replaces the outputs (a list with no primary makes the first one
    // primary) and queues the OutputsChanged event that says so. Where the
    // pointer can be follows: the bounding box of the outputs.
    void setOutputs(std::vector<BackendOutput> outputs);
    void advance(std::uint32_t ms) { now_ += ms; }

    // A wait with no timer, no queued event and no idle callback can never
    // end. The handler decides; by default the process prints and aborts.
    void onStall(std::function<void()> handler) { stall_ = std::move(handler); }

    struct WindowState {
        BackendWindowSpec spec;
        unsigned long stackedOver = 0; // what stackOver put it in front of
        bool shown = false;
        int presents = 0;
        int width = 0, height = 0;
        std::vector<std::uint32_t> frame; // last presented frame, 0x00RRGGBB
        // The last present's rectangles to copy; empty after a whole one.
        std::vector<FrameChanges::Rect> rects;
        bool partial = false; // the last present converted only changes
    };
    const WindowState* window(int id) const;
    const std::map<int, WindowState>& windows() const { return windows_; }
    int grabbedWindow() const { return grabbed_; }
    bool cursorShown() const { return cursorShown_; }

  private:
    struct Timed {
        std::uint32_t tick;
        BackendEvent event;
    };
    // The bounding box of the outputs, where the pointer can be.
    int left_ = 0, top_ = 0, right_, bottom_;
    std::vector<BackendOutput> outputs_;
    std::uint32_t now_;
    int nextId_ = 1;
    int grabbed_ = 0;
    bool cursorShown_ = true;
    bool quitReported_ = false;
    // No pointer is on this screen until a scripted event or a SetCursorPos
    // puts one there: it reads as far left of and above the screen, where a
    // pointer on another display can be, so that it neither sits in the
    // corner that keeps the saver from starting nor over any window.
    static constexpr int kAbsentPointer = -32768;
    int cursorX_ = kAbsentPointer, cursorY_ = kAbsentPointer;
    std::map<int, WindowState> windows_;
    std::deque<Timed> events_;
    std::vector<std::function<bool()>> idle_;
    std::function<void()> stall_;
    ForeignWindow foreign_;
    std::string resources_;
};

// Installs a fresh headless backend with the platform core reset, and answers
// it. Tests call this in their set-up.
HeadlessBackend& UseHeadless(int screenWidth = 640, int screenHeight = 480,
                             std::uint32_t startTick = 0);

} // namespace platform
