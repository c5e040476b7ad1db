// Logical palettes on the 256-colour display. Realizing a palette gives its
// reserved entries hardware slots of their own, so that animating an entry
// recolours every pixel drawn in it at the next present, with no redraw.
#include "platform/gdi/palettes.h"

#include "platform/context/context.h"
#include "platform/core/window.h"
#include "platform/pixels/hardware_palette.h"

#include <array>

namespace platform {
namespace {

constexpr WORD kPaletteVersion = 0x300;
constexpr WORD kMaxLogicalEntries = 1024;

// Who holds each hardware slot. A holder that has been deleted (or has given
// its slots back) no longer counts, so deleting a palette frees its slots
// even where the deletion does not tell us.
struct SlotOwner {
    HPALETTE handle = 0;
    const Palette* palette = nullptr;
    int entry = -1;
};

struct SlotTable {
    std::array<SlotOwner, kHardwareEntries> owners{};
    int animateCount = 0;
};

SlotTable& Slots() {
    return ContextState<SlotTable>();
}

bool SlotHeld(int slot) {
    const SlotOwner& o = Slots().owners[static_cast<std::size_t>(slot)];
    if (!o.palette) return false;
    const Palette* p = FindGdiObjectAs<Palette>(o.handle, GdiObject::Kind::Palette);
    return p == o.palette && o.entry >= 0 && o.entry < static_cast<int>(p->slots.size()) &&
           p->slots[static_cast<std::size_t>(o.entry)] == slot;
}

int TakeFreeSlot(HPALETTE handle, const Palette* palette, int entry) {
    for (int slot = kStaticLow; slot < kStaticHigh; ++slot) {
        if (SlotHeld(slot)) continue;
        Slots().owners[static_cast<std::size_t>(slot)] = SlotOwner{handle, palette, entry};
        return slot;
    }
    return -1;
}

int ExactStaticSlot(const PALETTEENTRY& e) {
    std::uint8_t s = NearestStaticColour(RGB(e.peRed, e.peGreen, e.peBlue));
    std::uint32_t c = HardwareColours()[s];
    std::uint32_t want = (static_cast<std::uint32_t>(e.peRed) << 16) |
                         (static_cast<std::uint32_t>(e.peGreen) << 8) | e.peBlue;
    return c == want ? s : -1;
}

} // namespace

void ReleasePaletteSlots(Palette& palette) {
    for (auto& s : palette.slots)
        s = -1;
}

int AnimatePaletteCount() {
    return Slots().animateCount;
}

} // namespace platform

using namespace platform;

HPALETTE CreatePalette(const LOGPALETTE* description) {
    if (!description || description->palVersion != kPaletteVersion ||
        description->palNumEntries == 0 || description->palNumEntries > kMaxLogicalEntries)
        return 0;
    auto palette = std::make_unique<Palette>();
    palette->entries.assign(description->palPalEntry,
                            description->palPalEntry + description->palNumEntries);
    palette->slots.assign(description->palNumEntries, -1);
    return AddGdiObject(std::move(palette));
}

HPALETTE SelectPalette(HDC hdc, HPALETTE palette, BOOL /*background*/) {
    DeviceContext* dc = FindDeviceContext(hdc);
    if (!dc || !FindGdiObjectAs<Palette>(palette, GdiObject::Kind::Palette)) return 0;
    HPALETTE previous = dc->palette;
    dc->palette = palette;
    return previous;
}

UINT RealizePalette(HDC hdc) {
    DeviceContext* dc = FindDeviceContext(hdc);
    if (!dc) return 0;
    Palette* p = FindGdiObjectAs<Palette>(dc->palette, GdiObject::Kind::Palette);
    if (!p || p->stock) return 0; // the default palette is the static colours, always in place
    UINT mapped = 0;
    for (std::size_t i = 0; i < p->entries.size(); ++i) {
        const PALETTEENTRY& e = p->entries[i];
        std::int16_t& slot = p->slots[i];
        if (slot >= 0 && (IsStaticSlot(slot) || SlotHeld(slot))) {
            if (!IsStaticSlot(slot)) SetHardwareColour(slot, e.peRed, e.peGreen, e.peBlue);
            continue;
        }
        int s = -1;
        // An entry that is not reserved may share a static colour it equals;
        // a reserved one must have a slot nobody else draws with.
        if (!(e.peFlags & PC_RESERVED)) s = ExactStaticSlot(e);
        if (s < 0) s = TakeFreeSlot(dc->palette, p, static_cast<int>(i));
        if (s < 0) {
            // The hardware palette is full: the entry draws in the nearest
            // static colour and will not animate.
            slot = -1;
            continue;
        }
        slot = static_cast<std::int16_t>(s);
        if (!IsStaticSlot(s)) SetHardwareColour(s, e.peRed, e.peGreen, e.peBlue);
        ++mapped;
    }
    if (mapped) TouchDeviceContext(*dc);
    return mapped;
}

void AnimatePalette(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY* entries) {
    Palette* p = FindGdiObjectAs<Palette>(palette, GdiObject::Kind::Palette);
    if (!p || p->stock || !entries) return;
    SlotTable& slots = Slots();
    ++slots.animateCount;
    std::size_t size = p->entries.size();
    for (std::size_t n = 0; n < count; ++n) {
        std::size_t i = static_cast<std::size_t>(start) + n;
        if (i >= size) break;
        PALETTEENTRY& e = p->entries[i];
        // Only entries reserved for animation change.
        if (!(e.peFlags & PC_RESERVED)) continue;
        e.peRed = entries[n].peRed;
        e.peGreen = entries[n].peGreen;
        e.peBlue = entries[n].peBlue;
        // The palette is live, so its slot is its own while the slot's
        // holder record names it.
        std::int16_t slot = p->slots[i];
        if (slot >= 0 && !IsStaticSlot(slot) &&
            slots.owners[static_cast<std::size_t>(slot)].palette == p)
            SetHardwareColour(slot, e.peRed, e.peGreen, e.peBlue);
    }
}

BOOL UnrealizeObject(HGDIOBJ object) {
    GdiObject* o = FindGdiObject(object);
    if (!o) return FALSE;
    if (o->kind == GdiObject::Kind::Palette && !o->stock)
        ReleasePaletteSlots(*static_cast<Palette*>(o));
    return TRUE;
}

UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries) {
    const Palette* p = FindGdiObjectAs<Palette>(palette, GdiObject::Kind::Palette);
    if (!p) return 0;
    std::size_t size = p->entries.size();
    if (!entries) return static_cast<UINT>(size);
    UINT copied = 0;
    for (std::size_t i = start; i < size && copied < count; ++i)
        entries[copied++] = p->entries[i];
    return copied;
}
