// The headless backend: windows in memory, a virtual clock, scripted input.
#include "platform/backend/headless/headless.h"
#include "platform/backend/expand_indexed.h"
#include "platform/context/context.h"
#include "platform/core/display_scale.h"
#include "platform/core/message_queue.h"
#include "platform/process/termination.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace platform {

// Sizes below 1 are raised to 1, so that the cursor's range, which ends at right_ - 1 and bottom_
// - 1, is never empty.
HeadlessBackend::HeadlessBackend(int screenWidth, int screenHeight, std::uint32_t startTick)
    : right_(std::max(1, screenWidth)), bottom_(std::max(1, screenHeight)), now_(startTick) {
    BackendOutput o;
    o.id = 1;
    o.name = "headless-1";
    o.width = right_;
    o.height = bottom_;
    o.primary = true;
    outputs_.push_back(o);
}

// An empty list changes nothing, so there is at least one output at all times. The bounds become
// the box around all outputs, gaps between them included, and the program learns of the change
// through a queued event. The cursor stays where it is until it is next set or moved.
void HeadlessBackend::setOutputs(std::vector<BackendOutput> outputs) {
    if (outputs.empty()) return;
    bool primary = false;
    for (const BackendOutput& o : outputs)
        primary = primary || o.primary;
    if (!primary) outputs.front().primary = true;
    outputs_ = std::move(outputs);
    // The bounds start inside out so that the first output replaces all four. Outputs at x 0 and x
    // -800, both 800 wide, give left_ -800 and right_ 800, the right edge being exclusive.
    left_ = top_ = 0x7FFFFFFF;
    right_ = bottom_ = -0x7FFFFFFF;
    for (const BackendOutput& o : outputs_) {
        left_ = std::min(left_, o.x);
        top_ = std::min(top_, o.y);
        right_ = std::max(right_, o.x + std::max(o.width, 1));
        bottom_ = std::max(bottom_, o.y + std::max(o.height, 1));
    }
    BackendEvent e;
    e.type = BackendEvent::Type::OutputsChanged;
    queue(e);
}

void HeadlessBackend::stackOver(int window, unsigned long foreign) {
    auto it = windows_.find(window);
    if (it != windows_.end()) it->second.stackedOver = foreign;
}

int HeadlessBackend::createWindow(const BackendWindowSpec& spec) {
    int id = nextId_++;
    WindowState& s = windows_[id];
    s.spec = spec;
    s.width = spec.width;
    s.height = spec.height;
    return id;
}

// A grab is dropped with its window, so that grabbed_ does not go on naming a window that is gone;
// 0 stands for no grab.
void HeadlessBackend::destroyWindow(int window) {
    windows_.erase(window);
    if (grabbed_ == window) grabbed_ = 0;
}

// Only the spec changes here. The state's own width and height go on describing the last presented
// frame, which presentChanges compares against.
void HeadlessBackend::moveWindow(int window, int x, int y, int width, int height) {
    auto it = windows_.find(window);
    if (it == windows_.end()) return;
    it->second.spec.x = x;
    it->second.spec.y = y;
    it->second.spec.width = width;
    it->second.spec.height = height;
}

void HeadlessBackend::setTitle(int window, const std::string& title) {
    auto it = windows_.find(window);
    if (it != windows_.end()) it->second.spec.title = title;
}

void HeadlessBackend::showWindow(int window, bool show) {
    auto it = windows_.find(window);
    if (it != windows_.end()) it->second.shown = show;
}

void HeadlessBackend::raiseWindow(int) {}

// A release counts only from the window that holds the grab, so a late release by another window
// leaves the present holder alone.
void HeadlessBackend::grabInput(int window, bool grab) {
    if (grab)
        grabbed_ = window;
    else if (grabbed_ == window)
        grabbed_ = 0;
}

void HeadlessBackend::present(int window, const std::uint8_t* pixels, int width, int height,
                              int pitch, const std::uint32_t* colours) {
    auto it = windows_.find(window);
    if (it == windows_.end()) return;
    WindowState& s = it->second;
    s.width = width;
    s.height = height;
    // The stored frame has no padding between rows, hence the destination pitch of width * 4
    // whatever the source pitch is.
    s.frame.resize(static_cast<std::size_t>(width) * height);
    Pixel32 table[256];
    FillPixelTable(table, colours);
    ExpandIndexed(pixels, pitch, width, height, table, s.frame.data(), width * 4);
    // With partial false, the empty rectangle list means that the whole frame was written, not
    // that nothing changed.
    s.rects.clear();
    s.partial = false;
    ++s.presents;
}

void HeadlessBackend::presentChanges(int window, const std::uint8_t* pixels, int width, int height,
                                     int pitch, const std::uint32_t* colours,
                                     const FrameChanges& changes) {
    auto it = windows_.find(window);
    if (it == windows_.end()) return;
    WindowState& s = it->second;
    // Changes can only be laid over an earlier frame of the same size. The count is tested as well
    // because createWindow fills in width and height before there is any frame. present() does its
    // own counting, hence the return.
    if (s.presents == 0 || s.width != width || s.height != height) {
        present(window, pixels, width, height, pitch, colours);
        return;
    }
    Pixel32 table[256];
    FillPixelTable(table, colours);
    // The new colours reach only the marked blocks; pixels elsewhere keep those of the frame they
    // were converted in.
    ExpandChanged(pixels, pitch, width, height, changes, table, s.frame.data(), width * 4);
    s.rects.assign(changes.rects, changes.rects + changes.rectCount);
    s.partial = true;
    ++s.presents;
}

void HeadlessBackend::getCursorPos(int* x, int* y) {
    *x = cursorX_;
    *y = cursorY_;
}

void HeadlessBackend::setCursorPos(int x, int y) {
    cursorX_ = std::clamp(x, left_, right_ - 1);
    cursorY_ = std::clamp(y, top_, bottom_ - 1);
}

// Hands out at most one event a call and never moves the clock: an event with a tick still ahead
// stays queued until waitEvent has brought now_ up to it.
bool HeadlessBackend::pollEvent(BackendEvent* event) {
    // A signal to the program that runs on this backend ends it as on the
    // desktop; tests send none.
    if (!quitReported_ && TerminationRequested()) {
        // Quit is given once; later calls go on to the queued events.
        quitReported_ = true;
        *event = BackendEvent{};
        event->type = BackendEvent::Type::Quit;
        return true;
    }
    // Events become pending in the order of their ticks, then of queueing.
    auto it =
        std::min_element(events_.begin(), events_.end(), [this](const Timed& a, const Timed& b) {
            // Ticks are compared by their signed distance from now_, which holds across the wrap
            // of the 32-bit counter: at now_ 0xFFFFFFF0, tick 0xFFFFFFF8 is 8 away and tick 0x10
            // is 32 away, so the former comes first. Among equal ticks min_element picks the
            // earliest queued.
            return static_cast<std::int32_t>(a.tick - now_) <
                   static_cast<std::int32_t>(b.tick - now_);
        });
    if (it == events_.end() || static_cast<std::int32_t>(now_ - it->tick) < 0) return false;
    *event = it->event;
    events_.erase(it);
    // The pointer is where the event says once the event is taken, so the
    // position read while handling it matches it.
    if (event->type == BackendEvent::Type::MouseMove ||
        event->type == BackendEvent::Type::ButtonDown ||
        event->type == BackendEvent::Type::ButtonUp) {
        // Only the cursor is clamped; the event keeps the coordinates it was queued with, even
        // outside the outputs.
        cursorX_ = std::clamp(event->x, left_, right_ - 1);
        cursorY_ = std::clamp(event->y, top_, bottom_ - 1);
    }
    return true;
}

// Runs the idle callbacks once, then moves the virtual clock instead of sleeping: to the next
// event or to untilTick, whichever is sooner. It returns without handing out anything; the caller
// polls for the event.
void HeadlessBackend::waitEvent(std::uint32_t untilTick, bool waitForever) {
    for (auto it = idle_.begin(); it != idle_.end();) {
        // Copy first: a callback may add callbacks.
        auto callback = *it;
        // The place is kept as an index because a callback that adds another may make the iterator
        // invalid. Added callbacks go to the end and so still run in this pass.
        std::size_t index = static_cast<std::size_t>(it - idle_.begin());
        bool keep = callback();
        it = idle_.begin() + static_cast<std::ptrdiff_t>(index);
        if (!keep)
            it = idle_.erase(it);
        else
            ++it;
    }
    // A callback may have posted a message or asked for a paint: that is
    // handled before any time passes.
    if (CoreHasWork()) return;
    std::uint32_t soonest = 0;
    bool any = false;
    for (const auto& t : events_) {
        if (!any || static_cast<std::int32_t>(t.tick - soonest) < 0) soonest = t.tick;
        any = true;
    }
    if (any && static_cast<std::int32_t>(now_ - soonest) >= 0) return; // something is pending now
    // Here soonest lies ahead of now_. With now_ 100 and untilTick 200, an event at 150 sets the
    // clock to 150; one at 250 is left for later and the clock goes to 200 below.
    if (any && (waitForever || static_cast<std::int32_t>(soonest - untilTick) <= 0)) {
        now_ = soonest;
        return;
    }
    if (!waitForever) {
        // A deadline already past leaves the clock alone, so time never runs backwards.
        if (static_cast<std::int32_t>(untilTick - now_) > 0) now_ = untilTick;
        return;
    }
    // Nothing is left that could move the clock, so the stall hook, if set, gets the chance to
    // supply something; without one the wait could never end, and the program stops with a
    // message.
    if (stall_) {
        stall_();
        return;
    }
    std::fprintf(stderr, "headless backend: waiting with no timer, event or idle callback\n");
    std::abort();
}

void HeadlessBackend::queue(const BackendEvent& event) {
    // Being due at once, the event still comes after those already queued for this tick or an
    // earlier one.
    queueAt(now_, event);
}

void HeadlessBackend::queueAt(std::uint32_t tick, const BackendEvent& event) {
    events_.push_back(Timed{tick, event});
}

void HeadlessBackend::key(std::uint16_t vk) {
    keyDown(vk);
    keyUp(vk);
}

void HeadlessBackend::keyDown(std::uint16_t vk) {
    BackendEvent e;
    e.type = BackendEvent::Type::KeyDown;
    e.vk = vk;
    queue(e);
}

void HeadlessBackend::keyUp(std::uint16_t vk) {
    BackendEvent e;
    e.type = BackendEvent::Type::KeyUp;
    e.vk = vk;
    queue(e);
}

// An "A" becomes 0x10 down, 0x41 down, the text, 0x41 up, 0x10 up, all at one tick and kept in
// order by their queueing.
void HeadlessBackend::type(const std::string& utf8) {
    // Each character as a key press with its text, as a keyboard gives them.
    std::size_t i = 0;
    while (i < utf8.size()) {
        std::size_t len = 1;
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        // The lead byte gives the length of the UTF-8 sequence: 0xC3 starts one of two bytes. A
        // sequence cut short by the end of the string is passed on as it is, since substr stops
        // there.
        if (c >= 0xF0)
            len = 4;
        else if (c >= 0xE0)
            len = 3;
        else if (c >= 0xC0)
            len = 2;
        std::string ch = utf8.substr(i, len);
        i += len;
        std::uint16_t vk = 0xE5; // a key with no code of its own
        // Letter keys carry the code of the capital, so "a" and "A" both press 0x41 and differ in
        // the shift key and the text.
        if (c >= 'a' && c <= 'z')
            vk = static_cast<std::uint16_t>(c - 'a' + 'A');
        else if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ')
            vk = c;
        bool shift = c >= 'A' && c <= 'Z';
        if (shift) keyDown(0x10);
        keyDown(vk);
        BackendEvent t;
        t.type = BackendEvent::Type::Text;
        t.text = ch;
        queue(t);
        keyUp(vk);
        if (shift) keyUp(0x10);
    }
}

void HeadlessBackend::moveMouse(int x, int y) {
    BackendEvent e;
    e.type = BackendEvent::Type::MouseMove;
    e.x = x;
    e.y = y;
    queue(e);
}

void HeadlessBackend::click(int x, int y, int button) {
    BackendEvent e;
    e.x = x;
    e.y = y;
    e.button = button;
    e.type = BackendEvent::Type::ButtonDown;
    queue(e);
    e.type = BackendEvent::Type::ButtonUp;
    queue(e);
}

// The callback runs at each waitEvent until it returns false, which removes it.
void HeadlessBackend::onIdle(std::function<bool()> callback) {
    idle_.push_back(std::move(callback));
}

// The pointer leads to the live state, so later presents show through it; it must not be used
// after destroyWindow.
const HeadlessBackend::WindowState* HeadlessBackend::window(int id) const {
    auto it = windows_.find(id);
    return it == windows_.end() ? nullptr : &it->second;
}

HeadlessBackend& UseHeadless(int screenWidth, int screenHeight, std::uint32_t startTick) {
    NewContext();
    auto backend = std::make_unique<HeadlessBackend>(screenWidth, screenHeight, startTick);
    // The reference is taken before the move, which gives the ownership away and leaves backend
    // empty.
    HeadlessBackend& ref = *backend;
    InstallBackend(std::move(backend));
    // Unit tests draw at scale 1 whatever the desktop running them says;
    // a test of scaling sets its own.
    SetDisplayScale(1);
    return ref;
}

} // namespace platform
