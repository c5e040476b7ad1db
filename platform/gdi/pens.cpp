// Pens and solid brushes.
#include "platform/gdi/objects.h"

using namespace platform;

HPEN CreatePen(INT16 style, INT16 width, COLORREF color) {
    // Solid, the dashed styles, null and inside-frame; anything else is refused.
    if (style < PS_SOLID || style > PS_INSIDEFRAME) return 0;
    auto pen = std::make_unique<Pen>();
    pen->style = style;
    pen->width = width < 0 ? 0 : width; // a negative width draws like width 0
    pen->colour = color;
    return AddGdiObject(std::move(pen));
}

HBRUSH CreateSolidBrush(COLORREF color) {
    auto brush = std::make_unique<Brush>();
    brush->colour = color;
    return AddGdiObject(std::move(brush));
}
