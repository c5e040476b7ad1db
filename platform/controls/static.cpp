// Static control: text (left-aligned with word wrap, centred, right-aligned)
// with its mnemonic underline, or an icon.
#include "platform/controls/controls.h"
#include "platform/controls/icons.h"
#include "platform/controls/painter.h"
#include "platform/core/window.h"

namespace platform {
namespace {

// Runs the static control: StaticProc answers its messages, and Paint draws the icon or the text,
// chosen by the low four style bits. The icon handle sits in a StaticData that WM_CREATE hangs on
// the window record and that DataOf finds again. A change of text, icon or enabled state ends in
// InvalidateRect, and the drawing follows in WM_PAINT.
struct StaticData : WindowExtension {
    HICON icon = 0;
};

StaticData* DataOf(HWND hwnd) {
    Window* w = FindWindowRecord(hwnd);
    // Null also when the record has no extension, as before WM_CREATE, or one of another type.
    return w ? dynamic_cast<StaticData*>(w->extension.get()) : nullptr;
}

// An icon control takes the size of its icon.
void FitToIcon(HWND hwnd) {
    Window* w = FindWindowRecord(hwnd);
    if (!w) return;
    INT16 size = static_cast<INT16>(ICON_SIZE);
    if (w->width() != size || w->height() != size)
        MoveWindow(hwnd, w->rect.left, w->rect.top, size, size, TRUE);
}

void Paint(HWND hwnd) {
    PaintScope scope(hwnd);
    Painter& c = scope.painter();
    ControlInfo info = InfoOf(hwnd);
    DWORD kind = info.style & 0x0F;
    // The whole client area is filled here because WM_ERASEBKGND claims the erase without drawing.
    c.fill(info.client, kFaceColour);
    if (kind == SS_ICON) {
        if (StaticData* d = DataOf(hwnd); d && d->icon) PaintIcon(c, 0, 0, d->icon);
    } else {
        UINT format = DT_WORDBREAK;
        if (kind == SS_CENTER)
            format |= DT_CENTER;
        else if (kind == SS_RIGHT)
            format |= DT_RIGHT;
        if (info.style & SS_NOPREFIX) format |= DT_NOPREFIX;
        if (info.enabled)
            c.text(info.client, info.text, format, kTextColour);
        else
            c.grayText(info.client, info.text, format);
    }
}

} // namespace

LRESULT StaticProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Window* w = FindWindowRecord(hwnd);
    if (!w) return 0;
    switch (msg) {
    case WM_CREATE:
        w->extension = std::make_unique<StaticData>();
        if ((w->style & 0x0F) == SS_ICON) FitToIcon(hwnd);
        return 0;
    case WM_PAINT: Paint(hwnd); return 0;
    case WM_ERASEBKGND: return 1; // painted whole in WM_PAINT
    case WM_SETTEXT: {
        // The default handler stores the text first, so the repaint reads the new one.
        LRESULT r = DefWindowProc(hwnd, msg, wParam, lParam);
        InvalidateRect(hwnd, nullptr, FALSE);
        return r;
    }
    case WM_ENABLE: InvalidateRect(hwnd, nullptr, FALSE); return 0;
    case STM_SETICON: {
        StaticData* d = DataOf(hwnd);
        if (!d) return 0;
        HICON old = d->icon;
        // A value that is not an icon handle clears the icon: STM_GETICON then answers 0 and Paint
        // leaves the bare background.
        d->icon = IsIconHandle(static_cast<HICON>(wParam)) ? static_cast<HICON>(wParam) : 0;
        if ((w->style & 0x0F) == SS_ICON) FitToIcon(hwnd);
        InvalidateRect(hwnd, nullptr, FALSE);
        return old;
    }
    case STM_GETICON: {
        StaticData* d = DataOf(hwnd);
        return d ? d->icon : 0;
    }
    case WM_GETDLGCODE: return DLGC_STATIC;
    default: return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

} // namespace platform
