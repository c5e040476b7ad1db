// Presenting: each top-level window that has a backend window shows its
// surface, with the windows drawn over it (a dialog over the saver) composed
// on top, looked up through the hardware palette once per shown frame.
#include "platform/backend/backend.h"
#include "platform/context/context.h"
#include "platform/core/core_internal.h"
#include "platform/core/present_changes.h"
#include "platform/pixels/hardware_palette.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

namespace platform {
namespace {

struct Shown {
    std::uint32_t paletteVersion = 0;
    bool ever = false;
    // The backend was last given other pixels than the surface's own (with
    // overlays composed, or enlarged): the next frame goes whole.
    bool other = false;
    PresentChanges changes;
};
// What each top-level window last presented.
struct ShownTable {
    std::map<HWND, Shown> shown;
};
std::map<HWND, Shown>& ShownState() {
    return ContextState<ShownTable>().shown;
}
std::vector<std::uint8_t>& ComposeBuffer() {
    static std::vector<std::uint8_t> buffer;
    return buffer;
}
std::vector<std::uint8_t>& ScaleBuffer() {
    static std::vector<std::uint8_t> buffer;
    return buffer;
}

int FloorDiv(int a, int b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// Draws an overlay's surface into its host's pixels (width x height), each
// overlay pixel a square of ratio host pixels, its top-left at (ox, oy).
void Compose(std::uint8_t* host, int width, int height, const Surface& os, int ox, int oy,
             int ratio) {
    int x0 = std::max(0, ox), x1 = std::min(width, ox + os.width * ratio);
    int y0 = std::max(0, oy), y1 = std::min(height, oy + os.height * ratio);
    if (x1 <= x0) return;
    for (int y = y0; y < y1; ++y) {
        std::uint8_t* dst = host + static_cast<std::size_t>(y) * width;
        const std::uint8_t* src = os.row((y - oy) / ratio);
        if (ratio == 1) {
            std::memcpy(dst + x0, src + (x0 - ox), static_cast<std::size_t>(x1 - x0));
            continue;
        }
        for (int x = x0; x < x1; ++x)
            dst[x] = src[(x - ox) / ratio];
    }
}

// Each pixel as a square of scale pixels: the classic look, crisp.
const std::uint8_t* Enlarge(const std::uint8_t* pixels, int width, int height, int scale) {
    auto& big = ScaleBuffer();
    const std::size_t bigWidth = static_cast<std::size_t>(width) * scale;
    big.resize(bigWidth * height * scale);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* dst = big.data() + bigWidth * (static_cast<std::size_t>(y) * scale);
        const std::uint8_t* src = pixels + static_cast<std::size_t>(y) * width;
        for (int x = 0; x < width; ++x)
            std::memset(dst + static_cast<std::size_t>(x) * scale, src[x],
                        static_cast<std::size_t>(scale));
        for (int r = 1; r < scale; ++r)
            std::memcpy(dst + bigWidth * r, dst, bigWidth);
    }
    return big.data();
}

// DUD_STATS set: the frames presented, the time from the first to the
// process's end, the shares of the pixels shown that were converted and
// copied, and the rectangles handed on a frame go to stderr at exit, for
// scripts/measure.
struct PresentStats {
    std::uint64_t frames = 0;
    std::uint64_t pixels = 0, converted = 0, copied = 0, rects = 0;
    std::chrono::steady_clock::time_point first;
};
PresentStats* Stats() {
    static PresentStats* stats = [] {
        if (!std::getenv("DUD_STATS")) return static_cast<PresentStats*>(nullptr);
        static PresentStats s;
        s.first = std::chrono::steady_clock::now();
        std::atexit([] {
            const double ms = std::chrono::duration<double, std::milli>(
                                  std::chrono::steady_clock::now() - s.first)
                                  .count();
            const double all = s.pixels ? static_cast<double>(s.pixels) : 1.0;
            std::fprintf(stderr,
                         "dud: presented %llu frames in %.0f ms; %.1f %% of their pixels "
                         "converted, %.1f %% copied, %.1f rectangles a frame\n",
                         static_cast<unsigned long long>(s.frames), ms,
                         100.0 * static_cast<double>(s.converted) / all,
                         100.0 * static_cast<double>(s.copied) / all,
                         static_cast<double>(s.rects) /
                             static_cast<double>(s.frames ? s.frames : 1));
        });
        return &s;
    }();
    return stats;
}

void DrawFrame(Window* w) {
    if (!w->ncDirty) return;
    w->ncDirty = false;
    if (NonClient().paint && (w->ncLeft || w->ncTop || w->ncRight || w->ncBottom)) {
        Window* top = FindWindowRecord(ActiveHandle());
        NonClient().paint(w, top == w);
        MarkDirty(w);
    }
}

} // namespace

void PresentChangedWindows() {
    if (!HasBackend()) return;
    Backend& backend = CurrentBackend();
    std::uint32_t version = HardwarePaletteVersion();
    const auto order = TopLevelOrder();
    for (HWND h : order) {
        Window* host = FindWindowRecord(h);
        if (!host || !host->surface || !host->backendWindow || !host->visible()) continue;
        DrawFrame(host);
        std::vector<Window*> overlays;
        bool dirty = host->surface->dirty;
        for (HWND o : order) {
            Window* ov = FindWindowRecord(o);
            if (ov && ov->displayHost == h && ov->visible() && ov->surface) {
                DrawFrame(ov);
                overlays.push_back(ov);
                dirty = dirty || ov->surface->dirty;
            }
        }
        Shown& shown = ShownState()[h];
        if (!dirty && shown.ever && shown.paletteVersion == version) continue;
        Surface& s = *host->surface;
        const std::uint8_t* pixels = s.pixels().data();
        // A host in the screen's own pixels (the saver) shows overlays
        // (the password prompt) enlarged to the display scale; a scaled
        // host is enlarged whole after its overlays are in.
        const int hostScale = PixelScaleOf(host);
        if (!overlays.empty()) {
            auto& buf = ComposeBuffer();
            buf = s.pixels();
            const RECT hp = PixelRectOf(host);
            for (Window* ov : overlays) {
                const RECT op = PixelRectOf(ov);
                int ratio = std::max(1, PixelScaleOf(ov) / hostScale);
                Compose(buf.data(), s.width, s.height, *ov->surface,
                        FloorDiv(op.left - hp.left, hostScale),
                        FloorDiv(op.top - hp.top, hostScale), ratio);
                ov->surface->dirty = false;
                ov->surface->clearDamage();
            }
            pixels = buf.data();
        }
        if (hostScale > 1) pixels = Enlarge(pixels, s.width, s.height, hostScale);
        const int pw = s.width * hostScale, ph = s.height * hostScale;
        const std::uint32_t* colours = HardwareColours();
        std::uint64_t converted = static_cast<std::uint64_t>(pw) * ph, copied = converted;
        int rects = 1;
        if (overlays.empty() && hostScale == 1) {
            // The surface as it is: only what changed since the last frame.
            const FrameChanges* changes =
                shown.changes.update(s, colours, !shown.ever || shown.other);
            if (changes) {
                rects = changes->rectCount;
                backend.presentChanges(host->backendWindow, pixels, pw, ph, pw, colours, *changes);
            } else {
                backend.present(host->backendWindow, pixels, pw, ph, pw, colours);
            }
            converted = shown.changes.changedPixels();
            copied = shown.changes.copiedPixels();
            shown.other = false;
        } else {
            backend.present(host->backendWindow, pixels, pw, ph, pw, colours);
            shown.other = true;
        }
        if (PresentStats* stats = Stats()) {
            ++stats->frames;
            stats->pixels += static_cast<std::uint64_t>(pw) * ph;
            stats->converted += converted;
            stats->copied += copied;
            stats->rects += static_cast<std::uint64_t>(rects);
        }
        s.clearDamage();
        s.dirty = false;
        shown.ever = true;
        shown.paletteVersion = version;
    }
    // Forget windows that are gone.
    auto& state = ShownState();
    for (auto it = state.begin(); it != state.end();)
        it = FindWindowRecord(it->first) ? std::next(it) : state.erase(it);
}

} // namespace platform
