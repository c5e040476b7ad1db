// GDI objects (pens, brushes, fonts, palettes) and device contexts as the
// drawing code keeps them.
#pragma once

#include "platform/pixels/surface.h"
#include "platform/platform.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

struct GdiObject {
    enum class Kind { Pen, Brush, Font, Palette };
    explicit GdiObject(Kind k) : kind(k) {}
    virtual ~GdiObject() = default;
    Kind kind;
    bool stock = false; // stock objects are never deleted
};

struct Pen : GdiObject {
    Pen() : GdiObject(Kind::Pen) {}
    INT16 style = PS_SOLID;
    INT16 width = 1;
    COLORREF colour = 0;
    // The dash, dot and dash-dot styles: their thin lines are drawn as dots.
    bool dotted() const { return style >= PS_DASH && style <= PS_DASHDOTDOT; }
};

struct Brush : GdiObject {
    Brush() : GdiObject(Kind::Brush) {}
    COLORREF colour = 0;
    bool hollow = false;
};

struct Font : GdiObject {
    Font() : GdiObject(Kind::Font) {}
    int pixelHeight = 11;
    bool bold = false;
};

// A logical palette. Once realized, each entry has a slot of the hardware
// palette; reserved entries get slots of their own.
struct Palette : GdiObject {
    Palette() : GdiObject(Kind::Palette) {}
    std::vector<PALETTEENTRY> entries;
    std::vector<std::int16_t> slots; // hardware slot per entry, -1 when not realized
};

// Registers an object and answers its handle (0 when the table is full).
HGDIOBJ AddGdiObject(std::unique_ptr<GdiObject> object);
GdiObject* FindGdiObject(HGDIOBJ handle);
template <class T> T* FindGdiObjectAs(HGDIOBJ handle, GdiObject::Kind kind) {
    GdiObject* o = FindGdiObject(handle);
    return o && o->kind == kind ? static_cast<T*>(o) : nullptr;
}
// Live objects that are not stock objects, of one kind or of all kinds.
int LiveGdiObjects();
int LiveGdiObjects(GdiObject::Kind kind);

// A rectangle of surface pixels, right and bottom exclusive.
struct PixelClip {
    int left = 0, top = 0, right = 0, bottom = 0;
};

struct DeviceContext {
    HDC handle = 0;
    HWND window = 0;            // 0 for the screen
    Surface* surface = nullptr; // null for a context that draws nowhere (the screen)
    INT16 originX = 0;          // client origin on the surface
    INT16 originY = 0;
    RECT clip{}; // surface coordinates; drawing stays inside
    // The layout generation that surface, origin and clip were worked out
    // in; 0 when they must be worked out again.
    std::uint64_t layout = 0;
    PixelClip pixelClip; // clip within the surface, worked out with it
    HPEN pen = 0;
    HBRUSH brush = 0;
    HFONT font = 0;
    HPALETTE palette = 0;
    POINT position{}; // current position, client coordinates
    COLORREF textColour = 0;
    COLORREF backColour = 0x00FFFFFF;
    INT16 backMode = 2; // OPAQUE
};

DeviceContext* FindDeviceContext(HDC hdc);
// Marks the window that the context draws for as changed.
void TouchDeviceContext(DeviceContext& dc);

// The hardware palette index that a colour draws with on this context: a
// PALETTEINDEX colour takes the slot of that entry of the selected palette;
// an RGB colour the nearest static colour (RGB 0,0,0 is static black).
std::uint8_t ResolveColour(const DeviceContext& dc, COLORREF colour);

} // namespace platform
