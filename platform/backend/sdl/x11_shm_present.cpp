// The shared-memory present, on an X connection of our own (the video
// library's event pump would take the completion events from its own):
// - two MIT-SHM images the size of the window, each segment removed from the
//   system as soon as the server has attached it, so none outlives the
//   process;
// - put in turn without waiting for the server (no XSync): before an image
//   is written again, its completion event says that the server has copied
//   it, so converting one frame runs while the server copies the last one;
// - on a GC without graphics exposures, so a put sends no NoExpose back;
// - an image holds the frame from two presents ago, so it takes the changes
//   of every frame since (frame_history.h; palette moves are among them: the
//   changes mark every block whose colours moved), while only this frame's
//   rectangles are put, the screen holding the frame before.
#include "platform/backend/sdl/x11_shm_present.h"
#include "platform/backend/expand_indexed.h"
#include "platform/backend/frame_history.h"
#include "platform/backend/sdl/x11_desktop.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cerrno>

namespace platform {
namespace {

bool g_shmError = false;

int NoteShmError(Display*, XErrorEvent*) {
    g_shmError = true;
    return 0;
}

// A completion that has not come by then never will (the window went away
// and the put failed); a round trip then makes sure.
constexpr int kCompletionWaitMs = 100;

// The order in which this processor stores a pixel's bytes, which the
// images must have.
constexpr int kHostOrder = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? LSBFirst : MSBFirst;

class XShmPresenter final : public ShmPresenter {
  public:
    XShmPresenter(SDL_Window* window, Display* display, Window native, Visual* visual, int depth,
                  std::uint32_t extraBits)
        : window_(window), display_(display), native_(native), visual_(visual), depth_(depth),
          extraBits_(extraBits), completion_(XShmGetEventBase(display) + ShmCompletion) {
        XGCValues values{};
        values.graphics_exposures = False;
        gc_ = XCreateGC(display_, native_, GCGraphicsExposures, &values);
    }

    ~XShmPresenter() override {
        releaseImages();
        XFreeGC(display_, gc_);
        XCloseDisplay(display_);
    }

    bool broken() const override { return broken_; }

    bool present(const std::uint8_t* pixels, int width, int height, int pitch,
                 const std::uint32_t* colours, const FrameChanges* changes) override {
        int ww = 0, wh = 0;
        SDL_GetWindowSize(window_, &ww, &wh);
        if (broken_ || width != ww || height != wh) {
            forget();
            settle();
            return false;
        }
        if ((width != width_ || height != height_) && !makeImages(width, height)) {
            broken_ = true;
            forget();
            return false;
        }
        Image& im = images_[next_];
        waitFree(im);
        if (changes)
            history_.addChanges(*changes, height);
        else
            history_.addWhole();
        Pixel32 table[256];
        FillPixelTable(table, colours, extraBits_);
        void* out = im.image->data;
        const int outPitch = im.image->bytes_per_line;
        const FrameChanges* since = im.holds ? history_.since(im.frame, height) : nullptr;
        if (since && Blocks(*since, height) > static_cast<std::uint64_t>(width) * height / 2)
            since = nullptr; // one sweep over the whole costs less, as for the changes
        if (since)
            ExpandChanged(pixels, pitch, width, height, *since, table, out, outPitch);
        else
            ExpandIndexed(pixels, pitch, width, height, table, out, outPitch);
        im.busy = changes ? putChanges(im, *changes) : put(im, 0, 0, width, height, true);
        XFlush(display_);
        im.holds = true;
        im.frame = history_.latest();
        next_ ^= 1;
        return true;
    }

  private:
    struct Image {
        XImage* image = nullptr;
        XShmSegmentInfo segment{};
        bool busy = false;  // put, and the server's completion not yet seen
        bool holds = false; // holds the history's frame `frame`, whole
        std::uint64_t frame = 0;
    };

    bool put(Image& im, int x, int y, int w, int h, bool tell) {
        XShmPutImage(display_, native_, gc_, im.image, x, y, x, y, static_cast<unsigned>(w),
                     static_cast<unsigned>(h), tell ? True : False);
        return tell;
    }

    // Only the last put asks for a completion: the server takes a
    // connection's requests in order.
    bool putChanges(Image& im, const FrameChanges& changes) {
        int last = -1;
        for (int i = 0; i < changes.rectCount; ++i)
            if (clip(changes.rects[i]).width > 0) last = i;
        for (int i = 0; i <= last; ++i) {
            const FrameChanges::Rect r = clip(changes.rects[i]);
            if (r.width > 0) put(im, r.x, r.y, r.width, r.height, i == last);
        }
        return last >= 0;
    }

    FrameChanges::Rect clip(const FrameChanges::Rect& r) const {
        const int x0 = std::max(r.x, 0), y0 = std::max(r.y, 0);
        const int x1 = std::min(r.x + r.width, width_), y1 = std::min(r.y + r.height, height_);
        if (x1 <= x0 || y1 <= y0) return {0, 0, 0, 0};
        return {x0, y0, x1 - x0, y1 - y0};
    }

    void forget() {
        for (Image& im : images_)
            im.holds = false;
    }

    // The pixels of the blocks marked (those of a last, narrower block
    // counted whole).
    static std::uint64_t Blocks(const FrameChanges& c, int height) {
        std::uint64_t n = 0;
        for (int y = 0; y < height; ++y)
            n += static_cast<std::uint64_t>(__builtin_popcountll(c.rows[y]));
        return n << c.columnShift;
    }

    // Takes every event queued on the connection; a completion frees the
    // image it names.
    void takeCompletions() {
        while (XEventsQueued(display_, QueuedAfterReading) > 0) {
            XEvent e;
            XNextEvent(display_, &e);
            if (e.type != completion_) continue;
            const auto& done = reinterpret_cast<const XShmCompletionEvent&>(e);
            for (Image& im : images_)
                if (im.image && done.shmseg == im.segment.shmseg) im.busy = false;
        }
    }

    // The caller puts this frame another way, on another connection: our
    // puts still in the server's queue must not land after it.
    void settle() {
        if (!images_[0].busy && !images_[1].busy) return;
        XSync(display_, False);
        takeCompletions();
        for (Image& im : images_)
            im.busy = false;
    }

    void waitFree(Image& im) {
        if (im.busy) takeCompletions();
        while (im.busy) {
            pollfd fd{ConnectionNumber(display_), POLLIN, 0};
            const int ready = ::poll(&fd, 1, kCompletionWaitMs);
            if (ready < 0 && errno == EINTR) continue;
            if (ready <= 0) XSync(display_, False);
            takeCompletions();
            if (ready <= 0) im.busy = false;
        }
    }

    bool makeImage(Image& im, int width, int height) {
        im = Image{};
        im.image = XShmCreateImage(display_, visual_, static_cast<unsigned>(depth_), ZPixmap,
                                   nullptr, &im.segment, static_cast<unsigned>(width),
                                   static_cast<unsigned>(height));
        if (!im.image) return false;
        if (im.image->bits_per_pixel != 32 || im.image->byte_order != kHostOrder) {
            XDestroyImage(im.image);
            im.image = nullptr;
            return false;
        }
        const std::size_t bytes = static_cast<std::size_t>(im.image->bytes_per_line) * height;
        im.segment.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
        bool attached = false;
        if (im.segment.shmid >= 0) {
            im.segment.shmaddr = static_cast<char*>(shmat(im.segment.shmid, nullptr, 0));
            if (im.segment.shmaddr != reinterpret_cast<char*>(-1)) {
                im.segment.readOnly = True;
                // A server that cannot reach this process's memory (another
                // machine, another namespace) answers an error.
                g_shmError = false;
                auto previous = XSetErrorHandler(&NoteShmError);
                attached = XShmAttach(display_, &im.segment);
                XSync(display_, False);
                XSetErrorHandler(previous);
                attached = attached && !g_shmError;
                if (!attached) shmdt(im.segment.shmaddr);
            }
            // Gone from the system once both sides have let go of it.
            shmctl(im.segment.shmid, IPC_RMID, nullptr);
        }
        if (!attached) {
            XDestroyImage(im.image);
            im.image = nullptr;
            return false;
        }
        im.image->data = im.segment.shmaddr;
        return true;
    }

    void releaseImage(Image& im) {
        if (!im.image) return;
        // The server keeps its own mapping until it detaches: no wait for a
        // put in flight is needed.
        XShmDetach(display_, &im.segment);
        im.image->data = nullptr;
        XDestroyImage(im.image);
        shmdt(im.segment.shmaddr);
        im = Image{};
    }

    void releaseImages() {
        for (Image& im : images_)
            releaseImage(im);
        XFlush(display_);
        width_ = height_ = 0;
    }

    bool makeImages(int width, int height) {
        releaseImages();
        if (!makeImage(images_[0], width, height) || !makeImage(images_[1], width, height)) {
            releaseImages();
            return false;
        }
        width_ = width;
        height_ = height;
        next_ = 0;
        return true;
    }

    SDL_Window* window_;
    Display* display_;
    Window native_;
    Visual* visual_;
    int depth_;
    std::uint32_t extraBits_; // set in every pixel: opaque alpha at depth 32
    int completion_;
    GC gc_ = nullptr;
    bool broken_ = false;
    Image images_[2];
    int width_ = 0, height_ = 0;
    int next_ = 0; // the image the next frame goes to
    FrameHistory history_;
};

// Channels of 8 bits in the low 24 of 32: the conversion's own layout, and
// the window surface's on such a visual.
bool ConvertibleVisual(const Visual* v, int depth) {
    return v && v->c_class == TrueColor && v->red_mask == 0xFF0000 && v->green_mask == 0xFF00 &&
           v->blue_mask == 0xFF && (depth == 24 || depth == 32);
}

} // namespace

std::unique_ptr<ShmPresenter> ShmPresenter::Make(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return nullptr;
    Display* d = XOpenDisplay(DisplayString(info.info.x11.display));
    if (!d) return nullptr;
    MakeConnectionLossFatalForDisplay(d);
    const Window native = info.info.x11.window;
    XWindowAttributes attributes{};
    g_shmError = false;
    auto previous = XSetErrorHandler(&NoteShmError);
    const bool found = XShmQueryExtension(d) && XGetWindowAttributes(d, native, &attributes);
    XSync(d, False);
    XSetErrorHandler(previous);
    if (!found || g_shmError || !ConvertibleVisual(attributes.visual, attributes.depth)) {
        XCloseDisplay(d);
        return nullptr;
    }
    // The window surface maps a colour at depth 32 with its alpha opaque.
    const std::uint32_t extra = attributes.depth == 32
                                    ? ~static_cast<std::uint32_t>(attributes.visual->red_mask |
                                                                  attributes.visual->green_mask |
                                                                  attributes.visual->blue_mask)
                                    : 0u;
    return std::make_unique<XShmPresenter>(window, d, native, attributes.visual, attributes.depth,
                                           extra);
}

} // namespace platform
