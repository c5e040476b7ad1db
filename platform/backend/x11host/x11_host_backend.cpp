// The X11 host backend:
// - opens the window it is given, the root window, or a resizable window of
//   its own with a title and a close button;
// - follows that window through StructureNotify: a new size starts the
//   scene again (once the size has settled), its destruction ends the saver
//   with one line on stderr;
// - shows the scene at the window's size, or drawn larger and shrunk when
//   the window is a small preview (scene_scale.h);
// - at the window's size, converts and puts only what changed since the
//   frame its picture holds, once nothing else has written the picture or
//   the window (an expose, a resize, another scene size go whole);
// - delivers no input and reports the pointer far from every corner, so the
//   saver neither ends on input nor refuses to start; takes no grab;
// - SIGTERM and SIGINT end the saver at once (exit code 0, whatever the
//   display does), SIGUSR1 starts a fresh scene;
// - a lost X connection ends the process with one line, never a spin.
#include "platform/backend/x11host/x11_host_backend.h"

#include "platform/backend/expand_indexed.h"
#include "platform/backend/host_signals.h"
#include "platform/backend/x11host/host_pixels.h"
#include "platform/backend/x11host/scene_scale.h"
#include "platform/backend/x11host/true_colour.h"
#include "platform/backend/x11host/x11_host_image.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xrandr.h>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace platform {
namespace {

// A size the window holds this long is the one the scene restarts at, so a
// window dragged to a new size starts the scene once, not at every step.
constexpr std::uint32_t kResizeSettleMs = 150;
// The most one band of an enlarged picture takes.
constexpr long kBandBytes = 4L * 1024 * 1024;
// The only backend window there is: the target.
constexpr int kTargetId = 1;

// Set from the X error handler: what the handler saw of our target.
Window g_target = 0;
bool g_targetGone = false;
int g_shmMajor = -1;
char g_programName[64] = "dud-hack";

extern "C" int OnXError(Display*, XErrorEvent* e) {
    if ((e->error_code == BadWindow || e->error_code == BadDrawable) && e->resourceid == g_target)
        g_targetGone = true;
    if (g_shmMajor >= 0 && e->request_code == g_shmMajor) g_x11HostShmFailed = true;
    return 0;
}

extern "C" int OnXIOError(Display*) {
    // Xlib ends the process if this returns; say why first, once.
    dprintf(STDERR_FILENO, "%s: lost the connection to the X server\n", g_programName);
    _exit(1);
}

std::uint32_t MonotonicMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(ts.tv_sec) * 1000u +
                                      static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u);
}

std::string Hex(unsigned long id) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%lx", id);
    return text;
}

class Host final : public X11HostBackend {
  public:
    Host(Display* d, const X11HostSpec& spec) : display_(d), spec_(spec) {}
    ~Host() override {
        writeLastFrame();
        image_.reset();
        if (gc_) XFreeGC(display_, gc_);
        if (own_) XDestroyWindow(display_, window_);
        XCloseDisplay(display_);
    }

    bool open(std::string* error);

    // The scene is the one output: the saver covers it and nothing else.
    std::vector<BackendOutput> outputs() const override {
        BackendOutput o;
        o.id = 1;
        o.width = sceneWidth_;
        o.height = sceneHeight_;
        o.primary = true;
        return {o};
    }
    std::uint32_t ticks() override { return MonotonicMs(); }

    int createWindow(const BackendWindowSpec&) override {
        attached_ = true;
        return kTargetId;
    }
    void destroyWindow(int) override { attached_ = false; }
    void moveWindow(int, int, int, int, int) override {}
    void setTitle(int, const std::string&) override {}
    void showWindow(int, bool) override {}
    void raiseWindow(int) override {}
    void grabInput(int, bool) override {}
    void present(int window, const std::uint8_t* pixels, int width, int height, int pitch,
                 const std::uint32_t* colours) override;
    void presentChanges(int window, const std::uint8_t* pixels, int width, int height, int pitch,
                        const std::uint32_t* colours, const FrameChanges& changes) override;
    // Far from the bottom-right corner whatever the size: the corner test
    // is the host's business, and a pointer that never moves never ends the
    // saver.
    void getCursorPos(int* x, int* y) override { *x = *y = 0; }
    void setCursorPos(int, int) override {}
    void showCursor(bool) override {}
    bool pollEvent(BackendEvent* event) override;
    void waitEvent(std::uint32_t untilTick, bool waitForever) override;

    bool takeRestart() override;
    bool lost() const override { return lost_; }

  private:
    void chooseScene();
    void findPlace();
    void presentEnlarged(const std::uint8_t* pixels, int width, int height, int pitch,
                         const std::uint32_t* colours);
    void keepLastFrame(const std::uint8_t* pixels, int width, int height, int pitch,
                       const std::uint32_t* colours);
    void writeLastFrame() const;
    bool endWith(BackendEvent* event, bool restart);
    void loseWindow(const char* how);
    bool handle(const XEvent& xe, BackendEvent* event);

    Display* display_;
    X11HostSpec spec_;
    Window window_ = 0;
    bool own_ = false;
    GC gc_ = nullptr;
    Atom deleteWindow_ = 0;
    int depth_ = 24;
    std::unique_ptr<HostImage> image_;
    int windowWidth_ = 1, windowHeight_ = 1;
    int screenW_ = 1, screenH_ = 1;
    int monitorW_ = 1, monitorH_ = 1; // the monitor the window is on
    int windowX_ = 0, windowY_ = 0;   // the window's origin on its screen
    int factor_ = 1;
    int enlargement_ = 1;
    int sceneWidth_ = 1, sceneHeight_ = 1;
    bool attached_ = false;
    bool ending_ = false;  // a Quit has been delivered for this run
    bool restart_ = false; // ... and it was for a restart
    bool lost_ = false;
    bool resizePending_ = false;
    // The picture holds the last frame as the window shows it, heldW_ x
    // heldH_ at the window's origin: nothing but that frame's present has
    // written the picture or the window since.
    bool holdsFrame_ = false;
    int heldW_ = 0, heldH_ = 0;
    // DUD_HACK_LAST_FRAME: where the last frame presented goes at the end,
    // its colours as a whole present shows them, for a test to compare the
    // window with. Kept only when asked for.
    const char* lastFramePath_ = std::getenv("DUD_HACK_LAST_FRAME");
    std::vector<std::uint8_t> lastFrame_; // red, green, blue a pixel
    int lastWidth_ = 0, lastHeight_ = 0;
    std::uint32_t resizeAt_ = 0;
    std::vector<std::uint32_t> rowBuffer_;
    std::vector<std::uint32_t> shrunk_;
    TrueColour colour_{0xFF0000, 0xFF00, 0xFF, 24};
    BoxShrinker shrinker_;
};

bool Host::open(std::string* error) {
    const int screen = DefaultScreen(display_);
    if (spec_.target == X11HostSpec::Target::GivenWindow) {
        window_ = spec_.window;
    } else if (spec_.target == X11HostSpec::Target::Root) {
        window_ = RootWindow(display_, screen);
    } else {
        int w = std::max(DisplayWidth(display_, screen) / 2, 64);
        int h = std::max(DisplayHeight(display_, screen) / 2, 48);
        XSetWindowAttributes a{};
        a.background_pixel = BlackPixel(display_, screen);
        window_ = XCreateWindow(display_, RootWindow(display_, screen), 0, 0,
                                static_cast<unsigned>(w), static_cast<unsigned>(h), 0,
                                CopyFromParent, InputOutput, CopyFromParent, CWBackPixel, &a);
        own_ = true;
        XStoreName(display_, window_, spec_.title.c_str());
        Atom utf8 = XInternAtom(display_, "UTF8_STRING", False);
        XChangeProperty(display_, window_, XInternAtom(display_, "_NET_WM_NAME", False), utf8, 8,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(spec_.title.data()),
                        static_cast<int>(spec_.title.size()));
        long pid = static_cast<long>(getpid());
        XChangeProperty(display_, window_, XInternAtom(display_, "_NET_WM_PID", False), XA_CARDINAL,
                        32, PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
        XClassHint cls{const_cast<char*>("dud-hack"), const_cast<char*>("Dud-hack")};
        XSetClassHint(display_, window_, &cls);
        deleteWindow_ = XInternAtom(display_, "WM_DELETE_WINDOW", False);
        XSetWMProtocols(display_, window_, &deleteWindow_, 1);
    }
    g_target = window_;
    g_targetGone = false;

    // Before the attributes are read: a resize or destruction from then on
    // is seen.
    XSelectInput(display_, window_, StructureNotifyMask | ExposureMask);
    XWindowAttributes attrs{};
    if (!XGetWindowAttributes(display_, window_, &attrs) || g_targetGone) {
        *error = "there is no window " + Hex(window_) + " on this display";
        return false;
    }
    Visual* v = attrs.visual;
    // True colour of 16 to 32 bits, in whatever layout of its channels
    // (8 bits at 24 and 32, 10 at 30, 5-6-5 at 16); a colour map is not
    // ours to change.
    colour_ = TrueColour(v->red_mask, v->green_mask, v->blue_mask, attrs.depth);
    if (v->c_class != TrueColor || !colour_.usable() || attrs.depth < 15 || attrs.depth > 32) {
        *error = "the window " + Hex(window_) + " is not true colour of 16 to 32 bits (depth " +
                 std::to_string(attrs.depth) + ")";
        return false;
    }
    depth_ = attrs.depth;
    windowWidth_ = std::max(attrs.width, 1);
    windowHeight_ = std::max(attrs.height, 1);
    screenW_ = WidthOfScreen(attrs.screen);
    screenH_ = HeightOfScreen(attrs.screen);
    findPlace();
    gc_ = XCreateGC(display_, window_, 0, nullptr);
    XSetGraphicsExposures(display_, gc_, False);
    image_ = std::make_unique<HostImage>(display_, v, depth_);
    int opcode = 0, event = 0, err = 0;
    if (XQueryExtension(display_, "MIT-SHM", &opcode, &event, &err)) g_shmMajor = opcode;
    if (own_) XMapWindow(display_, window_);
    XSync(display_, False);
    if (g_targetGone) {
        *error = "the window " + Hex(window_) + " is gone";
        return false;
    }
    chooseScene();
    return true;
}

void Host::chooseScene() {
    const SceneSize size = ChooseSceneSize(windowWidth_, windowHeight_, monitorW_, monitorH_);
    factor_ = size.factor;
    enlargement_ = size.enlargement;
    sceneWidth_ = size.width;
    sceneHeight_ = size.height;
}

// Where the window lies on its screen; only that part of a window past
// the scene's bounds is ever shown.
void Host::findPlace() {
    Window child = 0;
    if (!XTranslateCoordinates(display_, window_, DefaultRootWindow(display_), 0, 0, &windowX_,
                               &windowY_, &child))
        windowX_ = windowY_ = 0;
    // The monitor that holds the window's middle (RandR's list) sizes a
    // preview's scene: a miniature of what that monitor shows. Without one,
    // the whole screen does.
    monitorW_ = screenW_;
    monitorH_ = screenH_;
    int count = 0;
    XRRMonitorInfo* list = XRRGetMonitors(display_, DefaultRootWindow(display_), True, &count);
    const int cx = windowX_ + windowWidth_ / 2, cy = windowY_ + windowHeight_ / 2;
    for (int i = 0; list && i < count; ++i) {
        const XRRMonitorInfo& m = list[i];
        if (cx >= m.x && cx < m.x + m.width && cy >= m.y && cy < m.y + m.height) {
            monitorW_ = std::max(m.width, 1);
            monitorH_ = std::max(m.height, 1);
            break;
        }
    }
    if (list) XRRFreeMonitors(list);
}

// A window past the scene's bounds: each scene pixel becomes a square of
// e x e. Only the part of the window on the screen is drawn, in bands of
// rows, so that neither the time nor the memory grows with the window.
void Host::presentEnlarged(const std::uint8_t* pixels, int width, int height, int pitch,
                           const std::uint32_t* colours) {
    const int e = enlargement_;
    const int left = std::max(0, -windowX_), top = std::max(0, -windowY_);
    const int right = std::min({width * e, windowWidth_, screenW_ - windowX_});
    const int bottom = std::min({height * e, windowHeight_, screenH_ - windowY_});
    const int outW = right - left;
    if (outW < 1 || bottom - top < 1) return;
    const int band =
        std::clamp(static_cast<int>(kBandBytes / (static_cast<long>(outW) * 4)), 1, bottom - top);
    if (!image_->reserve(outW, band)) return;
    // Colours in the window's own layout, as for a picture of its size.
    Pixel32 table[256];
    FillPixelTable(table, colours, [this](std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        return colour_.pack(std::uint32_t{r} << 16 | std::uint32_t{g} << 8 | b);
    });
    const int bytes = image_->bytesPerPixel();
    rowBuffer_.resize(static_cast<std::size_t>(width));
    for (int first = top; first < bottom; first += band) {
        const int rows = std::min(band, bottom - first);
        for (int r = 0; r < rows; ++r) {
            std::uint8_t* out = image_->row(r);
            const int y = first + r;
            if (r > 0 && y % e != 0) {
                std::memcpy(out, image_->row(r - 1), static_cast<std::size_t>(outW) * bytes);
                continue;
            }
            ExpandIndexed(pixels + static_cast<std::ptrdiff_t>(y / e) * pitch, pitch, width, 1,
                          table, rowBuffer_.data(), width * 4);
            for (int x = 0; x < outW; ++x) {
                const std::uint32_t p = rowBuffer_[static_cast<std::size_t>((left + x) / e)];
                if (bytes == 4)
                    reinterpret_cast<std::uint32_t*>(out)[x] = p;
                else
                    reinterpret_cast<std::uint16_t*>(out)[x] = static_cast<std::uint16_t>(p);
            }
        }
        image_->put(window_, gc_, outW, rows, left, first);
    }
}

void Host::keepLastFrame(const std::uint8_t* pixels, int width, int height, int pitch,
                         const std::uint32_t* colours) {
    lastWidth_ = width;
    lastHeight_ = height;
    lastFrame_.resize(static_cast<std::size_t>(width) * height * 3);
    std::uint8_t* out = lastFrame_.data();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x, out += 3) {
            const std::uint32_t c = colours[pixels[static_cast<std::ptrdiff_t>(y) * pitch + x]];
            out[0] = static_cast<std::uint8_t>(c >> 16);
            out[1] = static_cast<std::uint8_t>(c >> 8);
            out[2] = static_cast<std::uint8_t>(c);
        }
}

// A binary portable pixmap.
void Host::writeLastFrame() const {
    if (!lastFramePath_ || !*lastFramePath_ || lastFrame_.empty()) return;
    FILE* f = std::fopen(lastFramePath_, "wb");
    if (!f) return;
    std::fprintf(f, "P6\n%d %d\n255\n", lastWidth_, lastHeight_);
    std::fwrite(lastFrame_.data(), 1, lastFrame_.size(), f);
    std::fclose(f);
}

void Host::present(int window, const std::uint8_t* pixels, int width, int height, int pitch,
                   const std::uint32_t* colours) {
    if (window != kTargetId || !attached_ || lost_ || g_targetGone) return;
    holdsFrame_ = false;
    if (lastFramePath_) keepLastFrame(pixels, width, height, pitch, colours);
    if (enlargement_ > 1) {
        presentEnlarged(pixels, width, height, pitch, colours);
        return;
    }
    const int k = factor_;
    const int outW = std::min(width / k, windowWidth_);
    const int outH = std::min(height / k, windowHeight_);
    if (outW < 1 || outH < 1 || !image_->reserve(outW, outH)) return;
    // Colours in the window's own layout (alpha set opaque on a 32-bit
    // window, which a compositor may read).
    Pixel32 table[256];
    FillPixelTable(table, colours, [this](std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        return colour_.pack(std::uint32_t{r} << 16 | std::uint32_t{g} << 8 | b);
    });
    const bool wide = image_->bytesPerPixel() == 4;
    if (k == 1) {
        ConvertWhole(pixels, pitch, outW, outH, table,
                     {image_->row(0), image_->pitch(), image_->bytesPerPixel()}, &rowBuffer_);
    } else {
        // Averaged as 0x00RRGGBB, then put in the window's layout.
        Pixel32 plain[256];
        FillPixelTable(plain, colours);
        rowBuffer_.resize(static_cast<std::size_t>(outW) * k);
        shrunk_.resize(static_cast<std::size_t>(outW));
        shrinker_.start(outW, k);
        for (int y = 0; y < outH; ++y) {
            for (int r = 0; r < k; ++r) {
                ExpandIndexed(pixels + static_cast<std::ptrdiff_t>(y * k + r) * pitch, pitch,
                              outW * k, 1, plain, rowBuffer_.data(), outW * k * 4);
                shrinker_.add(rowBuffer_.data());
            }
            shrinker_.take(shrunk_.data());
            std::uint8_t* out = image_->row(y);
            for (int x = 0; x < outW; ++x) {
                const std::uint32_t p = colour_.pack(shrunk_[x]);
                if (wide)
                    reinterpret_cast<std::uint32_t*>(out)[x] = p;
                else
                    reinterpret_cast<std::uint16_t*>(out)[x] = static_cast<std::uint16_t>(p);
            }
        }
    }
    image_->put(window_, gc_, outW, outH);
    // The whole frame at the window's own size: the next may come as changes.
    if (k == 1 && outW == width && outH == height) {
        holdsFrame_ = true;
        heldW_ = width;
        heldH_ = height;
    }
}

// Only the blocks that changed are converted into the picture and only the
// rectangles put. The scaled scenes (a preview's shrunk one, an enlarged
// one) go whole: their pictures do not hold the frame pixel for pixel.
void Host::presentChanges(int window, const std::uint8_t* pixels, int width, int height, int pitch,
                          const std::uint32_t* colours, const FrameChanges& changes) {
    if (window != kTargetId || !attached_ || lost_ || g_targetGone) return;
    if (!holdsFrame_ || factor_ != 1 || enlargement_ != 1 || width != heldW_ || height != heldH_ ||
        width > windowWidth_ || height > windowHeight_) {
        present(window, pixels, width, height, pitch, colours);
        return;
    }
    if (lastFramePath_) keepLastFrame(pixels, width, height, pitch, colours);
    Pixel32 table[256];
    FillPixelTable(table, colours, [this](std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        return colour_.pack(std::uint32_t{r} << 16 | std::uint32_t{g} << 8 | b);
    });
    ConvertChanged(pixels, pitch, width, height, changes, table,
                   {image_->row(0), image_->pitch(), image_->bytesPerPixel()}, &rowBuffer_);
    image_->putRects(window_, gc_, changes.rects, changes.rectCount);
}

bool Host::endWith(BackendEvent* event, bool restart) {
    ending_ = true;
    restart_ = restart;
    *event = BackendEvent{};
    event->type = BackendEvent::Type::Quit;
    return true;
}

void Host::loseWindow(const char* how) {
    if (lost_) return;
    lost_ = true;
    std::fprintf(stderr, "%s: the window %s %s\n", g_programName, Hex(window_).c_str(), how);
}

bool Host::handle(const XEvent& xe, BackendEvent* event) {
    switch (xe.type) {
    case ConfigureNotify:
        if (xe.xconfigure.window != window_) return false;
        findPlace();
        if (xe.xconfigure.width != windowWidth_ || xe.xconfigure.height != windowHeight_) {
            holdsFrame_ = false;
            windowWidth_ = std::max(xe.xconfigure.width, 1);
            windowHeight_ = std::max(xe.xconfigure.height, 1);
            resizePending_ = true;
            resizeAt_ = MonotonicMs();
        }
        return false;
    case Expose:
        // Some of the window lost what it showed: the next frame goes whole.
        holdsFrame_ = false;
        if (xe.xexpose.count != 0 || !attached_) return false;
        *event = BackendEvent{};
        event->type = BackendEvent::Type::Exposed;
        event->window = kTargetId;
        return true;
    case DestroyNotify:
        if (xe.xdestroywindow.window != window_ || own_) return false;
        loseWindow("was destroyed");
        return endWith(event, false);
    case ClientMessage:
        if (own_ && xe.xclient.window == window_ && xe.xclient.format == 32 &&
            static_cast<Atom>(xe.xclient.data.l[0]) == deleteWindow_)
            return endWith(event, false);
        return false;
    default: return false;
    }
}

bool Host::pollEvent(BackendEvent* event) {
    if (HostQuitRequested() && !(ending_ && !restart_)) return endWith(event, false);
    if (ending_) return false;
    if (g_targetGone) {
        loseWindow("is gone");
        return endWith(event, false);
    }
    if (TakeHostRestartRequest()) {
        return endWith(event, true);
    }
    while (XPending(display_) > 0) {
        XEvent xe;
        XNextEvent(display_, &xe);
        if (handle(xe, event)) return true;
    }
    if (resizePending_ && MonotonicMs() - resizeAt_ >= kResizeSettleMs) {
        resizePending_ = false;
        int oldW = sceneWidth_, oldH = sceneHeight_;
        int oldFactor = factor_, oldEnlargement = enlargement_;
        chooseScene();
        if (sceneWidth_ != oldW || sceneHeight_ != oldH || factor_ != oldFactor ||
            enlargement_ != oldEnlargement)
            return endWith(event, true);
    }
    return false;
}

void Host::waitEvent(std::uint32_t untilTick, bool waitForever) {
    XFlush(display_);
    if (XPending(display_) > 0 || HostQuitRequested() || HostRestartPending() || g_targetGone)
        return;
    int timeout = -1;
    if (!waitForever) {
        std::int32_t left = static_cast<std::int32_t>(untilTick - MonotonicMs());
        timeout = left > 0 ? left : 0;
    }
    if (resizePending_) {
        std::int32_t left = static_cast<std::int32_t>(resizeAt_ + kResizeSettleMs - MonotonicMs());
        int settle = left > 0 ? left : 0;
        timeout = timeout < 0 ? settle : std::min(timeout, settle);
    }
    pollfd fds[2] = {{ConnectionNumber(display_), POLLIN, 0}, {HostWakeFd(), POLLIN, 0}};
    if (poll(fds, 2, timeout) > 0 && (fds[1].revents & POLLIN)) {
        DrainHostWake();
    }
}

bool Host::takeRestart() {
    if (!ending_ || !restart_ || HostQuitRequested() || lost_) return false;
    ending_ = restart_ = false;
    holdsFrame_ = false;
    findPlace();
    chooseScene();
    return true;
}

} // namespace

std::unique_ptr<X11HostBackend> OpenX11HostBackend(const X11HostSpec& spec, std::string* error,
                                                   bool* noDisplay) {
    *noDisplay = false;
    if (!spec.programName.empty())
        std::snprintf(g_programName, sizeof g_programName, "%s", spec.programName.c_str());
    if (!InstallHostSignals(error)) return nullptr;
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        const char* name = XDisplayName(nullptr);
        *error = std::string("cannot open the X display \"") + (name ? name : "") + "\"";
        *noDisplay = true;
        return nullptr;
    }
    // Not inherited by anything the process might start.
    fcntl(ConnectionNumber(d), F_SETFD, FD_CLOEXEC);
    XSetErrorHandler(OnXError);
    XSetIOErrorHandler(OnXIOError);
    auto host = std::make_unique<Host>(d, spec);
    if (!host->open(error)) return nullptr;
    return host;
}

} // namespace platform
