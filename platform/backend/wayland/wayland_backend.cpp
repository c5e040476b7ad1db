// The Wayland backend:
// - binds the compositor's globals: wl_compositor, wl_shm, the outputs
//   (with xdg-output for their names and logical places), wl_seat, and the
//   session lock, layer shell and input inhibitor where they are offered;
// - one surface per output shows the latest frame of the full-screen
//   window on that output, or of the primary output's window where the
//   output has none of its own (from the top-left corner, black beyond),
//   drawn into a buffer of the surface's small pool that the compositor has
//   released, at most once per frame callback, at the output's integer
//   scale, from the presented pixels themselves (a copy is kept only while
//   a surface waits); a buffer that holds an earlier frame of the same
//   window has only what changed since converted again, and only what
//   changed since the surface's last frame is damaged;
// - outputs added while running get a surface, removed ones lose theirs;
// - the keyboard through xkbcommon (key events, typed text), the pointer
//   for the movement test with no cursor over the saver;
// - termination signals wake the event wait; a lost connection ends the
//   process with one line.
#include "platform/backend/wayland/wayland_backend.h"

#include "platform/backend/changed_runs.h"
#include "platform/backend/damage_rects.h"
#include "platform/backend/expand_indexed.h"
#include "platform/backend/frame_history.h"
#include "platform/backend/host_signals.h"
#include "platform/backend/wayland/wayland_keys.h"
#include "platform/backend/wayland/wayland_shm.h"
#include "platform/process/exit_codes.h"
#include "platform/process/termination.h"

// Made by wayland-scanner in the build tree.
#include <ext-session-lock-v1-client-protocol.h>
#include <wlr-input-inhibitor-unstable-v1-client-protocol.h>
#include <wlr-layer-shell-unstable-v1-client-protocol.h>
#include <xdg-output-unstable-v1-client-protocol.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

namespace platform {
namespace {

// The output the core is told of while the compositor names none.
constexpr int kFallbackWidth = 1024, kFallbackHeight = 768;
std::uint32_t MonotonicMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(ts.tv_sec) * 1000u +
                                      static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u);
}

class Wayland;

struct Output;

// A buffer of a surface's pool and what it holds: which frame of which
// window, at which scale (window 0: nothing known, as in a new buffer).
struct PoolBuffer {
    ShmBuffer shm;
    int window = 0;
    std::uint64_t frame = 0;
    int scale = 0;
};

// Two buffers take turns while the compositor releases each before the
// next frame; the third is made only when it holds both.
constexpr int kPoolBuffers = 3;

// One output's surface and its role.
struct Cover {
    Wayland* owner = nullptr;
    Output* output = nullptr;
    wl_surface* surface = nullptr;
    zwlr_layer_surface_v1* layer = nullptr;
    ext_session_lock_surface_v1* lock = nullptr;
    wl_callback* frame = nullptr;
    int width = 0, height = 0; // surface-local, from the last configure
    bool configured = false;
    bool dirty = true;
    PoolBuffer buffers[kPoolBuffers];
    // What the last commit showed, which the next one's damage is against.
    int shownWindow = 0;
    std::uint64_t shownFrame = 0;
    int shownScale = 0, shownWidth = 0, shownHeight = 0;
};

struct Output {
    Wayland* owner = nullptr;
    int id = 0; // as the core knows it
    std::uint32_t global = 0;
    wl_output* wl = nullptr;
    zxdg_output_v1* xdg = nullptr;
    std::string name;
    int scale = 1;
    int x = 0, y = 0, width = 0, height = 0; // logical place and size
    int modeWidth = 0, modeHeight = 0;
    bool done = false;
    std::unique_ptr<Cover> cover;

    int pixelWidth() const { return width > 0 ? width * scale : modeWidth; }
    int pixelHeight() const { return height > 0 ? height * scale : modeHeight; }
};

// A window of the program's: a full-screen one is shown on its output's
// surface (and on every output without a window of its own); any other is
// never shown (on the saver's paths there is none).
struct FrameWindow {
    int id = 0;
    bool fullscreen = false;
    int output = 0; // Output::id
    bool shown = false;
    int width = 0, height = 0; // of the latest present
    Pixel32 table[256];
    FrameHistory history; // how the latest frames differ
    // While a frame is presented: the caller's pixels of it. A surface that
    // cannot take it then is drawn later from a copy, packed rows of the
    // frame numbered kept; one that needs drawing when the copy is older
    // asks for the frame again (Exposed).
    const std::uint8_t* live = nullptr;
    int livePitch = 0;
    std::vector<std::uint8_t> frame;
    std::uint64_t kept = 0;
    bool exposeAsked = false;
};

class Wayland final : public WaylandBackend, private DesktopServices {
  public:
    Wayland(wl_display* d, const WaylandSpec& spec) : display_(d), spec_(spec) {}
    ~Wayland() override;

    bool open(std::string* error);
    // The saver's way of covering the screen, for the one line that says
    // what this compositor lacks; empty when it is a real lock.
    std::string lockNotice() const;

    std::vector<BackendOutput> outputs() const override;
    std::uint32_t ticks() override { return MonotonicMs(); }
    int createWindow(const BackendWindowSpec& spec) override;
    void destroyWindow(int window) override;
    void moveWindow(int, int, int, int, int) override {}
    void setTitle(int, const std::string&) override {}
    void showWindow(int window, bool show) override;
    void raiseWindow(int) override {}
    void grabInput(int, bool) override {}
    void present(int window, const std::uint8_t* pixels, int width, int height, int pitch,
                 const std::uint32_t* colours) override;
    void presentChanges(int window, const std::uint8_t* pixels, int width, int height, int pitch,
                        const std::uint32_t* colours, const FrameChanges& changes) override;
    void getCursorPos(int* x, int* y) override {
        *x = pointerX_;
        *y = pointerY_;
    }
    void setCursorPos(int x, int y) override {
        pointerX_ = x;
        pointerY_ = y;
    }
    void showCursor(bool) override {}
    bool pollEvent(BackendEvent* event) override;
    void waitEvent(std::uint32_t untilTick, bool waitForever) override;
    // The saver takes the lock or the input before it covers the outputs;
    // there is no other program's window to know of.
    DesktopServices* desktop() override { return saver() ? this : nullptr; }
    bool holdInputForCover(std::uint32_t waitMs) override;
    bool activeForeignWindow(ForeignWindow*) override { return false; }
    void stackOver(int, unsigned long) override {}
    std::string desktopResources() override { return {}; }

    bool takeRestart() override;
    bool lost() const override { return lost_; }

    // Called by the listeners below.
    void outputReady(Output& o);
    void layerConfigured(Cover& c, std::uint32_t serial, int w, int h);
    void coverClosed(Cover& c);
    void lockConfigured(Cover& c, std::uint32_t serial, int w, int h);
    void frameDone(Cover& c);
    void lockState(bool locked);
    void seatCaps(std::uint32_t caps);
    void keymap(std::uint32_t format, int fd, std::uint32_t size);
    void key(std::uint32_t key, bool down);
    void modifiers(std::uint32_t depressed, std::uint32_t latched, std::uint32_t locked,
                   std::uint32_t group);
    void pointerEnter(std::uint32_t serial, wl_surface* surface, wl_fixed_t x, wl_fixed_t y);
    void pointerMotion(wl_fixed_t x, wl_fixed_t y);
    void pointerButton(std::uint32_t button, bool down);
    void global(std::uint32_t name, const char* interface, std::uint32_t version);
    void globalRemove(std::uint32_t name);

  private:
    bool saver() const { return spec_.role == WaylandSpec::Role::Saver; }
    bool wanted(const Output& o) const {
        return spec_.onlyOutput.empty() || o.name == spec_.onlyOutput;
    }
    void addOutput(std::uint32_t global, std::uint32_t version);
    const Output* primary() const;
    FrameWindow* findWindow(int id);
    FrameWindow* shownOn(const Output& o) const;
    bool anyCoverShown() const;
    void makeCover(Output& o);
    void dropCover(Output& o);
    void draw(Cover& c);
    bool showLatest(const FrameWindow& win);
    void keep(FrameWindow& win);
    void push(BackendEvent e) { events_.push_back(std::move(e)); }
    void checkConnection();
    void unlock();
    Output* outputOf(wl_surface* surface);
    wl_surface* pointerSurface_ = nullptr;

    wl_display* display_;
    WaylandSpec spec_;
    wl_registry* registry_ = nullptr;
    wl_compositor* compositor_ = nullptr;
    wl_shm* shm_ = nullptr;
    wl_seat* seat_ = nullptr;
    wl_keyboard* keyboard_ = nullptr;
    wl_pointer* pointer_ = nullptr;
    zxdg_output_manager_v1* xdgOutputs_ = nullptr;
    zwlr_layer_shell_v1* layerShell_ = nullptr;
    zwlr_input_inhibit_manager_v1* inhibitManager_ = nullptr;
    zwlr_input_inhibitor_v1* inhibitor_ = nullptr;
    ext_session_lock_manager_v1* lockManager_ = nullptr;
    ext_session_lock_v1* lock_ = nullptr;
    bool locked_ = false;
    bool lockRefused_ = false;
    std::vector<std::unique_ptr<Output>> outputs_;

    xkb_context* xkb_ = nullptr;
    xkb_keymap* keymap_ = nullptr;
    xkb_state* keyState_ = nullptr;

    std::deque<BackendEvent> events_;
    std::vector<std::unique_ptr<FrameWindow>> windows_;
    int nextWindow_ = 1;
    int nextOutput_ = 1;
    int pointerX_ = 0, pointerY_ = 0;
    bool quitSent_ = false;
    bool ending_ = false, restart_ = false;
    bool lost_ = false;
};

// ---- listeners: each hands its event to the backend ----

const wl_output_listener kOutputListener = {
    [](void*, wl_output*, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
       const char*, const char*, std::int32_t) {},
    [](void* data, wl_output*, std::uint32_t flags, std::int32_t w, std::int32_t h, std::int32_t) {
        auto* o = static_cast<Output*>(data);
        if (flags & WL_OUTPUT_MODE_CURRENT) {
            o->modeWidth = w;
            o->modeHeight = h;
        }
    },
    [](void* data, wl_output*) {
        auto* o = static_cast<Output*>(data);
        o->owner->outputReady(*o);
    },
    [](void* data, wl_output*, std::int32_t factor) {
        static_cast<Output*>(data)->scale = std::clamp(factor, 1, 8);
    },
    [](void* data, wl_output*, const char* name) {
        auto* o = static_cast<Output*>(data);
        if (o->name.empty()) o->name = name;
    },
    [](void*, wl_output*, const char*) {},
};

const zxdg_output_v1_listener kXdgOutputListener = {
    [](void* data, zxdg_output_v1*, std::int32_t x, std::int32_t y) {
        auto* o = static_cast<Output*>(data);
        o->x = x;
        o->y = y;
    },
    [](void* data, zxdg_output_v1*, std::int32_t w, std::int32_t h) {
        auto* o = static_cast<Output*>(data);
        o->width = w;
        o->height = h;
    },
    // Before version 3 this ends a round of changes; from 3 on the
    // wl_output's done does.
    [](void* data, zxdg_output_v1* xdg) {
        auto* o = static_cast<Output*>(data);
        if (zxdg_output_v1_get_version(xdg) < 3) o->owner->outputReady(*o);
    },
    [](void* data, zxdg_output_v1*, const char* name) { static_cast<Output*>(data)->name = name; },
    [](void*, zxdg_output_v1*, const char*) {},
};

const zwlr_layer_surface_v1_listener kLayerListener = {
    [](void* data, zwlr_layer_surface_v1*, std::uint32_t serial, std::uint32_t w, std::uint32_t h) {
        auto* c = static_cast<Cover*>(data);
        c->owner->layerConfigured(*c, serial, static_cast<int>(w), static_cast<int>(h));
    },
    [](void* data, zwlr_layer_surface_v1*) {
        auto* c = static_cast<Cover*>(data);
        c->owner->coverClosed(*c);
    },
};

const ext_session_lock_surface_v1_listener kLockSurfaceListener = {
    [](void* data, ext_session_lock_surface_v1*, std::uint32_t serial, std::uint32_t w,
       std::uint32_t h) {
        auto* c = static_cast<Cover*>(data);
        c->owner->lockConfigured(*c, serial, static_cast<int>(w), static_cast<int>(h));
    },
};

const wl_callback_listener kFrameListener = {
    [](void* data, wl_callback*, std::uint32_t) {
        auto* c = static_cast<Cover*>(data);
        c->owner->frameDone(*c);
    },
};

const ext_session_lock_v1_listener kLockListener = {
    [](void* data, ext_session_lock_v1*) { static_cast<Wayland*>(data)->lockState(true); },
    [](void* data, ext_session_lock_v1*) { static_cast<Wayland*>(data)->lockState(false); },
};

const wl_seat_listener kSeatListener = {
    [](void* data, wl_seat*, std::uint32_t caps) { static_cast<Wayland*>(data)->seatCaps(caps); },
    [](void*, wl_seat*, const char*) {},
};

const wl_keyboard_listener kKeyboardListener = {
    [](void* data, wl_keyboard*, std::uint32_t format, std::int32_t fd, std::uint32_t size) {
        static_cast<Wayland*>(data)->keymap(format, fd, size);
    },
    [](void*, wl_keyboard*, std::uint32_t, wl_surface*, wl_array*) {},
    [](void*, wl_keyboard*, std::uint32_t, wl_surface*) {},
    [](void* data, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t key,
       std::uint32_t state) {
        static_cast<Wayland*>(data)->key(key, state == WL_KEYBOARD_KEY_STATE_PRESSED);
    },
    [](void* data, wl_keyboard*, std::uint32_t, std::uint32_t depressed, std::uint32_t latched,
       std::uint32_t locked, std::uint32_t group) {
        static_cast<Wayland*>(data)->modifiers(depressed, latched, locked, group);
    },
    [](void*, wl_keyboard*, std::int32_t, std::int32_t) {},
};

const wl_pointer_listener kPointerListener = {
    [](void* data, wl_pointer*, std::uint32_t serial, wl_surface* surface, wl_fixed_t x,
       wl_fixed_t y) { static_cast<Wayland*>(data)->pointerEnter(serial, surface, x, y); },
    [](void*, wl_pointer*, std::uint32_t, wl_surface*) {},
    [](void* data, wl_pointer*, std::uint32_t, wl_fixed_t x, wl_fixed_t y) {
        static_cast<Wayland*>(data)->pointerMotion(x, y);
    },
    [](void* data, wl_pointer*, std::uint32_t, std::uint32_t, std::uint32_t button,
       std::uint32_t state) {
        static_cast<Wayland*>(data)->pointerButton(button,
                                                   state == WL_POINTER_BUTTON_STATE_PRESSED);
    },
    [](void*, wl_pointer*, std::uint32_t, std::uint32_t, wl_fixed_t) {},
    [](void*, wl_pointer*) {},
    [](void*, wl_pointer*, std::uint32_t) {},
    [](void*, wl_pointer*, std::uint32_t, std::uint32_t) {},
    [](void*, wl_pointer*, std::uint32_t, std::int32_t) {},
};

const wl_registry_listener kRegistryListener = {
    [](void* data, wl_registry*, std::uint32_t name, const char* interface, std::uint32_t version) {
        static_cast<Wayland*>(data)->global(name, interface, version);
    },
    [](void* data, wl_registry*, std::uint32_t name) {
        static_cast<Wayland*>(data)->globalRemove(name);
    },
};

template <typename T>
T* Bind(wl_registry* r, std::uint32_t name, const wl_interface* iface, std::uint32_t offered,
        std::uint32_t wanted) {
    return static_cast<T*>(wl_registry_bind(r, name, iface, std::min(offered, wanted)));
}

// Its release request came with version 3.
void ReleaseOutput(wl_output* o) {
    if (!o) return;
    if (wl_output_get_version(o) >= WL_OUTPUT_RELEASE_SINCE_VERSION)
        wl_output_release(o);
    else
        wl_output_destroy(o);
}

// ---- the backend ----

Wayland::~Wayland() {
    for (auto& o : outputs_) {
        dropCover(*o);
        if (o->xdg) zxdg_output_v1_destroy(o->xdg);
        ReleaseOutput(o->wl);
    }
    outputs_.clear();
    unlock();
    if (inhibitor_) zwlr_input_inhibitor_v1_destroy(inhibitor_);
    if (keyboard_) wl_keyboard_release(keyboard_);
    if (pointer_) wl_pointer_release(pointer_);
    if (keyState_) xkb_state_unref(keyState_);
    if (keymap_) xkb_keymap_unref(keymap_);
    if (xkb_) xkb_context_unref(xkb_);
    if (lockManager_) ext_session_lock_manager_v1_destroy(lockManager_);
    if (inhibitManager_) zwlr_input_inhibit_manager_v1_destroy(inhibitManager_);
    if (layerShell_) {
        // Its destroy request came with version 3.
        if (zwlr_layer_shell_v1_get_version(layerShell_) >= 3)
            zwlr_layer_shell_v1_destroy(layerShell_);
        else
            wl_proxy_destroy(reinterpret_cast<wl_proxy*>(layerShell_));
    }
    if (xdgOutputs_) zxdg_output_manager_v1_destroy(xdgOutputs_);
    if (seat_) {
        if (wl_seat_get_version(seat_) >= WL_SEAT_RELEASE_SINCE_VERSION)
            wl_seat_release(seat_);
        else
            wl_seat_destroy(seat_);
    }
    if (shm_) wl_shm_destroy(shm_);
    if (compositor_) wl_compositor_destroy(compositor_);
    if (registry_) wl_registry_destroy(registry_);
    // What is still to be sent (the unlock above) reaches the compositor
    // before the connection closes.
    wl_display_roundtrip(display_);
    wl_display_disconnect(display_);
}

void Wayland::global(std::uint32_t name, const char* interface, std::uint32_t version) {
    const std::string iface = interface;
    if (iface == wl_compositor_interface.name) {
        compositor_ = Bind<wl_compositor>(registry_, name, &wl_compositor_interface, version, 4);
    } else if (iface == wl_shm_interface.name) {
        shm_ = Bind<wl_shm>(registry_, name, &wl_shm_interface, version, 1);
    } else if (iface == wl_seat_interface.name && !seat_) {
        seat_ = Bind<wl_seat>(registry_, name, &wl_seat_interface, version, 5);
        wl_seat_add_listener(seat_, &kSeatListener, this);
    } else if (iface == wl_output_interface.name) {
        addOutput(name, version);
    } else if (iface == zxdg_output_manager_v1_interface.name) {
        xdgOutputs_ = Bind<zxdg_output_manager_v1>(registry_, name,
                                                   &zxdg_output_manager_v1_interface, version, 3);
    } else if (iface == zwlr_layer_shell_v1_interface.name) {
        layerShell_ =
            Bind<zwlr_layer_shell_v1>(registry_, name, &zwlr_layer_shell_v1_interface, version, 4);
    } else if (iface == zwlr_input_inhibit_manager_v1_interface.name) {
        inhibitManager_ = Bind<zwlr_input_inhibit_manager_v1>(
            registry_, name, &zwlr_input_inhibit_manager_v1_interface, version, 1);
    } else if (iface == ext_session_lock_manager_v1_interface.name) {
        lockManager_ = Bind<ext_session_lock_manager_v1>(
            registry_, name, &ext_session_lock_manager_v1_interface, version, 1);
    }
}

void Wayland::addOutput(std::uint32_t global, std::uint32_t version) {
    auto o = std::make_unique<Output>();
    o->owner = this;
    o->global = global;
    o->wl = Bind<wl_output>(registry_, global, &wl_output_interface, version, 4);
    wl_output_add_listener(o->wl, &kOutputListener, o.get());
    if (xdgOutputs_) {
        o->xdg = zxdg_output_manager_v1_get_xdg_output(xdgOutputs_, o->wl);
        zxdg_output_v1_add_listener(o->xdg, &kXdgOutputListener, o.get());
    }
    outputs_.push_back(std::move(o));
}

void Wayland::globalRemove(std::uint32_t name) {
    for (auto it = outputs_.begin(); it != outputs_.end(); ++it) {
        Output& o = **it;
        if (o.global != name) continue;
        dropCover(o);
        if (o.xdg) zxdg_output_v1_destroy(o.xdg);
        ReleaseOutput(o.wl);
        const bool known = o.id != 0;
        outputs_.erase(it);
        if (known) {
            BackendEvent changed;
            changed.type = BackendEvent::Type::OutputsChanged;
            push(changed);
        }
        return;
    }
}

void Wayland::outputReady(Output& o) {
    o.done = true;
    if (!wanted(o)) {
        dropCover(o);
        return;
    }
    if (o.id == 0) o.id = nextOutput_++;
    BackendEvent changed;
    changed.type = BackendEvent::Type::OutputsChanged;
    push(changed);
    if (anyCoverShown() && !o.cover) makeCover(o);
    // A new scale or size is drawn at once.
    if (o.cover) {
        o.cover->dirty = true;
        draw(*o.cover);
    }
}

const Output* Wayland::primary() const {
    // The one at the origin of the layout, else the first described.
    const Output* first = nullptr;
    for (const auto& o : outputs_) {
        if (!o->done || !wanted(*o)) continue;
        if (o->x == 0 && o->y == 0) return o.get();
        if (!first) first = o.get();
    }
    return first;
}

std::vector<BackendOutput> Wayland::outputs() const {
    std::vector<BackendOutput> list;
    const Output* p = primary();
    for (const auto& o : outputs_) {
        if (!o->done || !wanted(*o)) continue;
        BackendOutput b;
        b.id = o->id;
        b.name = o->name;
        b.x = (o->x - p->x) * p->scale;
        b.y = (o->y - p->y) * p->scale;
        b.width = std::clamp(o->pixelWidth(), 1, 32767);
        b.height = std::clamp(o->pixelHeight(), 1, 32767);
        b.scale = o->scale;
        b.primary = o.get() == p;
        list.push_back(b);
    }
    if (list.empty()) {
        BackendOutput b;
        b.id = 0x7FFFFFFF;
        b.width = kFallbackWidth;
        b.height = kFallbackHeight;
        b.primary = true;
        list.push_back(b);
    }
    return list;
}

FrameWindow* Wayland::findWindow(int id) {
    for (auto& w : windows_)
        if (w->id == id) return w.get();
    return nullptr;
}

FrameWindow* Wayland::shownOn(const Output& o) const {
    // Its own window, else the one on the primary output, else any.
    FrameWindow* mirror = nullptr;
    const Output* p = primary();
    for (const auto& w : windows_) {
        if (!w->shown || !w->fullscreen) continue;
        if (w->output == o.id) return w.get();
        if ((p && w->output == p->id) || !mirror) mirror = w.get();
    }
    return mirror;
}

bool Wayland::anyCoverShown() const {
    for (const auto& w : windows_)
        if (w->shown && w->fullscreen) return true;
    return false;
}

bool Wayland::open(std::string* error) {
    registry_ = wl_display_get_registry(display_);
    wl_registry_add_listener(registry_, &kRegistryListener, this);
    // The globals, then the outputs' first descriptions.
    if (wl_display_roundtrip(display_) < 0 || wl_display_roundtrip(display_) < 0) {
        *error = "the Wayland compositor broke the connection at start";
        return false;
    }
    // An output announced before the xdg-output manager has no xdg_output
    // yet.
    if (xdgOutputs_) {
        bool more = false;
        for (auto& o : outputs_) {
            if (o->xdg) continue;
            o->xdg = zxdg_output_manager_v1_get_xdg_output(xdgOutputs_, o->wl);
            zxdg_output_v1_add_listener(o->xdg, &kXdgOutputListener, o.get());
            more = true;
        }
        if (more) wl_display_roundtrip(display_);
    }
    if (!compositor_ || !shm_) {
        *error = "the Wayland compositor offers no shared-memory surfaces";
        return false;
    }
    if (!layerShell_ && !(saver() && lockManager_)) {
        *error = saver() ? "this Wayland compositor offers neither a session lock nor layer "
                           "surfaces to cover the screen with"
                         : "this Wayland compositor offers no layer surfaces to draw on";
        return false;
    }
    if (!spec_.onlyOutput.empty()) {
        bool found = false;
        for (const auto& o : outputs_)
            found = found || o->name == spec_.onlyOutput;
        if (!found) {
            *error = "the Wayland compositor has no output named \"" + spec_.onlyOutput + "\"";
            return false;
        }
    }
    xkb_ = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    // The outputs as they were at start are no change.
    events_.clear();
    return true;
}

std::string Wayland::lockNotice() const {
    if (lockManager_ || inhibitManager_) return {};
    return "this Wayland compositor offers no lock: the saver covers the outputs and takes the "
           "keyboard, but other programs stay reachable";
}

bool Wayland::holdInputForCover(std::uint32_t waitMs) {
    if (!saver()) return true;
    if (lockManager_) {
        lock_ = ext_session_lock_manager_v1_lock(lockManager_);
        ext_session_lock_v1_add_listener(lock_, &kLockListener, this);
        const std::uint32_t start = MonotonicMs();
        // Locked comes once every output is blanked; finished at once when
        // another program holds the lock.
        while (!locked_ && !lockRefused_ && MonotonicMs() - start < waitMs + 2000u &&
               !TerminationRequested()) {
            if (wl_display_roundtrip(display_) < 0) break;
            if (!locked_ && !lockRefused_) {
                pollfd pfd{wl_display_get_fd(display_), POLLIN, 0};
                wl_display_flush(display_);
                poll(&pfd, 1, 50);
            }
        }
        if (!locked_) {
            std::fprintf(stderr,
                         "%s: the Wayland compositor did not lock the session (another "
                         "locker holds it)\n",
                         spec_.programName.c_str());
            return false;
        }
        return true;
    }
    if (inhibitManager_) {
        inhibitor_ = zwlr_input_inhibit_manager_v1_get_inhibitor(inhibitManager_);
        // A compositor refuses a second inhibitor by ending the connection.
        if (wl_display_roundtrip(display_) < 0) return false;
    }
    return true;
}

void Wayland::lockState(bool locked) {
    if (locked) {
        locked_ = true;
    } else if (!locked_) {
        lockRefused_ = true;
    }
}

int Wayland::createWindow(const BackendWindowSpec& spec) {
    auto w = std::make_unique<FrameWindow>();
    w->id = nextWindow_++;
    w->fullscreen = spec.fullscreen || spec.topmost;
    const Output* p = primary();
    w->output = spec.output ? spec.output : (p ? p->id : 0);
    windows_.push_back(std::move(w));
    return windows_.back()->id;
}

void Wayland::showWindow(int window, bool show) {
    FrameWindow* w = findWindow(window);
    if (!w || w->shown == show) return;
    w->shown = show;
    if (!w->fullscreen) return;
    const bool covering = anyCoverShown();
    for (auto& o : outputs_) {
        if (covering && o->done && wanted(*o)) {
            makeCover(*o);
            o->cover->dirty = true;
            draw(*o->cover);
        }
        if (!covering) dropCover(*o);
    }
    wl_display_flush(display_);
}

void Wayland::destroyWindow(int window) {
    FrameWindow* w = findWindow(window);
    if (!w) return;
    showWindow(window, false);
    std::erase_if(windows_, [window](const auto& x) { return x->id == window; });
    if (anyCoverShown()) return;
    for (const auto& x : windows_)
        if (x->fullscreen) return;
    // The saver has ended: the session is the user's again.
    unlock();
    if (inhibitor_) {
        zwlr_input_inhibitor_v1_destroy(inhibitor_);
        inhibitor_ = nullptr;
    }
    wl_display_flush(display_);
}

void Wayland::unlock() {
    if (!lock_) return;
    if (locked_)
        ext_session_lock_v1_unlock_and_destroy(lock_);
    else
        ext_session_lock_v1_destroy(lock_);
    lock_ = nullptr;
    locked_ = false;
}

void Wayland::makeCover(Output& o) {
    if (o.cover) return;
    auto c = std::make_unique<Cover>();
    c->owner = this;
    c->output = &o;
    c->surface = wl_compositor_create_surface(compositor_);
    if (!saver()) {
        // Input goes to the windows under the animation.
        wl_region* none = wl_compositor_create_region(compositor_);
        wl_surface_set_input_region(c->surface, none);
        wl_region_destroy(none);
    }
    if (lock_) {
        c->lock = ext_session_lock_v1_get_lock_surface(lock_, c->surface, o.wl);
        ext_session_lock_surface_v1_add_listener(c->lock, &kLockSurfaceListener, c.get());
    } else {
        // The wallpaper goes in the layer above the desktop's own
        // background program, still below every window.
        const std::uint32_t layer = spec_.role == WaylandSpec::Role::Wallpaper
                                        ? ZWLR_LAYER_SHELL_V1_LAYER_BOTTOM
                                        : ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY;
        c->layer = zwlr_layer_shell_v1_get_layer_surface(layerShell_, c->surface, o.wl, layer,
                                                         saver() ? "dud-saver" : "dud-hack");
        zwlr_layer_surface_v1_add_listener(c->layer, &kLayerListener, c.get());
        zwlr_layer_surface_v1_set_anchor(
            c->layer, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                          ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
        zwlr_layer_surface_v1_set_size(c->layer, 0, 0);
        zwlr_layer_surface_v1_set_exclusive_zone(c->layer, -1);
        zwlr_layer_surface_v1_set_keyboard_interactivity(
            c->layer, saver() ? ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_EXCLUSIVE
                              : ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_NONE);
        wl_surface_commit(c->surface);
    }
    o.cover = std::move(c);
}

void Wayland::dropCover(Output& o) {
    if (!o.cover) return;
    Cover& c = *o.cover;
    if (pointerSurface_ == c.surface) pointerSurface_ = nullptr;
    if (c.frame) wl_callback_destroy(c.frame);
    if (c.layer) zwlr_layer_surface_v1_destroy(c.layer);
    if (c.lock) ext_session_lock_surface_v1_destroy(c.lock);
    for (PoolBuffer& b : c.buffers)
        b.shm.release();
    wl_surface_destroy(c.surface);
    o.cover.reset();
}

void Wayland::layerConfigured(Cover& c, std::uint32_t serial, int w, int h) {
    zwlr_layer_surface_v1_ack_configure(c.layer, serial);
    c.width = w > 0 ? w : c.output->width;
    c.height = h > 0 ? h : c.output->height;
    c.configured = true;
    c.dirty = true;
    draw(c);
}

void Wayland::lockConfigured(Cover& c, std::uint32_t serial, int w, int h) {
    ext_session_lock_surface_v1_ack_configure(c.lock, serial);
    c.width = w;
    c.height = h;
    c.configured = true;
    c.dirty = true;
    draw(c);
}

void Wayland::coverClosed(Cover& c) {
    // The compositor took the surface away (its output is going); a new
    // one comes with the output if it returns.
    Output* o = c.output;
    dropCover(*o);
}

void Wayland::frameDone(Cover& c) {
    wl_callback_destroy(c.frame);
    c.frame = nullptr;
    if (c.dirty) draw(c);
}

// The free buffer that needs the least converting: one holding a recent
// frame of this window at this size and scale, else one of this size, else
// one to be made anew (of another size first, so that the pool stays small).
PoolBuffer* FreeBuffer(Cover& c, int window, int scale, int w, int h) {
    PoolBuffer* best = nullptr;
    int bestRank = -1;
    for (PoolBuffer& b : c.buffers) {
        if (b.shm.busy()) continue;
        const int rank = !b.shm.buffer()                                     ? 0
                         : b.shm.width() != w || b.shm.height() != h         ? 1
                         : !window || b.window != window || b.scale != scale ? 2
                                                                             : 3;
        if (rank > bestRank || (rank == 3 && b.frame > best->frame)) {
            best = &b;
            bestRank = rank;
        }
    }
    return best;
}

// Past this many rectangles the changes are damaged as as many strips.
constexpr int kDamageRects = 8;

// Damages the changes within a w x h buffer, or all of it without changes
// or rectangles: on the buffer where the surface takes that (version 4),
// else in surface coordinates, rounded outward.
void Damage(wl_surface* surface, const FrameChanges* changes, int w, int h, int scale) {
    const bool onBuffer = wl_surface_get_version(surface) >= WL_SURFACE_DAMAGE_BUFFER_SINCE_VERSION;
    auto add = [&](int x0, int y0, int x1, int y1) {
        if (onBuffer) {
            wl_surface_damage_buffer(surface, x0, y0, x1 - x0, y1 - y0);
            return;
        }
        const int sx = x0 / scale, sy = y0 / scale;
        wl_surface_damage(surface, sx, sy, (x1 + scale - 1) / scale - sx,
                          (y1 + scale - 1) / scale - sy);
    };
    if (!changes || changes->rectCount == 0) {
        add(0, 0, w, h);
        return;
    }
    std::vector<FrameChanges::Rect> rects;
    DamageRects(*changes, w, h, kDamageRects, &rects);
    for (const FrameChanges::Rect& r : rects)
        add(r.x, r.y, r.x + r.width, r.y + r.height);
}

void Wayland::draw(Cover& c) {
    if (!c.configured || c.frame || c.width < 1 || c.height < 1) {
        c.dirty = true;
        return;
    }
    FrameWindow* win = shownOn(*c.output);
    const std::uint8_t* src = nullptr;
    int srcPitch = 0;
    if (win && win->history.latest() > 0) {
        if (win->live) {
            src = win->live;
            srcPitch = win->livePitch;
        } else if (win->kept == win->history.latest()) {
            src = win->frame.data();
            srcPitch = win->width;
        } else {
            c.dirty = true;
            if (!win->exposeAsked) {
                BackendEvent e;
                e.type = BackendEvent::Type::Exposed;
                e.window = win->id;
                push(e);
                win->exposeAsked = true;
            }
            return;
        }
    }
    const int scale = c.output->scale;
    const int w = c.width * scale, h = c.height * scale;
    const int id = win ? win->id : 0;
    PoolBuffer* b = FreeBuffer(c, id, scale, w, h);
    bool made = false;
    if (!b || !b->shm.reserve(shm_, w, h, &made)) {
        c.dirty = true;
        return;
    }
    if (made) b->window = 0;
    const int shownW = src ? std::min(w, win->width) : 0;
    const int shownH = src ? std::min(h, win->height) : 0;
    auto* out = reinterpret_cast<std::uint8_t*>(b->shm.pixels());
    const int pitch = b->shm.pitch();
    // Beyond the frame the buffer stays black while the frame keeps its size.
    const FrameChanges* changed = win && b->window == id && b->scale == scale
                                      ? win->history.since(b->frame, win->height)
                                      : nullptr;
    if (changed) {
        if (shownW > 0 && shownH > 0)
            ExpandChanged(src, srcPitch, shownW, shownH, *changed, win->table, out, pitch);
    } else {
        if (shownW > 0 && shownH > 0)
            ExpandIndexed(src, srcPitch, shownW, shownH, win->table, out, pitch);
        for (int y = 0; y < h; ++y) {
            auto* row =
                reinterpret_cast<std::uint32_t*>(out + static_cast<std::ptrdiff_t>(y) * pitch);
            std::fill(row + (y < shownH ? shownW : 0), row + w, 0u);
        }
    }
    const std::uint64_t latest = win ? win->history.latest() : 0;
    b->window = id;
    b->frame = latest;
    b->scale = scale;
    wl_surface_set_buffer_scale(c.surface, scale);
    wl_surface_attach(c.surface, b->shm.buffer(), 0, 0);
    const bool same = id && c.shownWindow == id && c.shownScale == scale && c.shownWidth == w &&
                      c.shownHeight == h;
    Damage(c.surface, same ? win->history.since(c.shownFrame, win->height) : nullptr, w, h, scale);
    c.shownWindow = id;
    c.shownFrame = latest;
    c.shownScale = scale;
    c.shownWidth = w;
    c.shownHeight = h;
    c.frame = wl_surface_frame(c.surface);
    wl_callback_add_listener(c.frame, &kFrameListener, &c);
    wl_surface_commit(c.surface);
    b->shm.markBusy();
    c.dirty = false;
}

// Draws the window's latest frame on the surfaces that show it; true when
// one of them cannot take it now.
bool Wayland::showLatest(const FrameWindow& win) {
    bool waiting = false;
    for (auto& o : outputs_)
        if (o->cover && shownOn(*o) == &win) {
            o->cover->dirty = true;
            draw(*o->cover);
            waiting = waiting || o->cover->dirty;
        }
    wl_display_flush(display_);
    return waiting;
}

// Copies the blocks that changes marks, rows pitched apart.
void CopyChanged(std::uint8_t* dst, int dstPitch, const std::uint8_t* src, int srcPitch, int width,
                 int height, const FrameChanges& changes) {
    EachChangedRun(width, height, changes, [&](int y, int x0, int x1) {
        std::memcpy(dst + static_cast<std::ptrdiff_t>(y) * dstPitch + x0,
                    src + static_cast<std::ptrdiff_t>(y) * srcPitch + x0,
                    static_cast<std::size_t>(x1 - x0));
    });
}

// Brings the copy up to the frame being presented: what changed since
// the frame it holds, or all of it.
void Wayland::keep(FrameWindow& win) {
    const std::size_t size = static_cast<std::size_t>(win.width) * win.height;
    const FrameChanges* since =
        win.kept && win.frame.size() == size ? win.history.since(win.kept, win.height) : nullptr;
    if (since) {
        CopyChanged(win.frame.data(), win.width, win.live, win.livePitch, win.width, win.height,
                    *since);
    } else {
        win.frame.resize(size);
        for (int y = 0; y < win.height; ++y)
            std::memcpy(win.frame.data() + static_cast<std::ptrdiff_t>(y) * win.width,
                        win.live + static_cast<std::ptrdiff_t>(y) * win.livePitch,
                        static_cast<std::size_t>(win.width));
    }
    win.kept = win.history.latest();
}

void Wayland::present(int window, const std::uint8_t* pixels, int width, int height, int pitch,
                      const std::uint32_t* colours) {
    FrameWindow* win = findWindow(window);
    if (!win || !win->fullscreen || width < 1 || height < 1) return;
    win->width = width;
    win->height = height;
    FillPixelTable(win->table, colours);
    win->history.addWhole();
    win->exposeAsked = false;
    win->live = pixels;
    win->livePitch = pitch;
    if (showLatest(*win)) keep(*win);
    win->live = nullptr;
}

void Wayland::presentChanges(int window, const std::uint8_t* pixels, int width, int height,
                             int pitch, const std::uint32_t* colours, const FrameChanges& changes) {
    FrameWindow* win = findWindow(window);
    if (!win || !win->fullscreen) return;
    if (win->history.latest() == 0 || width != win->width || height != win->height) {
        present(window, pixels, width, height, pitch, colours);
        return;
    }
    FillPixelTable(win->table, colours);
    win->history.addChanges(changes, height);
    win->exposeAsked = false;
    win->live = pixels;
    win->livePitch = pitch;
    if (showLatest(*win)) keep(*win);
    win->live = nullptr;
}

// ---- input ----

void Wayland::seatCaps(std::uint32_t caps) {
    const bool wantKeys = saver() && (caps & WL_SEAT_CAPABILITY_KEYBOARD);
    const bool wantPointer = saver() && (caps & WL_SEAT_CAPABILITY_POINTER);
    if (wantKeys && !keyboard_) {
        keyboard_ = wl_seat_get_keyboard(seat_);
        wl_keyboard_add_listener(keyboard_, &kKeyboardListener, this);
    } else if (!wantKeys && keyboard_) {
        wl_keyboard_release(keyboard_);
        keyboard_ = nullptr;
    }
    if (wantPointer && !pointer_) {
        pointer_ = wl_seat_get_pointer(seat_);
        wl_pointer_add_listener(pointer_, &kPointerListener, this);
    } else if (!wantPointer && pointer_) {
        wl_pointer_release(pointer_);
        pointer_ = nullptr;
        pointerSurface_ = nullptr;
    }
}

void Wayland::keymap(std::uint32_t format, int fd, std::uint32_t size) {
    if (format != WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 || !xkb_) {
        close(fd);
        return;
    }
    void* map = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    close(fd);
    if (map == MAP_FAILED) return;
    xkb_keymap* km = xkb_keymap_new_from_buffer(
        xkb_, static_cast<const char*>(map), strnlen(static_cast<const char*>(map), size),
        XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
    munmap(map, size);
    if (!km) return;
    if (keyState_) xkb_state_unref(keyState_);
    if (keymap_) xkb_keymap_unref(keymap_);
    keymap_ = km;
    keyState_ = xkb_state_new(km);
}

void Wayland::modifiers(std::uint32_t depressed, std::uint32_t latched, std::uint32_t locked,
                        std::uint32_t group) {
    if (keyState_) xkb_state_update_mask(keyState_, depressed, latched, locked, 0, 0, group);
}

void Wayland::key(std::uint32_t evdev, bool down) {
    const xkb_keycode_t code = evdev + 8;
    const xkb_keysym_t sym =
        keyState_ ? xkb_state_key_get_one_sym(keyState_, code) : XKB_KEY_NoSymbol;
    BackendEvent e;
    e.type = down ? BackendEvent::Type::KeyDown : BackendEvent::Type::KeyUp;
    e.vk = VkFromKeysym(sym, evdev);
    push(e);
    if (!down || !keyState_) return;
    if (xkb_state_mod_name_is_active(keyState_, XKB_MOD_NAME_CTRL, XKB_STATE_MODS_EFFECTIVE) > 0)
        return;
    char text[64];
    int n = xkb_state_key_get_utf8(keyState_, code, text, sizeof text);
    // Control characters (Return, Backspace, Escape) are keys, not text.
    if (n > 0 && n < static_cast<int>(sizeof text) && static_cast<unsigned char>(text[0]) >= 0x20 &&
        text[0] != 0x7F) {
        BackendEvent t;
        t.type = BackendEvent::Type::Text;
        t.text.assign(text, static_cast<std::size_t>(n));
        push(t);
    }
}

Output* Wayland::outputOf(wl_surface* surface) {
    for (auto& o : outputs_)
        if (o->cover && o->cover->surface == surface) return o.get();
    return nullptr;
}

void Wayland::pointerEnter(std::uint32_t serial, wl_surface* surface, wl_fixed_t x, wl_fixed_t y) {
    // No cursor over the saver.
    wl_pointer_set_cursor(pointer_, serial, nullptr, 0, 0);
    pointerSurface_ = surface;
    pointerMotion(x, y);
}

void Wayland::pointerMotion(wl_fixed_t x, wl_fixed_t y) {
    Output* o = outputOf(pointerSurface_);
    if (!o) return;
    pointerX_ = (o->x + wl_fixed_to_int(x)) * o->scale;
    pointerY_ = (o->y + wl_fixed_to_int(y)) * o->scale;
    const FrameWindow* w = shownOn(*o);
    BackendEvent e;
    e.type = BackendEvent::Type::MouseMove;
    e.window = w ? w->id : 0;
    e.x = pointerX_;
    e.y = pointerY_;
    push(e);
}

void Wayland::pointerButton(std::uint32_t button, bool down) {
    BackendEvent e;
    e.type = down ? BackendEvent::Type::ButtonDown : BackendEvent::Type::ButtonUp;
    const Output* o = outputOf(pointerSurface_);
    const FrameWindow* w = o ? shownOn(*o) : nullptr;
    e.window = w ? w->id : 0;
    // BTN_LEFT, BTN_RIGHT, BTN_MIDDLE are 0x110, 0x111, 0x112.
    e.button = button >= 0x110 && button <= 0x112 ? static_cast<int>(button - 0x110) : 0;
    e.x = pointerX_;
    e.y = pointerY_;
    push(e);
}

// ---- the event wait ----

void Wayland::checkConnection() {
    if (lost_ || wl_display_get_error(display_) == 0) return;
    lost_ = true;
    std::fprintf(stderr, "%s: lost the connection to the Wayland compositor\n",
                 spec_.programName.c_str());
    // A saver without its lock or cover ends at once, as on X11.
    if (saver()) std::_Exit(kExitDisplayLost);
}

bool Wayland::pollEvent(BackendEvent* event) {
    const bool quit = saver() ? TerminationRequested() : HostQuitRequested();
    if ((quit || lost_) && !quitSent_) {
        quitSent_ = true;
        ending_ = true;
        restart_ = false;
        *event = BackendEvent{};
        event->type = BackendEvent::Type::Quit;
        return true;
    }
    if (ending_) return false;
    if (!saver() && TakeHostRestartRequest()) {
        ending_ = restart_ = true;
        *event = BackendEvent{};
        event->type = BackendEvent::Type::Quit;
        return true;
    }
    if (wl_display_dispatch_pending(display_) < 0) checkConnection();
    if (events_.empty()) return false;
    *event = std::move(events_.front());
    events_.pop_front();
    return true;
}

void Wayland::waitEvent(std::uint32_t untilTick, bool waitForever) {
    if (!events_.empty() || lost_) return;
    while (wl_display_prepare_read(display_) != 0) {
        if (wl_display_dispatch_pending(display_) < 0) {
            checkConnection();
            return;
        }
        if (!events_.empty()) return;
    }
    if (wl_display_flush(display_) < 0 && errno != EAGAIN) {
        wl_display_cancel_read(display_);
        checkConnection();
        return;
    }
    int timeout = -1;
    if (!waitForever) {
        std::int32_t left = static_cast<std::int32_t>(untilTick - MonotonicMs());
        timeout = left > 0 ? left : 0;
    }
    pollfd fds[2] = {{wl_display_get_fd(display_), POLLIN, 0}, {HostWakeFd(), POLLIN, 0}};
    const int n = poll(fds, 2, timeout);
    if (n > 0 && (fds[0].revents & (POLLIN | POLLERR | POLLHUP))) {
        if (wl_display_read_events(display_) < 0) checkConnection();
    } else {
        wl_display_cancel_read(display_);
    }
    if (n > 0 && (fds[1].revents & POLLIN)) {
        DrainHostWake();
    }
    if (wl_display_dispatch_pending(display_) < 0) checkConnection();
}

bool Wayland::takeRestart() {
    if (!ending_ || !restart_ || HostQuitRequested() || lost_) return false;
    ending_ = restart_ = quitSent_ = false;
    return true;
}

} // namespace

std::unique_ptr<WaylandBackend> OpenWaylandBackend(const WaylandSpec& spec, std::string* error,
                                                   bool* noCompositor) {
    *noCompositor = false;
    // The saver's termination signals are the process's own watch's (see
    // termination.h); it wakes the wait through the same pipe.
    if (spec.role == WaylandSpec::Role::Saver) {
        if (!MakeHostWakePipe(error)) return nullptr;
        SetTerminationWake(&WakeHost);
    } else if (!InstallHostSignals(error)) {
        return nullptr;
    }
    const char* socket = std::getenv("WAYLAND_SOCKET");
    const char* name = std::getenv("WAYLAND_DISPLAY");
    wl_display* d = wl_display_connect(nullptr);
    if (!d) {
        *error = socket && *socket
                     ? std::string("cannot use the Wayland socket WAYLAND_SOCKET=") + socket
                     : std::string("cannot connect to the Wayland compositor \"") +
                           (name ? name : "wayland-0") + "\"";
        *noCompositor = true;
        return nullptr;
    }
    auto backend = std::make_unique<Wayland>(d, spec);
    if (!backend->open(error)) return nullptr;
    return backend;
}

std::unique_ptr<Backend> MakeWaylandBackend(std::string* error) {
    WaylandSpec spec;
    bool noCompositor = false;
    auto backend = OpenWaylandBackend(spec, error, &noCompositor);
    if (!backend) return nullptr;
    const std::string notice = static_cast<Wayland*>(backend.get())->lockNotice();
    if (!notice.empty()) std::fprintf(stderr, "dud: %s\n", notice.c_str());
    return backend;
}

} // namespace platform
