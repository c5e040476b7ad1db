// The root grab held for the whole cover, input read from it
// (keys through the local input method, so that compose sequences work but
// no input-method server sees a password), and the cover's windows kept in
// place and on top.
#include "platform/backend/sdl/x11_cover_guard.h"
#include "platform/backend/sdl/x11_desktop.h"
#include "platform/backend/sdl/x11_keys.h"

#include <SDL.h>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <clocale>
#include <cstring>
#include <string>

namespace platform {
namespace {

constexpr long kKeyboardEvents = KeyPressMask | KeyReleaseMask;
constexpr unsigned kPointerEvents = ButtonPressMask | ButtonReleaseMask | PointerMotionMask;
// A pointer that another program held at start is asked for again this
// often; the keyboard is never let go, so it never needs asking again.
constexpr std::uint32_t kPointerRetryMs = 250;

// Latin-1 text as UTF-8, for a key read without an input method.
std::string Latin1ToUtf8(const char* text, int length) {
    std::string out;
    for (int i = 0; i < length; ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// Control characters (Ctrl+letter, Return, Backspace) are keys, not text.
bool Printable(const std::string& text) {
    if (text.empty()) return false;
    auto first = static_cast<unsigned char>(text[0]);
    return first >= 0x20 && first != 0x7F;
}

} // namespace

CoverGuard::~CoverGuard() {
    if (ic_) XDestroyIC(ic_);
    if (im_) XCloseIM(im_);
    if (display_) XCloseDisplay(display_);
}

bool CoverGuard::hold(unsigned waitMs, bool (*stop)()) {
    if (keyboard_) return true;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "x11") != 0) return true;
    if (!display_) {
        display_ = XOpenDisplay(nullptr);
        if (!display_) return false;
        MakeConnectionLossFatalForDisplay(display_);
        root_ = DefaultRootWindow(display_);
        // Held keys repeat as presses alone, without a release between.
        XkbSetDetectableAutoRepeat(display_, True, nullptr);
    }
    constexpr unsigned kStepMs = 100;
    for (unsigned waited = 0;; waited += kStepMs) {
        if (!keyboard_)
            keyboard_ = XGrabKeyboard(display_, root_, False, GrabModeAsync, GrabModeAsync,
                                      CurrentTime) == GrabSuccess;
        if (!pointer_) pointer_ = grabPointer();
        if ((keyboard_ && pointer_) || waited >= waitMs || (stop && stop())) break;
        SDL_Delay(kStepMs);
    }
    XSync(display_, False);
    if (!keyboard_) {
        if (pointer_) XUngrabPointer(display_, CurrentTime);
        pointer_ = false;
        XSync(display_, False);
        return false;
    }
    lastPointerTry_ = SDL_GetTicks();
    openInputMethod();
    return true;
}

bool CoverGuard::grabPointer() {
    return XGrabPointer(display_, root_, False, kPointerEvents, GrabModeAsync, GrabModeAsync, None,
                        None, CurrentTime) == GrabSuccess;
}

void CoverGuard::openInputMethod() {
    // The process's own compose rules only: an input-method server named
    // by XMODIFIERS would see every key of the password.
    std::string locale =
        std::setlocale(LC_CTYPE, nullptr) ? std::setlocale(LC_CTYPE, nullptr) : "C";
    char* previous = XSetLocaleModifiers(nullptr);
    std::string modifiers = previous ? previous : "";
    std::setlocale(LC_CTYPE, "");
    XSetLocaleModifiers("@im=none");
    im_ = XOpenIM(display_, nullptr, nullptr, nullptr);
    std::setlocale(LC_CTYPE, locale.c_str());
    XSetLocaleModifiers(modifiers.c_str());
    if (!im_) return;
    icWindow_ = XCreateWindow(display_, root_, 0, 0, 1, 1, 0, CopyFromParent, InputOnly,
                              CopyFromParent, 0, nullptr);
    ic_ = XCreateIC(im_, XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow,
                    icWindow_, XNFocusWindow, icWindow_, nullptr);
    if (ic_) XSetICFocus(ic_);
}

const CoverGuard::Kept* CoverGuard::kept(unsigned long window) const {
    for (const Kept& k : kept_)
        if (k.window == window) return &k;
    return nullptr;
}

void CoverGuard::keep(const std::vector<Kept>& windows) {
    if (!display_ || !keyboard_) return;
    std::vector<Kept> next;
    for (const Kept& w : windows) {
        if (!w.window) continue;
        if (const Kept* old = kept(w.window)) {
            next.push_back(*old);
            continue;
        }
        next.push_back(w);
        // Its moves, resizes and restacks come through root's.
        XSelectInput(display_, w.window, VisibilityChangeMask);
        XMoveResizeWindow(display_, w.window, w.x, w.y, static_cast<unsigned>(w.width),
                          static_cast<unsigned>(w.height));
    }
    kept_ = std::move(next);
    // Every map, restack and change of root's children is seen, so that a
    // window that goes above the cover is found at once.
    if (!kept_.empty() && !rootWatched_) {
        XSelectInput(display_, root_, SubstructureNotifyMask);
        rootWatched_ = true;
    } else if (kept_.empty() && rootWatched_) {
        XSelectInput(display_, root_, NoEventMask);
        rootWatched_ = false;
    }
    raiseAll();
    XFlush(display_);
}

void CoverGuard::raiseAll() {
    for (const Kept& k : kept_)
        XRaiseWindow(display_, k.window);
}

void CoverGuard::keepOnTop() {
    // Bottom to top: nothing but our own windows may lie above the lowest
    // of them. An unmapped window above counts too; raising over it once
    // costs nothing.
    Window rootReturn = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (kept_.empty() || !XQueryTree(display_, root_, &rootReturn, &parent, &children, &count))
        return;
    int lowestOurs = -1, highestOther = -1;
    for (unsigned i = 0; i < count; ++i) {
        if (kept(children[i])) {
            if (lowestOurs < 0) lowestOurs = static_cast<int>(i);
        } else {
            highestOther = static_cast<int>(i);
        }
    }
    if (children) XFree(children);
    if (lowestOurs >= 0 && highestOther > lowestOurs) raiseAll();
}

void CoverGuard::restore(const Kept& k, int x, int y, int width, int height) {
    if (x == k.x && y == k.y && width == k.width && height == k.height) return;
    XMoveResizeWindow(display_, k.window, k.x, k.y, static_cast<unsigned>(k.width),
                      static_cast<unsigned>(k.height));
}

int CoverGuard::fd() const {
    return display_ ? ConnectionNumber(display_) : -1;
}

bool CoverGuard::pending() {
    return !queue_.empty() || (display_ && XPending(display_) > 0);
}

bool CoverGuard::poll(BackendEvent* out) {
    if (!display_ || !keyboard_) return false;
    if (!pointer_ && SDL_GetTicks() - lastPointerTry_ >= kPointerRetryMs) {
        lastPointerTry_ = SDL_GetTicks();
        pointer_ = grabPointer();
    }
    while (queue_.empty() && XPending(display_) > 0) {
        XEvent e;
        XNextEvent(display_, &e);
        handle(e);
    }
    XFlush(display_);
    if (queue_.empty()) return false;
    *out = std::move(queue_.front());
    queue_.pop_front();
    return true;
}

void CoverGuard::key(XEvent& e, bool down) {
    // The input method sees every key first (a dead key waits there for the
    // next); the key itself is reported all the same.
    const bool filtered = ic_ && XFilterEvent(&e, None);
    const unsigned code = e.xkey.keycode & 0xFF;
    char text[64];
    KeySym shifted = NoSymbol;
    std::string typed;
    if (down && !filtered) {
        if (ic_) {
            Status status = 0;
            int n = Xutf8LookupString(ic_, &e.xkey, text, sizeof text - 1, &shifted, &status);
            if (n > 0 && (status == XLookupChars || status == XLookupBoth)) typed.assign(text, n);
        } else {
            int n = XLookupString(&e.xkey, text, sizeof text - 1, &shifted, nullptr);
            if (n > 0) typed = Latin1ToUtf8(text, n);
        }
    }
    if (filtered && down) return; // a dead key: its character comes with the next
    BackendEvent k;
    k.type = down ? BackendEvent::Type::KeyDown : BackendEvent::Type::KeyUp;
    k.vk = VkFromXKey(XLookupKeysym(&e.xkey, 0), shifted, code);
    k.repeat = down && down_[code];
    down_[code] = down;
    queue_.push_back(std::move(k));
    if (Printable(typed)) {
        BackendEvent t;
        t.type = BackendEvent::Type::Text;
        t.text = std::move(typed);
        queue_.push_back(std::move(t));
    }
}

void CoverGuard::handle(XEvent& e) {
    // Input that another client made up is not the user's.
    const bool synthetic = e.xany.send_event;
    switch (e.type) {
    case KeyPress:
    case KeyRelease:
        if (!synthetic) key(e, e.type == KeyPress);
        return;
    case MotionNotify:
        if (synthetic) return;
        {
            BackendEvent m;
            m.type = BackendEvent::Type::MouseMove;
            m.x = e.xmotion.x_root;
            m.y = e.xmotion.y_root;
            queue_.push_back(std::move(m));
        }
        return;
    case ButtonPress:
    case ButtonRelease: {
        if (synthetic) return;
        int button = e.xbutton.button == Button1   ? 0
                     : e.xbutton.button == Button3 ? 1
                     : e.xbutton.button == Button2 ? 2
                                                   : -1;
        if (button < 0) return;
        BackendEvent b;
        b.type =
            e.type == ButtonPress ? BackendEvent::Type::ButtonDown : BackendEvent::Type::ButtonUp;
        b.button = button;
        b.x = e.xbutton.x_root;
        b.y = e.xbutton.y_root;
        queue_.push_back(std::move(b));
        return;
    }
    case MappingNotify: XRefreshKeyboardMapping(&e.xmapping); return;
    case ConfigureNotify:
        // Root's children as root reports them: ours moved or resized, or
        // any window restacked.
        if (const Kept* k = kept(e.xconfigure.window))
            restore(*k, e.xconfigure.x, e.xconfigure.y, e.xconfigure.width, e.xconfigure.height);
        keepOnTop();
        return;
    case ReparentNotify:
        if (const Kept* k = kept(e.xreparent.window); k && e.xreparent.parent != root_)
            XReparentWindow(display_, k->window, root_, k->x, k->y);
        return;
    case MapNotify:
    case CirculateNotify:
        if (!kept(e.xany.window)) keepOnTop();
        return;
    case VisibilityNotify:
        if (kept(e.xvisibility.window) && e.xvisibility.state != VisibilityUnobscured) raiseAll();
        return;
    default: return;
    }
}

} // namespace platform
