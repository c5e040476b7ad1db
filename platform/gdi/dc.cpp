// Device contexts: taken for a window (drawing into its top-level window's
// surface, clipped to its visible client area) or for the screen (which
// answers queries but draws nowhere), and the colour model they draw with.
#include "platform/backend/backend.h"
#include "platform/context/context.h"
#include "platform/core/window.h"
#include "platform/gdi/gdi_internal.h"
#include "platform/gdi/handle_table.h"
#include "platform/gdi/objects.h"
#include "platform/pixels/hardware_palette.h"

#include <algorithm>
#include <memory>

namespace platform {
namespace {

using DcTable = HandleTable<DeviceContext, 0x7000, 256>;

DcTable& Dcs() {
    return ContextState<DcTable>();
}

DeviceContext* RawContext(HDC hdc) {
    return Dcs().find(hdc);
}

bool IsScreen(HWND hwnd) {
    return hwnd == 0 || hwnd == GetDesktopWindow();
}

PixelClip PixelClipOf(const DeviceContext& dc) {
    PixelClip c;
    if (!dc.surface) return c;
    c.left = dc.clip.left < 0 ? 0 : dc.clip.left;
    c.top = dc.clip.top < 0 ? 0 : dc.clip.top;
    c.right = dc.clip.right > dc.surface->width ? dc.surface->width : dc.clip.right;
    c.bottom = dc.clip.bottom > dc.surface->height ? dc.surface->height : dc.clip.bottom;
    if (c.right < c.left) c.right = c.left;
    if (c.bottom < c.top) c.bottom = c.top;
    return c;
}

// Works out the context's surface, origin and clip from its window.
bool Recompute(DeviceContext& dc) {
    Window* w = FindWindowRecord(dc.window);
    if (!w) {
        dc.surface = nullptr;
        dc.layout = 0;
        return false;
    }
    dc.layout = layoutGeneration;
    if (!w->isChild()) {
        // A top-level window (the saver's, on every line it draws): its own
        // surface, clipped to its client area while it is shown.
        dc.surface = w->surface.get();
        const RECT client = ClientRectOnSurface(w);
        dc.originX = client.left;
        dc.originY = client.top;
        dc.clip = RECT{0, 0, 0, 0};
        if (w->visible() && dc.surface) {
            RECT c{std::max<INT16>(client.left, 0), std::max<INT16>(client.top, 0),
                   std::min<INT16>(client.right, static_cast<INT16>(dc.surface->width)),
                   std::min<INT16>(client.bottom, static_cast<INT16>(dc.surface->height))};
            if (c.right >= c.left && c.bottom >= c.top) dc.clip = c;
        } else if (w->visible()) {
            dc.clip = client;
        }
        return true;
    }
    Window* top = TopLevelOf(w);
    dc.surface = top ? top->surface.get() : nullptr;
    RECT client = ClientRectOnSurface(w);
    dc.originX = client.left;
    dc.originY = client.top;
    dc.clip = VisibleClientOnSurface(w);
    return true;
}

// Brings the context's surface, origin and clip up to date with its window,
// which may have moved, been resized, hidden or destroyed since.
bool Refresh(DeviceContext& dc) {
    if (dc.window == 0) return true;
    // Nothing a context derives from its windows changed since last time:
    // the common case of a saver drawing line after line.
    if (dc.layout == layoutGeneration) return true;
    const bool live = Recompute(dc);
    dc.pixelClip = PixelClipOf(dc);
    return live;
}

} // namespace

bool SelectedInAnyContext(HGDIOBJ object) {
    return Dcs().any([object](const DeviceContext& dc) {
        return dc.pen == object || dc.brush == object || dc.font == object || dc.palette == object;
    });
}

DeviceContext* FindDeviceContext(HDC hdc) {
    DeviceContext* dc = RawContext(hdc);
    if (!dc || !Refresh(*dc)) return nullptr;
    return dc;
}

void TouchDeviceContext(DeviceContext& dc) {
    // The context was brought up to date by FindDeviceContext in this call:
    // its surface is its top-level window's.
    if (dc.surface) dc.surface->dirty = true;
}

std::uint8_t ResolveColour(const DeviceContext& dc, COLORREF colour) {
    if ((colour >> 24) == 0x01) {
        WORD index = LOWORD(colour);
        const Palette* p = FindGdiObjectAs<Palette>(dc.palette, GdiObject::Kind::Palette);
        if (!p)
            p = FindGdiObjectAs<Palette>(GetStockObject(DEFAULT_PALETTE), GdiObject::Kind::Palette);
        if (!p || index >= p->entries.size()) return kBlack;
        if (index < p->slots.size() && p->slots[index] >= 0)
            return static_cast<std::uint8_t>(p->slots[index]);
        const PALETTEENTRY& e = p->entries[index];
        return NearestStaticColour(RGB(e.peRed, e.peGreen, e.peBlue));
    }
    COLORREF rgb = colour & 0x00FFFFFF;
    if (rgb == 0) return kBlack;
    if (rgb == 0x00FFFFFF) return kWhite;
    return NearestStaticColour(rgb);
}

} // namespace platform

using namespace platform;

HDC GetDC(HWND hwnd) {
    auto dc = std::make_unique<DeviceContext>();
    if (!IsScreen(hwnd)) {
        if (!FindWindowRecord(hwnd)) return 0;
        dc->window = hwnd;
    }
    dc->pen = GetStockObject(BLACK_PEN);
    dc->brush = GetStockObject(WHITE_BRUSH);
    dc->font = GetStockObject(SYSTEM_FONT);
    dc->palette = GetStockObject(DEFAULT_PALETTE);
    DeviceContext& made = *dc;
    const HDC handle = Dcs().add(std::move(dc));
    if (handle == 0) return 0;
    made.handle = handle;
    Refresh(made);
    return handle;
}

INT16 ReleaseDC(HWND hwnd, HDC hdc) {
    DeviceContext* dc = RawContext(hdc);
    if (!dc) return 0;
    bool matches = dc->window == 0 ? IsScreen(hwnd) : dc->window == hwnd;
    if (!matches) return 0;
    // What the context drew is written before it goes.
    if (Refresh(*dc) && dc->surface) dc->surface->flushPending();
    Dcs().release(hdc);
    return 1;
}

INT16 GetDeviceCaps(HDC hdc, INT16 index) {
    if (!FindDeviceContext(hdc)) return 0;
    switch (index) {
    // In screen coordinates, as the pointer's position is.
    case HORZRES: return GetSystemMetrics(SM_CXSCREEN);
    case VERTRES: return GetSystemMetrics(SM_CYSCREEN);
    case BITSPIXEL: return 8;
    case PLANES: return 1;
    case NUMCOLORS: return 20;
    case RASTERCAPS: return RC_PALETTE;
    case SIZEPALETTE: return kHardwareEntries;
    case NUMRESERVED: return 20;
    default: return 0;
    }
}
