// Presenting: each top-level window that has a backend window shows its
// surface, with the windows drawn over it (a dialog over the saver) composed
// on top, looked up through the hardware palette once per shown frame.
#include "platform/backend/backend.h"
#include "platform/core/core_internal.h"
#include "platform/gdi/hardware_palette.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace platform {
namespace {

struct Shown {
    std::uint32_t paletteVersion = 0;
    bool ever = false;
};
std::map<HWND, Shown>& ShownState() {
    static std::map<HWND, Shown> state;
    return state;
}
std::vector<std::uint8_t>& ComposeBuffer() {
    static std::vector<std::uint8_t> buffer;
    return buffer;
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
        if (!overlays.empty()) {
            auto& buf = ComposeBuffer();
            buf = s.pixels();
            for (Window* ov : overlays) {
                const Surface& os = *ov->surface;
                int ox = ov->rect.left - host->rect.left;
                int oy = ov->rect.top - host->rect.top;
                int x0 = std::max(0, ox), x1 = std::min(s.width, ox + os.width);
                if (x1 <= x0) continue;
                for (int y = std::max(0, oy); y < std::min(s.height, oy + os.height); ++y)
                    std::memcpy(buf.data() + static_cast<std::size_t>(y) * s.width + x0,
                                os.row(y - oy) + (x0 - ox), static_cast<std::size_t>(x1 - x0));
                ov->surface->dirty = false;
            }
            pixels = buf.data();
        }
        backend.present(host->backendWindow, pixels, s.width, s.height, s.width, HardwareColours());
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
