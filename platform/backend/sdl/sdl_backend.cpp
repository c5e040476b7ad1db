// The desktop backend on SDL2. Screen pixels are relative to the primary
// monitor's top-left corner, whatever its place in the desktop, so a saver
// that covers (0, 0) to (SM_CXSCREEN, SM_CYSCREEN) covers the primary
// monitor exactly. On X the monitors are the server's own list (RandR),
// followed live; elsewhere the video library's displays.
//
// Starting SDL, the outputs, windows (create, move, show, grab), events
// and their translation, the pointer, and the desktop's active window. Keys
// are mapped in sdl_keys.cpp, the X11 helpers are in x11_desktop.cpp and
// x11_monitors.cpp, presenting in sdl_present.cpp
// (through OpenGL in sdl_present_gl.cpp).

#include "platform/backend/sdl/sdl_backend.h"
#include "platform/backend/sdl/sdl_keys.h"
#include "platform/backend/sdl/sdl_present.h"
#include "platform/backend/sdl/x11_cover_guard.h"
#include "platform/backend/sdl/x11_desktop.h"
#include "platform/process/termination.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <poll.h>
#include <unistd.h>
#include <vector>

namespace platform {
namespace {

std::string OneLine(const char* text) {
    std::string s = text && *text ? text : "unknown error";
    std::replace(s.begin(), s.end(), '\n', ' ');
    std::replace(s.begin(), s.end(), '\r', ' ');
    return s;
}

// Written to when a termination signal comes, for a wait that is not the
// video library's own (the cover's, on two connections).
int g_wakePipe[2] = {-1, -1};

// Runs on the thread that took a termination signal; pushing an event is
// safe from any thread and ends the event wait.
void WakeForQuit() {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    if (g_wakePipe[1] >= 0) {
        ssize_t n = write(g_wakePipe[1], "q", 1);
        (void)n;
    }
}

bool IsInput(Uint32 type) {
    switch (type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    case SDL_TEXTINPUT:
    case SDL_TEXTEDITING:
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEWHEEL: return true;
    default: return false;
    }
}

class SdlBackend final : public Backend, public DesktopServices {
  public:
    SdlBackend() : texturePath_(UseTexturePath()) {
        SDL_Rect r{0, 0, 1, 1};
        if (SDL_GetDisplayBounds(0, &r) == 0) origin_ = r;
        origin_.w = std::max(origin_.w, 1);
        origin_.h = std::max(origin_.h, 1);
        readOutputs();
        SDL_StartTextInput();
        // Each X event comes through as well, so that a window another
        // program destroys or unmaps is noticed.
        SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    }

    ~SdlBackend() override {
        while (!windows_.empty())
            destroyWindow(windows_.begin()->first);
        SDL_ShowCursor(SDL_ENABLE);
        SDL_Quit();
    }

    std::vector<BackendOutput> outputs() const override { return outputs_; }
    DesktopServices* desktop() override { return this; }

    std::uint32_t ticks() override { return static_cast<std::uint32_t>(SDL_GetTicks64()); }

    int createWindow(const BackendWindowSpec& spec) override {
        SDL_Window* sw = makeNative(spec);
        if (!sw) return 0;
        if (!connectionGuarded_) {
            MakeConnectionLossFatalFor(sw);
            connectionGuarded_ = true;
        }
        int id = static_cast<int>(SDL_GetWindowID(sw));
        Win& win = windows_[id];
        win.window = sw;
        win.spec = spec;
        win.presenter.setFullScreen(spec.fullscreen);
        win.place = PlaceOf(sw);
        owner_[id] = id;
        return id;
    }

    // A full-screen window is a borderless one at its output's place and
    // size, which asks a window manager for the full screen itself: the
    // video library's own full screen would put it on a display of its
    // list, which can be out of date.
    SDL_Window* makeNative(const BackendWindowSpec& spec) {
        Uint32 flags = SDL_WINDOW_HIDDEN;
        if (spec.fullscreen)
            flags |= SDL_WINDOW_BORDERLESS | SDL_WINDOW_SKIP_TASKBAR;
        else if (!spec.decorated)
            flags |= SDL_WINDOW_BORDERLESS;
        if (spec.topmost || spec.fullscreen) flags |= SDL_WINDOW_ALWAYS_ON_TOP;
        // Made ready for OpenGL at once: a renderer would otherwise make the
        // window again, under a new native id, at the first present.
        if (texturePath_ || WantsOpenGlPath(spec.fullscreen)) flags |= SDL_WINDOW_OPENGL;
        int x = origin_.x + spec.x, y = origin_.y + spec.y;
        int w = std::max(spec.width, 1), h = std::max(spec.height, 1);
        if (spec.fullscreen) {
            const BackendOutput o = outputOf(spec.output);
            x = origin_.x + o.x;
            y = origin_.y + o.y;
            w = o.width;
            h = o.height;
        }
        SDL_Window* sw = SDL_CreateWindow(spec.title.c_str(), x, y, w, h, flags);
        if (!sw) return nullptr;
        // A cover held against other programs is no window manager's to
        // move, stack or hide; without that hold, a window manager is asked
        // for the full screen.
        if (spec.fullscreen && guard_.holding())
            MakeOverrideRedirect(sw);
        else if (spec.fullscreen)
            AskFullScreen(sw);
        if (spec.modalFor) {
            auto it = windows_.find(spec.modalFor);
            if (it != windows_.end()) SDL_SetWindowModalFor(sw, it->second.window);
        }
        return sw;
    }

    void stackOver(int window, unsigned long foreign) override {
        if (Win* win = find(window)) {
            win->stackOver = foreign;
            x11_.stackOver(win->window, foreign);
        }
    }

    void destroyWindow(int window) override {
        auto it = windows_.find(window);
        if (it == windows_.end()) return;
        Win& win = it->second;
        if (grabbed_ == window) grabbed_ = 0;
        win.presenter.release();
        BeforeHidingNative(win.window);
        SDL_DestroyWindow(win.window);
        owner_.erase(window);
        windows_.erase(it);
        keepCover();
    }

    void moveWindow(int window, int x, int y, int width, int height) override {
        Win* win = find(window);
        if (!win || win->spec.fullscreen) return;
        win->spec.x = x;
        win->spec.y = y;
        win->spec.width = width;
        win->spec.height = height;
        SDL_SetWindowPosition(win->window, origin_.x + x, origin_.y + y);
        SDL_SetWindowSize(win->window, std::max(width, 1), std::max(height, 1));
    }

    void setTitle(int window, const std::string& title) override {
        if (Win* win = find(window)) {
            win->spec.title = title;
            SDL_SetWindowTitle(win->window, title.c_str());
        }
    }

    void showWindow(int window, bool show) override {
        Win* win = find(window);
        if (!win) return;
        win->shown = show;
        if (show) {
            SDL_ShowWindow(win->window);
            SDL_RaiseWindow(win->window);
        } else {
            BeforeHidingNative(win->window);
            SDL_HideWindow(win->window);
        }
        keepCover();
    }

    void raiseWindow(int window) override {
        Win* win = find(window);
        if (!win) return;
        SDL_RaiseWindow(win->window);
        // Without a window manager nobody hands the keyboard back when a
        // dialog in front closes; a shown window can take it itself.
        if (SDL_GetWindowFlags(win->window) & SDL_WINDOW_SHOWN)
            SDL_SetWindowInputFocus(win->window);
    }

    void grabInput(int window, bool grab) override {
        Win* win = find(window);
        if (!win) return;
        // The grab taken before the screen was covered stays on the root
        // for the whole run; the window only receives what it reads.
        if (guard_.holding()) {
            if (grab) {
                grabbed_ = window;
            } else if (grabbed_ == window) {
                grabbed_ = 0;
            }
            return;
        }
        SDL_SetWindowKeyboardGrab(win->window, grab ? SDL_TRUE : SDL_FALSE);
        if (grab) {
            grabbed_ = window;
            pointerGrabStale_ = true;
            keepPointerGrab();
        } else {
            UngrabPointerOf(win->window);
            if (grabbed_ == window) grabbed_ = 0;
        }
    }

    void present(int window, const std::uint8_t* pixels, int width, int height, int pitch,
                 const std::uint32_t* colours) override {
        if (Win* win = find(window))
            win->presenter.present(win->window, pixels, width, height, pitch, colours);
    }
    void presentChanges(int window, const std::uint8_t* pixels, int width, int height, int pitch,
                        const std::uint32_t* colours, const FrameChanges& changes) override {
        if (Win* win = find(window))
            win->presenter.present(win->window, pixels, width, height, pitch, colours, &changes);
    }

    void getCursorPos(int* x, int* y) override {
        int gx = 0, gy = 0;
        if (!x11_.pointer(&gx, &gy)) SDL_GetGlobalMouseState(&gx, &gy);
        if (x) *x = gx - origin_.x;
        if (y) *y = gy - origin_.y;
    }

    void setCursorPos(int x, int y) override {
        int left = 0, top = 0, right = 1, bottom = 1;
        for (const BackendOutput& o : outputs_) {
            left = std::min(left, o.x);
            top = std::min(top, o.y);
            right = std::max(right, o.x + o.width);
            bottom = std::max(bottom, o.y + o.height);
        }
        x = std::clamp(x, left, right - 1);
        y = std::clamp(y, top, bottom - 1);
        SDL_WarpMouseGlobal(origin_.x + x, origin_.y + y);
    }

    void showCursor(bool show) override { SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE); }

    bool holdInputForCover(std::uint32_t waitMs) override {
        return guard_.hold(waitMs, &TerminationRequested);
    }

    bool pollEvent(BackendEvent* event) override {
        keepKeyboardGrab();
        keepPointerGrab();
        if (BackendEvent lost; checkShownWindows(&lost)) {
            if (event) *event = lost;
            return true;
        }
        if (x11_.monitorsChanged()) {
            readOutputs();
            if (event) {
                *event = BackendEvent{};
                event->type = BackendEvent::Type::OutputsChanged;
            }
            return true;
        }
        if (BackendEvent in; guard_.holding() && guard_.poll(&in)) {
            in.window = grabbed_;
            in.x -= origin_.x;
            in.y -= origin_.y;
            if (event) *event = std::move(in);
            return true;
        }
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            BackendEvent out;
            if (e.type == SDL_SYSWMEVENT ? takenAway(e.syswm.msg, &out) : translate(e, &out)) {
                if (event) *event = std::move(out);
                return true;
            }
        }
        return false;
    }

    // A change of the monitors comes on the desktop connection, which the
    // video library's wait does not watch: no wait lasts longer than this.
    static constexpr std::int32_t kMonitorLookMs = 100;

    void waitEvent(std::uint32_t untilTick, bool waitForever) override {
        if (guard_.holding() && waitOnBoth(untilTick, waitForever)) return;
        if (waitForever) untilTick = ticks() + kMonitorLookMs;
        // Compared as a signed difference so that a wrap of the tick count
        // does not turn a near deadline into a wait of 49 days.
        auto remaining = static_cast<std::int32_t>(untilTick - ticks());
        SDL_WaitEventTimeout(nullptr, std::min(remaining > 0 ? remaining : 0, kMonitorLookMs));
    }

    std::string desktopResources() override { return x11_.resources(); }

    bool activeForeignWindow(ForeignWindow* out) override {
        unsigned long id = 0;
        int x = 0, y = 0, w = 0, h = 0;
        if (!out || !x11_.activeWindow(&id, &x, &y, &w, &h) || ownsNative(id)) return false;
        out->id = id;
        out->x = x - origin_.x;
        out->y = y - origin_.y;
        out->width = w;
        out->height = h;
        return true;
    }

  private:
    struct Win {
        SDL_Window* window = nullptr;
        BackendWindowSpec spec;
        unsigned long stackOver = 0; // another program's window it stays in front of
        SDL_Rect place{};            // where it was made, in root coordinates
        bool shown = false;
        Presenter presenter;
    };

    // The keyboard grab fails while another program holds it (a menu of
    // the desktop that was open when the saver started). Typing must not
    // reach other programs while the saver runs, so the grab is checked
    // twice a second and taken again when it is missing.
    void keepKeyboardGrab() {
        if (!grabbed_ || guard_.holding()) return;
        std::uint32_t now = ticks();
        if (now - lastGrabCheck_ < 500) return;
        lastGrabCheck_ = now;
        Win* win = find(grabbed_);
        if (!win || !x11_.keyboardFree()) return;
        SDL_SetWindowKeyboardGrab(win->window, SDL_FALSE);
        SDL_SetWindowKeyboardGrab(win->window, SDL_TRUE);
        pointerGrabStale_ = true;
    }

    // The library lets go of the pointer whenever it updates its grabs (each
    // change of focus, each keyboard grab): taken again after those, and
    // twice a second besides.
    void keepPointerGrab() {
        if (!grabbed_ || guard_.holding()) return;
        std::uint32_t now = ticks();
        if (!pointerGrabStale_ && now - lastPointerGrab_ < 500) return;
        Win* win = find(grabbed_);
        if (!win || !win->shown) return;
        pointerGrabStale_ = !GrabPointerFor(win->window);
        lastPointerGrab_ = now;
    }

    // Only a shown full-screen window is put back: it is what covers the
    // screen. A dialog that a window manager iconifies is left alone.
    static bool guarded(const Win& win) { return win.shown && win.spec.fullscreen; }

    // Another program destroyed or unmapped one of our shown full-screen
    // windows: a window of the same kind takes its place at once, shown,
    // raised and grabbed as before, and the core hears of it.
    bool takenAway(const SDL_SysWMmsg* msg, BackendEvent* out) {
        unsigned long native = NativeTakenAway(msg);
        if (!native) return false;
        for (auto& [id, win] : windows_) {
            if (!guarded(win) || NativeId(win.window) != native) continue;
            if (NativeWindowState(win.window) == NativeState::Viewable) return false;
            replaceNative(id, win);
            out->type = BackendEvent::Type::WindowLost;
            out->window = id;
            return true;
        }
        return false;
    }

    // The X events say at once when a window is taken away, but one taken
    // while SDL waits inside a call of its own can go unseen: four times a
    // second every shown window is looked at as well.
    bool checkShownWindows(BackendEvent* out) {
        std::uint32_t now = ticks();
        if (now - lastShownCheck_ < 250) return false;
        lastShownCheck_ = now;
        for (auto& [id, win] : windows_) {
            if (!guarded(win)) continue;
            NativeState state = NativeWindowState(win.window);
            if (state != NativeState::Gone && state != NativeState::Unmapped) continue;
            replaceNative(id, win);
            out->type = BackendEvent::Type::WindowLost;
            out->window = id;
            return true;
        }
        return false;
    }

    void replaceNative(int id, Win& win) {
        SDL_Window* fresh = makeNative(win.spec);
        if (!fresh) return;
        if (win.stackOver) x11_.stackOver(fresh, win.stackOver);
        SDL_Window* old = win.window;
        win.presenter.release();
        owner_.erase(static_cast<int>(SDL_GetWindowID(old)));
        BeforeHidingNative(old);
        SDL_DestroyWindow(old);
        win.window = fresh;
        owner_[static_cast<int>(SDL_GetWindowID(fresh))] = id;
        SDL_ShowWindow(fresh);
        SDL_RaiseWindow(fresh);
        SDL_SetWindowInputFocus(fresh);
        keepCover();
        if (grabbed_ == id) {
            SDL_SetWindowKeyboardGrab(fresh, SDL_TRUE);
            pointerGrabStale_ = true;
            lastGrabCheck_ = ticks() - 500; // and check it at the next look
        }
    }

    // The monitors the X server lists, else the displays as the video
    // library lists them; relative to the primary's top-left corner. An
    // output keeps its id while its name stays.
    void readOutputs() {
        struct Found {
            std::string name;
            SDL_Rect r;
            bool primary;
        };
        std::vector<Found> found;
        std::vector<X11Monitor> monitors;
        randrMonitors_ = x11_.monitors(&monitors);
        if (randrMonitors_) {
            for (const X11Monitor& m : monitors)
                found.push_back({m.name, SDL_Rect{m.x, m.y, m.width, m.height}, m.primary});
        } else {
            const int n = SDL_GetNumVideoDisplays();
            for (int i = 0; i < n; ++i) {
                SDL_Rect r;
                if (SDL_GetDisplayBounds(i, &r) != 0 || r.w < 1 || r.h < 1) continue;
                const char* name = SDL_GetDisplayName(i);
                found.push_back({name ? name : "", r, i == 0});
            }
        }
        if (found.empty()) found.push_back({"", origin_, true});
        // Without a primary (the server can have none), the first one is.
        auto primary =
            std::find_if(found.begin(), found.end(), [](const Found& f) { return f.primary; });
        if (primary == found.end()) primary = found.begin();
        primary->primary = true;
        origin_ = primary->r;
        std::vector<BackendOutput> fresh;
        for (const Found& f : found) {
            BackendOutput o;
            o.name = f.name;
            auto [it, added] = outputIds_.try_emplace(o.name, nextOutputId_);
            if (added) ++nextOutputId_;
            o.id = it->second;
            o.x = f.r.x - origin_.x;
            o.y = f.r.y - origin_.y;
            o.width = f.r.w;
            o.height = f.r.h;
            o.primary = &f == &*primary;
            fresh.push_back(o);
        }
        outputs_ = std::move(fresh);
    }

    // The output of that id, the primary one for 0 or an id that is gone.
    BackendOutput outputOf(int id) const {
        for (const BackendOutput& o : outputs_)
            if (o.id == id) return o;
        return PrimaryOutput(outputs_);
    }

    Win* find(int window) {
        auto it = windows_.find(window);
        return it == windows_.end() ? nullptr : &it->second;
    }

    static SDL_Rect PlaceOf(SDL_Window* w) {
        SDL_Rect r{0, 0, 1, 1};
        SDL_GetWindowPosition(w, &r.x, &r.y);
        SDL_GetWindowSize(w, &r.w, &r.h);
        return r;
    }

    // Tells the guard which X windows make the cover now: each shown
    // full-screen window (one on each monitor), where it was made.
    void keepCover() {
        if (!guard_.holding()) return;
        std::vector<CoverGuard::Kept> kept;
        for (auto& [id, win] : windows_) {
            if (!guarded(win)) continue;
            kept.push_back(
                {NativeId(win.window), win.place.x, win.place.y, win.place.w, win.place.h});
        }
        guard_.keep(kept);
    }

    // Waits on the video library's connection and the guard's at once (and
    // on a termination signal); false when the library's connection cannot
    // be had, for its own wait to be used.
    bool waitOnBoth(std::uint32_t untilTick, bool waitForever) {
        int libraryFd = -1;
        for (auto& [id, win] : windows_) {
            SDL_SysWMinfo info;
            SDL_VERSION(&info.version);
            if (SDL_GetWindowWMInfo(win.window, &info) && info.subsystem == SDL_SYSWM_X11) {
                libraryFd = ConnectionNumberOf(info.info.x11.display);
                break;
            }
        }
        if (libraryFd < 0) return false;
        SDL_PumpEvents();
        if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) || guard_.pending()) return true;
        // The lost-window look and the pointer's grab run four times a
        // second even when nothing else happens, and the monitors are looked
        // at more often still.
        int timeout = kMonitorLookMs;
        if (!waitForever) {
            auto remaining = static_cast<std::int32_t>(untilTick - ticks());
            timeout = std::clamp<std::int32_t>(remaining, 0, timeout);
        }
        pollfd fds[3] = {
            {libraryFd, POLLIN, 0}, {guard_.fd(), POLLIN, 0}, {g_wakePipe[0], POLLIN, 0}};
        while (::poll(fds, 3, timeout) < 0 && errno == EINTR) {
        }
        char drain[16];
        if (fds[2].revents & POLLIN)
            while (read(g_wakePipe[0], drain, sizeof drain) > 0) {
            }
        return true;
    }

    bool ownsNative(unsigned long native) const {
        for (const auto& [id, win] : windows_)
            if (NativeId(win.window) == native) return true;
        return false;
    }

    // The backend window an SDL window id stands for. Unknown ids (input while the keyboard focus
    // is elsewhere but our grab holds) go to the grabbing window.
    int ownerOf(Uint32 sdlId) const {
        auto it = owner_.find(static_cast<int>(sdlId));
        if (it != owner_.end()) return it->second;
        return grabbed_;
    }

    void toScreen(Uint32 sdlId, int wx, int wy, BackendEvent* out) const {
        int px = 0, py = 0;
        if (SDL_Window* w = SDL_GetWindowFromID(sdlId)) SDL_GetWindowPosition(w, &px, &py);
        out->x = wx + px - origin_.x;
        out->y = wy + py - origin_.y;
    }

    static int ButtonIndex(Uint8 b) {
        switch (b) {
        case SDL_BUTTON_LEFT: return 0;
        case SDL_BUTTON_RIGHT: return 1;
        case SDL_BUTTON_MIDDLE: return 2;
        default: return -1;
        }
    }

    bool translate(const SDL_Event& e, BackendEvent* out) {
        using T = BackendEvent::Type;
        // While the cover holds the input, input comes from its grab; what
        // reaches the library's windows was sent there by another client.
        if (guard_.holding() && IsInput(e.type)) return false;
        switch (e.type) {
        case SDL_QUIT: out->type = T::Quit; return true;
        case SDL_DISPLAYEVENT:
            // On X the server's own list is followed instead.
            if (randrMonitors_) return false;
            readOutputs();
            out->type = T::OutputsChanged;
            return true;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            out->type = e.type == SDL_KEYDOWN ? T::KeyDown : T::KeyUp;
            out->window = ownerOf(e.key.windowID);
            out->vk = VkFromKey(e.key.keysym);
            out->repeat = e.key.repeat != 0;
            return true;
        case SDL_TEXTINPUT:
            out->type = T::Text;
            out->window = ownerOf(e.text.windowID);
            out->text = e.text.text;
            return !out->text.empty();
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) return false;
            out->type = T::MouseMove;
            out->window = ownerOf(e.motion.windowID);
            toScreen(e.motion.windowID, e.motion.x, e.motion.y, out);
            return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            int b = ButtonIndex(e.button.button);
            if (b < 0 || e.button.which == SDL_TOUCH_MOUSEID) return false;
            out->type = e.type == SDL_MOUSEBUTTONDOWN ? T::ButtonDown : T::ButtonUp;
            out->window = ownerOf(e.button.windowID);
            out->button = b;
            toScreen(e.button.windowID, e.button.x, e.button.y, out);
            return true;
        }
        case SDL_WINDOWEVENT: {
            pointerGrabStale_ = true;
            out->window = ownerOf(e.window.windowID);
            switch (e.window.event) {
            case SDL_WINDOWEVENT_FOCUS_GAINED: out->type = T::FocusGained; return true;
            case SDL_WINDOWEVENT_FOCUS_LOST: out->type = T::FocusLost; return true;
            case SDL_WINDOWEVENT_CLOSE: out->type = T::CloseRequest; return true;
            case SDL_WINDOWEVENT_EXPOSED:
            case SDL_WINDOWEVENT_SIZE_CHANGED:
            case SDL_WINDOWEVENT_RESTORED: out->type = T::Exposed; return true;
            default: return false;
            }
        }
        default: return false;
        }
    }

    SDL_Rect origin_{0, 0, 1, 1};
    std::vector<BackendOutput> outputs_;
    std::map<std::string, int> outputIds_;
    int nextOutputId_ = 1;
    bool randrMonitors_ = false; // the outputs are the X server's monitors
    bool texturePath_;
    X11Desktop x11_;
    CoverGuard guard_;
    std::map<int, Win> windows_;
    std::map<int, int> owner_; // SDL window id -> backend window id
    int grabbed_ = 0;
    bool connectionGuarded_ = false;
    std::uint32_t lastGrabCheck_ = 0;
    std::uint32_t lastShownCheck_ = 0;
    std::uint32_t lastPointerGrab_ = 0;
    bool pointerGrabStale_ = false;
};

} // namespace

std::unique_ptr<Backend> MakeSdlBackend(std::string* error) {
    // A saver must not minimise when it loses the focus to a prompt of its
    // own, must see the click that activates it, must not keep the monitor
    // from its power saving, and closes windows only when it says so.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_GRAB_KEYBOARD, "1");
    // Termination signals are the process's own (see termination.h); they
    // reach the event wait as a quit event.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    PreparePresentHints();
    // SDL prefers a DirectColor visual where the screen has one, and fills
    // its colour map for 8 bits a channel only: on a 30-bit screen every
    // window would stay black. A TrueColor visual needs no map.
    setenv("SDL_VIDEO_X11_NODIRECTCOLOR", "1", 0);
    // SDL falls back to an invisible off-screen driver when no desktop
    // answers: name the driver of the desktop that the environment points
    // at, unless the user chose one. Its Wayland driver is never taken: it
    // has none of the surfaces a saver needs there (the program's own
    // Wayland backend has them), and its windows there stay unmapped.
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const char* chosen = std::getenv("SDL_VIDEODRIVER");
    std::string where;
    if (!chosen || !*chosen) {
        std::string drivers;
        if (display && *display) {
            drivers = "x11";
            where = std::string(" \"") + display + "\"";
        }
        if (drivers.empty()) {
            if (error)
                *error = wayland && *wayland
                             ? "no display to run on: this Wayland session offers no X11 "
                               "(DISPLAY is not set)"
                             : "no display to run on: neither DISPLAY nor WAYLAND_DISPLAY is set";
            return nullptr;
        }
        SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    }
    if (display && *display) {
        MakeXErrorsNonFatal();
        MakeXConnectionLossFatal();
        if (!ChooseWindowVisual(error)) return nullptr;
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        if (error) *error = "cannot open the display" + where + ": " + OneLine(SDL_GetError());
        return nullptr;
    }
    if (SDL_GetNumVideoDisplays() < 1) {
        if (error) *error = "the display" + where + " has no screens: " + OneLine(SDL_GetError());
        SDL_Quit();
        return nullptr;
    }
    // Put again in case the video library set its own.
    if (display && *display) MakeXConnectionLossFatal();
    if (g_wakePipe[0] < 0 && pipe2(g_wakePipe, O_CLOEXEC | O_NONBLOCK) != 0)
        g_wakePipe[0] = g_wakePipe[1] = -1;
    SetTerminationWake(&WakeForQuit);
    return std::make_unique<SdlBackend>();
}

} // namespace platform
