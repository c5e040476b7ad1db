// The live pointer, the desktop's active window, the
// transient-for hint, the keyboard-grab probe, the X error and
// connection-loss handlers, override-redirect windows, and what became of an
// SDL window's X window.
#include "platform/backend/sdl/x11_desktop.h"
#include "platform/process/exit_codes.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <type_traits>
#include <unistd.h>

namespace platform {
namespace {

static_assert(std::is_same_v<_XDisplay*, Display*>);
static_assert(std::is_same_v<unsigned long, Window> && std::is_same_v<unsigned long, Atom>);

bool g_xError = false;

int NoteXError(Display*, XErrorEvent*) {
    g_xError = true;
    return 0;
}

void OnConnectionLostExit(Display*, void*);

} // namespace

X11Desktop::~X11Desktop() {
    if (display_) XCloseDisplay(display_);
}

bool X11Desktop::open() {
    if (tried_) return display_ != nullptr;
    tried_ = true;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "x11") != 0) return false;
    display_ = XOpenDisplay(nullptr);
    if (!display_) return false;
    XSetIOErrorExitHandler(display_, &OnConnectionLostExit, nullptr);
    root_ = DefaultRootWindow(display_);
    return true;
}

bool X11Desktop::pointer(int* x, int* y) {
    if (!open()) return false;
    Window root = 0, child = 0;
    int rx = 0, ry = 0, wx = 0, wy = 0;
    unsigned int mask = 0;
    if (!XQueryPointer(display_, root_, &root, &child, &rx, &ry, &wx, &wy, &mask)) return false;
    *x = rx;
    *y = ry;
    return true;
}

bool X11Desktop::activeWindow(unsigned long* id, int* x, int* y, int* width, int* height) {
    if (!open()) return false;
    if (!netActiveWindow_) netActiveWindow_ = XInternAtom(display_, "_NET_ACTIVE_WINDOW", False);
    Atom type = 0;
    unsigned long items = 0, after = 0;
    int format = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display_, root_, netActiveWindow_, 0, 1, False, AnyPropertyType, &type,
                           &format, &items, &after, &data) != Success ||
        !data)
        return false;
    Window window =
        format == 32 && items == 1 ? static_cast<Window>(*reinterpret_cast<long*>(data)) : 0;
    XFree(data);
    if (!window) return false;
    Window root = 0, child = 0;
    int gx = 0, gy = 0;
    unsigned int w = 0, h = 0, border = 0, depth = 0;
    // The window may be gone by now; the library's default answer to that
    // error would end the program.
    g_xError = false;
    auto previous = XSetErrorHandler(&NoteXError);
    bool ok = XGetGeometry(display_, window, &root, &gx, &gy, &w, &h, &border, &depth) &&
              XTranslateCoordinates(display_, window, root_, 0, 0, &gx, &gy, &child);
    XSync(display_, False);
    XSetErrorHandler(previous);
    if (!ok || g_xError) return false;
    *id = window;
    *x = gx;
    *y = gy;
    *width = static_cast<int>(w);
    *height = static_cast<int>(h);
    return true;
}

void X11Desktop::stackOver(SDL_Window* ours, unsigned long foreign) {
    if (!foreign || !open()) return;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(ours, &info) || info.subsystem != SDL_SYSWM_X11) return;
    XSetTransientForHint(info.info.x11.display, info.info.x11.window, foreign);
    XFlush(info.info.x11.display);
}

bool X11Desktop::keyboardFree() {
    if (!open()) return false;
    if (XGrabKeyboard(display_, root_, False, GrabModeAsync, GrabModeAsync, CurrentTime) !=
        GrabSuccess)
        return false;
    XUngrabKeyboard(display_, CurrentTime);
    XFlush(display_);
    return true;
}

std::string X11Desktop::resources() {
    if (!open()) return {};
    const char* text = XResourceManagerString(display_);
    return text ? std::string(text) : std::string();
}

// The video library remembers the handler it finds when it starts and puts
// it back when it closes its connections, which is when an error of a
// request that raced a window's end (a wakeup of its event wait sent to a
// window just destroyed) is read. A window that went away a moment early
// must not end the saver, and with it the screen lock.
void MakeXErrorsNonFatal() {
    XSetErrorHandler(&NoteXError);
}

namespace {

[[noreturn]] void EndForLostConnection() {
    static const char kLine[] = "dud: the connection to the display was lost\n";
    ssize_t written = write(STDERR_FILENO, kLine, sizeof kLine - 1);
    (void)written;
    _exit(kExitDisplayLost);
}

int OnConnectionLost(Display*) {
    EndForLostConnection();
}

// Xlib calls a connection's exit handler, in place of exit(), when the
// process-wide handler returns (one that another library put in ours'
// place would).
void OnConnectionLostExit(Display*, void*) {
    EndForLostConnection();
}

bool X11Info(SDL_Window* window, SDL_SysWMinfo* info) {
    SDL_VERSION(&info->version);
    return window && SDL_GetWindowWMInfo(window, info) && info->subsystem == SDL_SYSWM_X11;
}

} // namespace

void MakeXConnectionLossFatal() {
    XSetIOErrorHandler(&OnConnectionLost);
}

void MakeConnectionLossFatalFor(SDL_Window* window) {
    SDL_SysWMinfo info;
    if (X11Info(window, &info))
        XSetIOErrorExitHandler(info.info.x11.display, &OnConnectionLostExit, nullptr);
}

void MakeConnectionLossFatalForDisplay(Display* display) {
    XSetIOErrorExitHandler(display, &OnConnectionLostExit, nullptr);
}

void MakeOverrideRedirect(SDL_Window* window) {
    SDL_SysWMinfo info;
    if (!X11Info(window, &info)) return;
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    XChangeWindowAttributes(info.info.x11.display, info.info.x11.window, CWOverrideRedirect,
                            &attributes);
    XFlush(info.info.x11.display);
}

namespace {

// Channels of 8 bits, which the video library's window surfaces take as
// they are.
bool EightBitVisual(const XVisualInfo& v) {
    return v.c_class == TrueColor && v.red_mask == 0xFF0000 && v.green_mask == 0xFF00 &&
           v.blue_mask == 0xFF && (v.depth == 24 || v.depth == 32);
}

// The 5-6-5 of a 16-bit screen, the last resort.
bool SixteenBitVisual(const XVisualInfo& v) {
    return v.c_class == TrueColor && v.depth == 16 && v.red_mask == 0xF800 &&
           v.green_mask == 0x7E0 && v.blue_mask == 0x1F;
}

} // namespace

bool ChooseWindowVisual(std::string* error) {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return true;
    const int screen = DefaultScreen(d);
    const VisualID defaultId = XVisualIDFromVisual(DefaultVisual(d, screen));
    const int defaultDepth = DefaultDepth(d, screen);
    XVisualInfo want{};
    want.screen = screen;
    int n = 0;
    XVisualInfo* all = XGetVisualInfo(d, VisualScreenMask, &want, &n);
    // The default visual when its channels are of 8 bits; else one of 24
    // bits, else of 32, which the server shows opaque on a screen of another
    // depth (30 or 16); else a 16-bit default as it is.
    const XVisualInfo* found = nullptr;
    for (int pass = 0; pass < 4 && !found; ++pass)
        for (int i = 0; i < n && !found; ++i) {
            const XVisualInfo& v = all[i];
            const bool fits = pass == 0   ? v.visualid == defaultId && EightBitVisual(v)
                              : pass == 1 ? v.depth == 24 && EightBitVisual(v)
                              : pass == 2 ? v.depth == 32 && EightBitVisual(v)
                                          : v.visualid == defaultId && SixteenBitVisual(v);
            if (fits) found = &v;
        }
    const VisualID chosen = found ? found->visualid : 0;
    if (all) XFree(all);
    XCloseDisplay(d);
    if (!chosen) {
        if (error)
            *error = "the screen (depth " + std::to_string(defaultDepth) +
                     ") has no true-colour visual of 8-bit channels or of 16 bits";
        return false;
    }
    if (chosen != defaultId) {
        char id[32];
        std::snprintf(id, sizeof id, "0x%lx", static_cast<unsigned long>(chosen));
        SDL_SetHint(SDL_HINT_VIDEO_X11_WINDOW_VISUALID, id);
    }
    return true;
}

int ConnectionNumberOf(Display* display) {
    return display ? ConnectionNumber(display) : -1;
}

unsigned long NativeId(SDL_Window* window) {
    SDL_SysWMinfo info;
    return X11Info(window, &info) ? info.info.x11.window : 0;
}

NativeState NativeWindowState(SDL_Window* window) {
    SDL_SysWMinfo info;
    if (!X11Info(window, &info)) return NativeState::Unknown;
    XWindowAttributes attributes{};
    // A window that is gone answers an error, which the handler notes.
    if (!XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes))
        return NativeState::Gone;
    return attributes.map_state == IsViewable ? NativeState::Viewable : NativeState::Unmapped;
}

unsigned long NativeTakenAway(const SDL_SysWMmsg* msg) {
    if (!msg || msg->subsystem != SDL_SYSWM_X11) return 0;
    const XEvent& e = msg->msg.x11.event;
    if (e.type == UnmapNotify) return e.xunmap.window;
    if (e.type == DestroyNotify) return e.xdestroywindow.window;
    return 0;
}

bool GrabPointerFor(SDL_Window* window) {
    SDL_SysWMinfo info;
    if (!X11Info(window, &info)) return false;
    constexpr unsigned kMask = ButtonPressMask | ButtonReleaseMask | PointerMotionMask;
    // Not confined: every monitor has a window of ours, and the pointer
    // goes from one to the next.
    return XGrabPointer(info.info.x11.display, info.info.x11.window, True, kMask, GrabModeAsync,
                        GrabModeAsync, None, None, CurrentTime) == GrabSuccess;
}

void AskFullScreen(SDL_Window* window) {
    SDL_SysWMinfo info;
    if (!X11Info(window, &info)) return;
    Display* d = info.info.x11.display;
    Atom state = XInternAtom(d, "_NET_WM_STATE", False);
    Atom full = XInternAtom(d, "_NET_WM_STATE_FULLSCREEN", False);
    XChangeProperty(d, info.info.x11.window, state, XA_ATOM, 32, PropModeAppend,
                    reinterpret_cast<const unsigned char*>(&full), 1);
}

void UngrabPointerOf(SDL_Window* window) {
    SDL_SysWMinfo info;
    if (!X11Info(window, &info)) return;
    XUngrabPointer(info.info.x11.display, CurrentTime);
    XFlush(info.info.x11.display);
}

void BeforeHidingNative(SDL_Window* window) {
    if (NativeWindowState(window) != NativeState::Gone) return;
    SDL_SysWMinfo info;
    if (!X11Info(window, &info)) return;
    XEvent e{};
    e.xunmap.type = UnmapNotify;
    e.xunmap.display = info.info.x11.display;
    e.xunmap.event = info.info.x11.window;
    e.xunmap.window = info.info.x11.window;
    XPutBackEvent(info.info.x11.display, &e);
}

} // namespace platform
