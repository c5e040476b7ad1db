// The desktop backend on SDL2. Screen pixels are relative to the primary
// display's top-left corner, whatever its place in the desktop, so a saver
// that covers (0, 0) to (SM_CXSCREEN, SM_CYSCREEN) covers the primary
// display exactly. Other displays get plain black windows while a full-screen
// window is up, so no desktop content shows anywhere.
//
// Presenting converts palette indices through a 256-entry look-up table of
// the window surface's own pixel format and writes straight into the
// surface (SDL_GetWindowSurface / SDL_UpdateWindowSurface), with SDL's
// OpenGL backing of that surface turned off. Measured at 1920x1080 under
// Xvfb on a machine without a GPU, per frame (wall / CPU of the program):
//   window surface, direct          2.6-5.7 ms / 1.5-2.8 ms (look-up 1.3-1.5)
//   software renderer, streaming    3.3-5.6 ms / 2.2-2.6 ms (one more copy)
//   window surface, SDL's default   11-14 ms / 25 ms (OpenGL on llvmpipe)
//   OpenGL renderer, streaming      19-24 ms / 25-28 ms over 15 threads
// DUD_SDL_PRESENT=texture selects the renderer path instead, with vsync, for
// machines where a GPU does that work.

#include "platform/api/constants.h"
#include "platform/backend/backend.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

namespace platform {
namespace {

// A key with no virtual-key code of its own still ends the saver.
constexpr std::uint16_t kUnmappedKey = 0xFF;

std::uint16_t VkFromKeycode(SDL_Keycode k) {
    if (k >= SDLK_a && k <= SDLK_z) return static_cast<std::uint16_t>('A' + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9) return static_cast<std::uint16_t>('0' + (k - SDLK_0));
    if (k >= SDLK_F1 && k <= SDLK_F12) return static_cast<std::uint16_t>(VK_F1 + (k - SDLK_F1));
    if (k >= SDLK_F13 && k <= SDLK_F24) return static_cast<std::uint16_t>(VK_F13 + (k - SDLK_F13));
    if (k >= SDLK_KP_1 && k <= SDLK_KP_9)
        return static_cast<std::uint16_t>(VK_NUMPAD0 + 1 + (k - SDLK_KP_1));
    switch (k) {
    case SDLK_BACKSPACE: return VK_BACK;
    case SDLK_TAB:
    case SDLK_KP_TAB: return VK_TAB;
    case SDLK_CLEAR:
    case SDLK_KP_CLEAR: return VK_CLEAR;
    case SDLK_RETURN:
    case SDLK_RETURN2:
    case SDLK_KP_ENTER: return VK_RETURN;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return VK_SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return VK_CONTROL;
    case SDLK_LALT:
    case SDLK_RALT: return VK_MENU;
    case SDLK_PAUSE: return VK_PAUSE;
    case SDLK_CAPSLOCK: return VK_CAPITAL;
    case SDLK_ESCAPE: return VK_ESCAPE;
    case SDLK_SPACE:
    case SDLK_KP_SPACE: return VK_SPACE;
    case SDLK_PAGEUP: return VK_PRIOR;
    case SDLK_PAGEDOWN: return VK_NEXT;
    case SDLK_END: return VK_END;
    case SDLK_HOME: return VK_HOME;
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_UP: return VK_UP;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_DOWN: return VK_DOWN;
    case SDLK_SELECT: return VK_SELECT;
    case SDLK_EXECUTE: return VK_EXECUTE;
    case SDLK_PRINTSCREEN: return VK_SNAPSHOT;
    case SDLK_INSERT: return VK_INSERT;
    case SDLK_DELETE: return VK_DELETE;
    case SDLK_HELP: return VK_HELP;
    case SDLK_LGUI: return VK_LWIN;
    case SDLK_RGUI: return VK_RWIN;
    case SDLK_APPLICATION:
    case SDLK_MENU: return VK_APPS;
    case SDLK_KP_0: return VK_NUMPAD0;
    case SDLK_KP_MULTIPLY: return VK_MULTIPLY;
    case SDLK_KP_PLUS: return VK_ADD;
    case SDLK_KP_MINUS: return VK_SUBTRACT;
    case SDLK_KP_PERIOD:
    case SDLK_KP_DECIMAL:
    case SDLK_KP_COMMA: return VK_DECIMAL;
    case SDLK_KP_DIVIDE: return VK_DIVIDE;
    case SDLK_NUMLOCKCLEAR: return VK_NUMLOCK;
    case SDLK_SCROLLLOCK: return VK_SCROLL;
    case SDLK_SEMICOLON: return VK_OEM_1;
    case SDLK_EQUALS:
    case SDLK_PLUS: return VK_OEM_PLUS;
    case SDLK_COMMA: return VK_OEM_COMMA;
    case SDLK_MINUS: return VK_OEM_MINUS;
    case SDLK_PERIOD: return VK_OEM_PERIOD;
    case SDLK_SLASH: return VK_OEM_2;
    case SDLK_BACKQUOTE: return VK_OEM_3;
    case SDLK_LEFTBRACKET: return VK_OEM_4;
    case SDLK_BACKSLASH: return VK_OEM_5;
    case SDLK_RIGHTBRACKET: return VK_OEM_6;
    case SDLK_QUOTE: return VK_OEM_7;
    default: return 0;
    }
}

// Layouts whose keys produce other characters (é, ß, Cyrillic letters)
// still have the usual key positions: fall back to those.
std::uint16_t VkFromScancode(SDL_Scancode s) {
    if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z)
        return static_cast<std::uint16_t>('A' + (s - SDL_SCANCODE_A));
    if (s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_9)
        return static_cast<std::uint16_t>('1' + (s - SDL_SCANCODE_1));
    if (s == SDL_SCANCODE_0) return '0';
    if (s == SDL_SCANCODE_NONUSBACKSLASH) return VK_OEM_102;
    return VkFromKeycode(SDL_GetKeyFromScancode(s));
}

std::uint16_t VkFromKey(const SDL_Keysym& key) {
    std::uint16_t vk = VkFromKeycode(key.sym);
    if (!vk) vk = VkFromScancode(key.scancode);
    return vk ? vk : kUnmappedKey;
}

std::string OneLine(const char* text) {
    std::string s = text && *text ? text : "unknown error";
    std::replace(s.begin(), s.end(), '\n', ' ');
    std::replace(s.begin(), s.end(), '\r', ' ');
    return s;
}

bool UseTexturePath() {
    const char* mode = std::getenv("DUD_SDL_PRESENT");
    return mode && std::strcmp(mode, "texture") == 0;
}

// What SDL does not offer on X11, through the X library that SDL itself
// loads, opened at run time so that nothing is linked for it; every call
// answers false where there is no X11.
// - The pointer, read live: SDL answers a cached global position until a raw
//   device event arrives, which warps by other programs never send.
// - The desktop's active window, and keeping a window of ours in front of
//   another program's window (the transient-for hint).
class X11Desktop {
  public:
    ~X11Desktop() {
        if (display_ && closeDisplay_) closeDisplay_(display_);
        if (lib_) dlclose(lib_);
    }

    bool pointer(int* x, int* y) {
        if (!open()) return false;
        unsigned long root = 0, child = 0;
        int rx = 0, ry = 0, wx = 0, wy = 0;
        unsigned int mask = 0;
        if (!queryPointer_(display_, root_, &root, &child, &rx, &ry, &wx, &wy, &mask)) return false;
        *x = rx;
        *y = ry;
        return true;
    }

    // The window the desktop calls active, and its client area on the root.
    bool activeWindow(unsigned long* id, int* x, int* y, int* width, int* height) {
        if (!open()) return false;
        if (!netActiveWindow_) netActiveWindow_ = internAtom_(display_, "_NET_ACTIVE_WINDOW", 0);
        unsigned long type = 0, items = 0, after = 0;
        int format = 0;
        unsigned char* data = nullptr;
        constexpr unsigned long kAnyType = 0;
        if (getWindowProperty_(display_, root_, netActiveWindow_, 0, 1, 0, kAnyType, &type, &format,
                               &items, &after, &data) != 0 ||
            !data)
            return false;
        unsigned long window = format == 32 && items == 1
                                   ? static_cast<unsigned long>(*reinterpret_cast<long*>(data))
                                   : 0;
        free_(data);
        if (!window) return false;
        unsigned long root = 0, child = 0;
        int gx = 0, gy = 0;
        unsigned int w = 0, h = 0, border = 0, depth = 0;
        // The window may be gone by now; the library's default answer to
        // that error would end the program.
        g_x11Error = false;
        auto previous = setErrorHandler_(&NoteError);
        bool ok = getGeometry_(display_, window, &root, &gx, &gy, &w, &h, &border, &depth) &&
                  translateCoordinates_(display_, window, root_, 0, 0, &gx, &gy, &child);
        sync_(display_, 0);
        setErrorHandler_(previous);
        if (!ok || g_x11Error) return false;
        *id = window;
        *x = gx;
        *y = gy;
        *width = static_cast<int>(w);
        *height = static_cast<int>(h);
        return true;
    }

    // Keeps our window in front of another program's, as its dialog.
    void stackOver(SDL_Window* ours, unsigned long foreign) {
        if (!foreign || !open()) return;
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (!SDL_GetWindowWMInfo(ours, &info) || info.subsystem != SDL_SYSWM_X11) return;
        setTransientForHint_(info.info.x11.display, info.info.x11.window, foreign);
        flush_(info.info.x11.display);
    }

    // True when no program holds the keyboard grabbed: found by taking the
    // grab on this connection and letting go at once.
    bool keyboardFree() {
        if (!open()) return false;
        constexpr int kAsync = 1, kGrabSuccess = 0;
        constexpr unsigned long kCurrentTime = 0;
        if (grabKeyboard_(display_, root_, 0, kAsync, kAsync, kCurrentTime) != kGrabSuccess)
            return false;
        ungrabKeyboard_(display_, kCurrentTime);
        flush_(display_);
        return true;
    }

  private:
    bool open() {
        if (tried_) return ready_;
        tried_ = true;
        const char* driver = SDL_GetCurrentVideoDriver();
        if (!driver || std::strcmp(driver, "x11") != 0) return false;
        lib_ = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
        if (!lib_) return false;
        bool all = load(openDisplay_, "XOpenDisplay") && load(closeDisplay_, "XCloseDisplay") &&
                   load(defaultRoot_, "XDefaultRootWindow") &&
                   load(queryPointer_, "XQueryPointer") && load(internAtom_, "XInternAtom") &&
                   load(getWindowProperty_, "XGetWindowProperty") && load(free_, "XFree") &&
                   load(getGeometry_, "XGetGeometry") &&
                   load(translateCoordinates_, "XTranslateCoordinates") &&
                   load(setTransientForHint_, "XSetTransientForHint") && load(flush_, "XFlush") &&
                   load(sync_, "XSync") && load(setErrorHandler_, "XSetErrorHandler") &&
                   load(grabKeyboard_, "XGrabKeyboard") && load(ungrabKeyboard_, "XUngrabKeyboard");
        if (!all) return false;
        display_ = openDisplay_(nullptr);
        if (!display_) return false;
        root_ = defaultRoot_(display_);
        ready_ = true;
        return true;
    }

    template <typename F> bool load(F& f, const char* name) {
        f = reinterpret_cast<F>(dlsym(lib_, name));
        return f != nullptr;
    }

    using Display = void;
    using XWindow = unsigned long;
    bool tried_ = false, ready_ = false;
    void* lib_ = nullptr;
    Display* display_ = nullptr;
    XWindow root_ = 0;
    unsigned long netActiveWindow_ = 0;
    Display* (*openDisplay_)(const char*) = nullptr;
    int (*closeDisplay_)(Display*) = nullptr;
    XWindow (*defaultRoot_)(Display*) = nullptr;
    int (*queryPointer_)(Display*, XWindow, XWindow*, XWindow*, int*, int*, int*, int*,
                         unsigned int*) = nullptr;
    unsigned long (*internAtom_)(Display*, const char*, int) = nullptr;
    int (*getWindowProperty_)(Display*, XWindow, unsigned long, long, long, int, unsigned long,
                              unsigned long*, int*, unsigned long*, unsigned long*,
                              unsigned char**) = nullptr;
    int (*free_)(void*) = nullptr;
    int (*getGeometry_)(Display*, XWindow, XWindow*, int*, int*, unsigned int*, unsigned int*,
                        unsigned int*, unsigned int*) = nullptr;
    int (*translateCoordinates_)(Display*, XWindow, XWindow, int, int, int*, int*,
                                 XWindow*) = nullptr;
    int (*setTransientForHint_)(Display*, XWindow, XWindow) = nullptr;
    int (*flush_)(Display*) = nullptr;
    int (*sync_)(Display*, int) = nullptr;
    int (*grabKeyboard_)(Display*, XWindow, int, int, int, unsigned long) = nullptr;
    int (*ungrabKeyboard_)(Display*, unsigned long) = nullptr;
    using ErrorHandler = int (*)(Display*, void*);
    ErrorHandler (*setErrorHandler_)(ErrorHandler) = nullptr;

    static inline bool g_x11Error = false;
    static int NoteError(Display*, void*) {
        g_x11Error = true;
        return 0;
    }
};

class SdlBackend final : public Backend {
  public:
    SdlBackend() : texturePath_(UseTexturePath()) {
        SDL_Rect r{0, 0, 1, 1};
        if (SDL_GetDisplayBounds(0, &r) == 0) {
            origin_ = r;
        }
        origin_.w = std::max(origin_.w, 1);
        origin_.h = std::max(origin_.h, 1);
        SDL_StartTextInput();
    }

    ~SdlBackend() override {
        while (!windows_.empty())
            destroyWindow(windows_.begin()->first);
        SDL_ShowCursor(SDL_ENABLE);
        SDL_Quit();
    }

    int screenWidth() const override { return origin_.w; }
    int screenHeight() const override { return origin_.h; }

    std::uint32_t ticks() override { return static_cast<std::uint32_t>(SDL_GetTicks64()); }

    int createWindow(const BackendWindowSpec& spec) override {
        Uint32 flags = SDL_WINDOW_HIDDEN;
        if (spec.fullscreen)
            flags |=
                SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS | SDL_WINDOW_SKIP_TASKBAR;
        else if (!spec.decorated)
            flags |= SDL_WINDOW_BORDERLESS;
        if (spec.topmost || spec.fullscreen) flags |= SDL_WINDOW_ALWAYS_ON_TOP;
        // Made ready for OpenGL at once: a renderer would otherwise make the
        // window again, under a new native id, at the first present.
        if (texturePath_) flags |= SDL_WINDOW_OPENGL;
        int x = spec.fullscreen ? origin_.x : origin_.x + spec.x;
        int y = spec.fullscreen ? origin_.y : origin_.y + spec.y;
        int w = spec.fullscreen ? origin_.w : std::max(spec.width, 1);
        int h = spec.fullscreen ? origin_.h : std::max(spec.height, 1);
        SDL_Window* sw = SDL_CreateWindow(spec.title.c_str(), x, y, w, h, flags);
        if (!sw) return 0;
        int id = static_cast<int>(SDL_GetWindowID(sw));
        Win& win = windows_[id];
        win.window = sw;
        win.fullscreen = spec.fullscreen;
        owner_[id] = id;
        if (spec.modalFor) {
            auto it = windows_.find(spec.modalFor);
            if (it != windows_.end()) SDL_SetWindowModalFor(sw, it->second.window);
        }
        if (spec.stackOver) x11_.stackOver(sw, spec.stackOver);
        if (spec.fullscreen) makeCovers(id, win);
        return id;
    }

    void destroyWindow(int window) override {
        auto it = windows_.find(window);
        if (it == windows_.end()) return;
        Win& win = it->second;
        if (grabbed_ == window) grabbed_ = 0;
        for (SDL_Window* cover : win.covers) {
            owner_.erase(static_cast<int>(SDL_GetWindowID(cover)));
            SDL_DestroyWindow(cover);
        }
        if (win.texture) SDL_DestroyTexture(win.texture);
        if (win.renderer) SDL_DestroyRenderer(win.renderer);
        SDL_DestroyWindow(win.window);
        owner_.erase(window);
        windows_.erase(it);
    }

    void moveWindow(int window, int x, int y, int width, int height) override {
        Win* win = find(window);
        if (!win || win->fullscreen) return;
        SDL_SetWindowPosition(win->window, origin_.x + x, origin_.y + y);
        SDL_SetWindowSize(win->window, std::max(width, 1), std::max(height, 1));
    }

    void setTitle(int window, const std::string& title) override {
        if (Win* win = find(window)) SDL_SetWindowTitle(win->window, title.c_str());
    }

    void showWindow(int window, bool show) override {
        Win* win = find(window);
        if (!win) return;
        if (show) {
            for (SDL_Window* cover : win->covers) {
                SDL_ShowWindow(cover);
                paintBlack(cover);
            }
            SDL_ShowWindow(win->window);
            SDL_RaiseWindow(win->window);
        } else {
            SDL_HideWindow(win->window);
            for (SDL_Window* cover : win->covers)
                SDL_HideWindow(cover);
        }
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
        SDL_SetWindowKeyboardGrab(win->window, grab ? SDL_TRUE : SDL_FALSE);
        SDL_SetWindowMouseGrab(win->window, grab ? SDL_TRUE : SDL_FALSE);
        if (grab)
            grabbed_ = window;
        else if (grabbed_ == window)
            grabbed_ = 0;
    }

    void present(int window, const std::uint8_t* pixels, int width, int height, int pitch,
                 const std::uint32_t* colours) override {
        Win* win = find(window);
        if (!win || !pixels || !colours || width <= 0 || height <= 0) return;
        if (texturePath_)
            presentTexture(*win, pixels, width, height, pitch, colours);
        else
            presentSurface(*win, pixels, width, height, pitch, colours);
    }

    void getCursorPos(int* x, int* y) override {
        int gx = 0, gy = 0;
        if (!x11_.pointer(&gx, &gy)) SDL_GetGlobalMouseState(&gx, &gy);
        if (x) *x = gx - origin_.x;
        if (y) *y = gy - origin_.y;
    }

    void setCursorPos(int x, int y) override {
        x = std::clamp(x, 0, origin_.w - 1);
        y = std::clamp(y, 0, origin_.h - 1);
        SDL_WarpMouseGlobal(origin_.x + x, origin_.y + y);
    }

    void showCursor(bool show) override { SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE); }

    bool pollEvent(BackendEvent* event) override {
        keepKeyboardGrab();
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            BackendEvent out;
            if (translate(e, &out)) {
                if (event) *event = std::move(out);
                return true;
            }
        }
        return false;
    }

    void waitEvent(std::uint32_t untilTick, bool waitForever) override {
        if (waitForever) {
            SDL_WaitEvent(nullptr);
            return;
        }
        // Compared as a signed difference so that a wrap of the tick count
        // does not turn a near deadline into a wait of 49 days.
        auto remaining = static_cast<std::int32_t>(untilTick - ticks());
        SDL_WaitEventTimeout(nullptr, remaining > 0 ? remaining : 0);
    }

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
        bool fullscreen = false;
        std::vector<SDL_Window*> covers;
        SDL_Renderer* renderer = nullptr;
        SDL_Texture* texture = nullptr;
        int textureW = 0, textureH = 0;
    };

    // The keyboard grab fails while another program holds it (a menu of
    // the desktop that was open when the saver started). Typing must not
    // reach other programs while the saver runs, so the grab is checked
    // twice a second and taken again when it is missing.
    void keepKeyboardGrab() {
        if (!grabbed_) return;
        std::uint32_t now = ticks();
        if (now - lastGrabCheck_ < 500) return;
        lastGrabCheck_ = now;
        Win* win = find(grabbed_);
        if (!win || !x11_.keyboardFree()) return;
        SDL_SetWindowKeyboardGrab(win->window, SDL_FALSE);
        SDL_SetWindowKeyboardGrab(win->window, SDL_TRUE);
    }

    Win* find(int window) {
        auto it = windows_.find(window);
        return it == windows_.end() ? nullptr : &it->second;
    }

    void makeCovers(int id, Win& win) {
        int displays = SDL_GetNumVideoDisplays();
        for (int i = 1; i < displays; ++i) {
            SDL_Rect r;
            if (SDL_GetDisplayBounds(i, &r) != 0) continue;
            SDL_Window* cover = SDL_CreateWindow(
                "", r.x, r.y, r.w, r.h,
                SDL_WINDOW_HIDDEN | SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS |
                    SDL_WINDOW_ALWAYS_ON_TOP | SDL_WINDOW_SKIP_TASKBAR);
            if (!cover) continue;
            win.covers.push_back(cover);
            owner_[static_cast<int>(SDL_GetWindowID(cover))] = id;
        }
    }

    static void paintBlack(SDL_Window* w) {
        if (SDL_Surface* s = SDL_GetWindowSurface(w)) {
            SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 0, 0, 0));
            SDL_UpdateWindowSurface(w);
        }
    }

    bool ownsNative(unsigned long native) const {
        for (const auto& [id, win] : windows_) {
            std::vector<SDL_Window*> all = win.covers;
            all.push_back(win.window);
            for (SDL_Window* w : all) {
                SDL_SysWMinfo info;
                SDL_VERSION(&info.version);
                if (SDL_GetWindowWMInfo(w, &info) && info.subsystem == SDL_SYSWM_X11 &&
                    info.info.x11.window == native)
                    return true;
            }
        }
        return false;
    }

    bool isCover(SDL_Window* w) const {
        for (const auto& [id, win] : windows_)
            for (SDL_Window* c : win.covers)
                if (c == w) return true;
        return false;
    }

    void presentSurface(Win& win, const std::uint8_t* pixels, int width, int height, int pitch,
                        const std::uint32_t* colours) {
        SDL_Surface* s = SDL_GetWindowSurface(win.window);
        if (!s) return;
        const SDL_PixelFormat* f = s->format;
        std::uint32_t lut[256];
        for (int i = 0; i < 256; ++i)
            lut[i] =
                SDL_MapRGB(f, static_cast<Uint8>(colours[i] >> 16),
                           static_cast<Uint8>(colours[i] >> 8), static_cast<Uint8>(colours[i]));
        int w = std::min(width, s->w);
        int h = std::min(height, s->h);
        if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return;
        auto* dst = static_cast<std::uint8_t*>(s->pixels);
        const int bpp = f->BytesPerPixel;
        for (int y = 0; y < h; ++y) {
            const std::uint8_t* src = pixels + static_cast<std::ptrdiff_t>(y) * pitch;
            std::uint8_t* row = dst + static_cast<std::ptrdiff_t>(y) * s->pitch;
            if (bpp == 4) {
                auto* out = reinterpret_cast<std::uint32_t*>(row);
                for (int x = 0; x < w; ++x)
                    out[x] = lut[src[x]];
            } else {
                for (int x = 0; x < w; ++x)
                    std::memcpy(row + x * bpp, &lut[src[x]], static_cast<std::size_t>(bpp));
            }
        }
        if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
        SDL_UpdateWindowSurface(win.window);
    }

    void presentTexture(Win& win, const std::uint8_t* pixels, int width, int height, int pitch,
                        const std::uint32_t* colours) {
        if (!win.renderer) {
            win.renderer = SDL_CreateRenderer(win.window, -1, SDL_RENDERER_PRESENTVSYNC);
            if (!win.renderer) win.renderer = SDL_CreateRenderer(win.window, -1, 0);
            if (!win.renderer) return;
        }
        if (!win.texture || win.textureW != width || win.textureH != height) {
            if (win.texture) SDL_DestroyTexture(win.texture);
            win.texture = SDL_CreateTexture(win.renderer, SDL_PIXELFORMAT_XRGB8888,
                                            SDL_TEXTUREACCESS_STREAMING, width, height);
            win.textureW = width;
            win.textureH = height;
            if (!win.texture) return;
        }
        void* out = nullptr;
        int outPitch = 0;
        if (SDL_LockTexture(win.texture, nullptr, &out, &outPitch) != 0) return;
        for (int y = 0; y < height; ++y) {
            const std::uint8_t* src = pixels + static_cast<std::ptrdiff_t>(y) * pitch;
            auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(out) +
                                                         static_cast<std::ptrdiff_t>(y) * outPitch);
            for (int x = 0; x < width; ++x)
                row[x] = colours[src[x]] & 0x00FFFFFFu;
        }
        SDL_UnlockTexture(win.texture);
        SDL_Rect dst{0, 0, width, height};
        SDL_RenderCopy(win.renderer, win.texture, nullptr, &dst);
        SDL_RenderPresent(win.renderer);
    }

    // The backend window an SDL window id stands for: covers speak for the
    // window they belong to. Unknown ids (input while the keyboard focus is
    // elsewhere but our grab holds) go to the grabbing window.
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
        switch (e.type) {
        case SDL_QUIT: out->type = T::Quit; return true;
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
            SDL_Window* sw = SDL_GetWindowFromID(e.window.windowID);
            bool cover = sw && isCover(sw);
            out->window = ownerOf(e.window.windowID);
            switch (e.window.event) {
            case SDL_WINDOWEVENT_FOCUS_GAINED:
                if (cover) {
                    // The keyboard belongs with the window the covers serve.
                    if (Win* win = find(out->window)) SDL_RaiseWindow(win->window);
                    return false;
                }
                out->type = T::FocusGained;
                return true;
            case SDL_WINDOWEVENT_FOCUS_LOST:
                if (cover) return false;
                out->type = T::FocusLost;
                return true;
            case SDL_WINDOWEVENT_CLOSE: out->type = T::CloseRequest; return true;
            case SDL_WINDOWEVENT_EXPOSED:
            case SDL_WINDOWEVENT_SIZE_CHANGED:
            case SDL_WINDOWEVENT_RESTORED:
                if (cover) {
                    paintBlack(sw);
                    return false;
                }
                out->type = T::Exposed;
                return true;
            default: return false;
            }
        }
        default: return false;
        }
    }

    SDL_Rect origin_{0, 0, 1, 1};
    bool texturePath_;
    X11Desktop x11_;
    std::map<int, Win> windows_;
    std::map<int, int> owner_; // SDL window id -> backend window id
    int grabbed_ = 0;
    std::uint32_t lastGrabCheck_ = 0;
};

// The X library ends the program on any protocol error unless told
// otherwise. The video library remembers the handler it finds when it starts
// and puts it back when it closes its connections, which is when an error of
// a request that raced a window's end (a wakeup of its event wait sent to a
// window just destroyed) is read. So a handler that only notes the error is
// installed before the video library starts: a window that went away a
// moment early must not end the saver, and with it the screen lock.
int IgnoreXError(void*, void*) {
    return 0;
}

void MakeXErrorsNonFatal() {
    static void* lib = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (!lib) return;
    using Handler = int (*)(void*, void*);
    auto set = reinterpret_cast<Handler (*)(Handler)>(dlsym(lib, "XSetErrorHandler"));
    if (set) set(&IgnoreXError);
}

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
    // Without this SDL backs the window surface with an OpenGL texture,
    // which on a machine without a GPU costs several cores per frame.
    if (!UseTexturePath()) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // SDL falls back to an invisible off-screen driver when no desktop
    // answers, and the Wayland probe prints to stderr on its own: name the
    // drivers of the desktop that the environment points at, unless the
    // user chose one.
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
        // Without a runtime directory a relative Wayland name cannot be
        // found, and the library would say so on stderr.
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        if (wayland && *wayland && (*wayland == '/' || (runtime && *runtime))) {
            drivers += drivers.empty() ? "wayland" : ",wayland";
            if (where.empty()) where = std::string(" \"") + wayland + "\"";
        }
        if (drivers.empty()) {
            if (error)
                *error = wayland && *wayland
                             ? "no display to run on: DISPLAY is not set and WAYLAND_DISPLAY "
                               "needs XDG_RUNTIME_DIR"
                             : "no display to run on: neither DISPLAY nor WAYLAND_DISPLAY is set";
            return nullptr;
        }
        SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    }
    if (display && *display) MakeXErrorsNonFatal();
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        if (error) *error = "cannot open the display" + where + ": " + OneLine(SDL_GetError());
        return nullptr;
    }
    if (SDL_GetNumVideoDisplays() < 1) {
        if (error) *error = "the display" + where + " has no screens: " + OneLine(SDL_GetError());
        SDL_Quit();
        return nullptr;
    }
    return std::make_unique<SdlBackend>();
}

} // namespace platform
