// The GDI object table: pens, brushes, fonts and palettes behind small
// handles, the stock objects, selection into device contexts and deletion.
#include "platform/gdi/objects.h"

#include "platform/context/context.h"
#include "platform/core/window.h"
#include "platform/gdi/gdi_internal.h"
#include "platform/gdi/handle_table.h"
#include "platform/gdi/palettes.h"
#include "platform/pixels/hardware_palette.h"

#include <array>

namespace platform {
namespace {

struct ObjectTable {
    HandleTable<GdiObject, 0x1000, 0x4000> objects;
    std::array<HGDIOBJ, DEFAULT_PALETTE + 1> stock{};
    // Live objects that are not stock objects, by kind.
    std::array<int, 4> live{};
};

ObjectTable& Table() {
    return ContextState<ObjectTable>();
}

HGDIOBJ AddStock(std::unique_ptr<GdiObject> object) {
    object->stock = true;
    return AddGdiObject(std::move(object));
}

std::unique_ptr<GdiObject> MakeStockPen(INT16 style, COLORREF colour) {
    auto pen = std::make_unique<Pen>();
    pen->style = style;
    pen->width = 1;
    pen->colour = colour;
    return pen;
}

std::unique_ptr<GdiObject> MakeStockBrush(COLORREF colour, bool hollow) {
    auto brush = std::make_unique<Brush>();
    brush->colour = colour;
    brush->hollow = hollow;
    return brush;
}

// The default palette: the twenty static colours, already in their slots.
std::unique_ptr<GdiObject> MakeDefaultPalette() {
    auto palette = std::make_unique<Palette>();
    const std::uint32_t* colours = HardwareColours();
    for (int i = 0; i < 20; ++i) {
        int slot = i < 10 ? i : kStaticHigh + (i - 10);
        std::uint32_t c = colours ? colours[slot] : 0;
        palette->entries.push_back(PALETTEENTRY{static_cast<BYTE>((c >> 16) & 0xFF),
                                                static_cast<BYTE>((c >> 8) & 0xFF),
                                                static_cast<BYTE>(c & 0xFF), 0});
        palette->slots.push_back(static_cast<std::int16_t>(slot));
    }
    return palette;
}

} // namespace

HGDIOBJ AddGdiObject(std::unique_ptr<GdiObject> object) {
    if (!object) return 0;
    ObjectTable& t = Table();
    const bool counted = !object->stock;
    const auto kind = static_cast<int>(object->kind);
    const HGDIOBJ handle = t.objects.add(std::move(object));
    if (handle != 0 && counted) ++t.live[kind];
    return handle;
}

GdiObject* FindGdiObject(HGDIOBJ handle) {
    return Table().objects.find(handle);
}

int LiveGdiObjects() {
    int n = 0;
    for (int k : Table().live)
        n += k;
    return n;
}

int LiveGdiObjects(GdiObject::Kind kind) {
    return Table().live[static_cast<int>(kind)];
}

} // namespace platform

using namespace platform;

HGDIOBJ GetStockObject(INT16 index) {
    if (index < 0 || index > DEFAULT_PALETTE) return 0;
    ObjectTable& t = Table();
    if (t.stock[index] && FindGdiObject(t.stock[index])) return t.stock[index];
    std::unique_ptr<GdiObject> object;
    switch (index) {
    case WHITE_BRUSH: object = MakeStockBrush(RGB(255, 255, 255), false); break;
    case LTGRAY_BRUSH: object = MakeStockBrush(RGB(192, 192, 192), false); break;
    case GRAY_BRUSH: object = MakeStockBrush(RGB(128, 128, 128), false); break;
    case DKGRAY_BRUSH: object = MakeStockBrush(RGB(64, 64, 64), false); break;
    case BLACK_BRUSH: object = MakeStockBrush(RGB(0, 0, 0), false); break;
    case NULL_BRUSH: object = MakeStockBrush(0, true); break;
    case WHITE_PEN: object = MakeStockPen(PS_SOLID, RGB(255, 255, 255)); break;
    case BLACK_PEN: object = MakeStockPen(PS_SOLID, RGB(0, 0, 0)); break;
    case NULL_PEN: object = MakeStockPen(PS_NULL, 0); break;
    case SYSTEM_FONT: object = std::make_unique<Font>(); break;
    case DEFAULT_PALETTE: object = MakeDefaultPalette(); break;
    default: return 0;
    }
    t.stock[index] = AddStock(std::move(object));
    return t.stock[index];
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object) {
    DeviceContext* dc = FindDeviceContext(hdc);
    GdiObject* o = FindGdiObject(object);
    if (!dc || !o) return 0;
    HGDIOBJ previous = 0;
    switch (o->kind) {
    case GdiObject::Kind::Pen:
        // The lines of the pen being replaced are filled now, while their
        // order against what comes next is still known.
        if (dc->surface) dc->surface->flushPending();
        previous = dc->pen;
        dc->pen = object;
        break;
    case GdiObject::Kind::Brush:
        previous = dc->brush;
        dc->brush = object;
        break;
    case GdiObject::Kind::Font:
        previous = dc->font;
        dc->font = object;
        break;
    case GdiObject::Kind::Palette:
        // Palettes are selected with SelectPalette only.
        return 0;
    }
    return previous;
}

BOOL DeleteObject(HGDIOBJ object) {
    GdiObject* o = FindGdiObject(object);
    if (!o) return FALSE;
    if (o->stock) return TRUE; // stock objects stay; deleting one is harmless
    // An object that a context still uses stays alive: the context would
    // otherwise draw with a stale handle.
    if (SelectedInAnyContext(object)) return FALSE;
    if (o->kind == GdiObject::Kind::Palette) ReleasePaletteSlots(*static_cast<Palette*>(o));
    --Table().live[static_cast<int>(o->kind)];
    Table().objects.release(object);
    return TRUE;
}
