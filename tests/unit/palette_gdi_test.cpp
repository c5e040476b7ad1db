// The palette calls on the 256-colour display: realizing into hardware
// slots, animating reserved entries without touching pixels, giving slots
// back, and the static colours.
#include "platform/backend/headless/headless.h"
#include "platform/core/core_internal.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/palettes.h"
#include "platform/pixels/hardware_palette.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

namespace {

// A LOGPALETTE with room for n entries.
struct PaletteBuffer {
    // The vector owns the storage, and log() and entry() hand out pointers into it, so those hold
    // only while this buffer lives.
    std::vector<std::uint8_t> bytes;
    // LOGPALETTE declares room for a single entry, so the size is the offset of the entries plus n
    // of them. Entry i gets the colour (i, 2i, 7): entry 5 is (5, 10, 7). Green wraps from i =
    // 128, but red alone keeps up to 256 entries distinct.
    explicit PaletteBuffer(int n, BYTE flags)
        : bytes(offsetof(LOGPALETTE, palPalEntry) + n * sizeof(PALETTEENTRY), 0) {
        log()->palVersion = 0x300;
        log()->palNumEntries = static_cast<WORD>(n);
        for (int i = 0; i < n; ++i)
            entry(i) = PALETTEENTRY{BYTE(i), BYTE(2 * i), 7, flags};
    }
    LOGPALETTE* log() { return reinterpret_cast<LOGPALETTE*>(bytes.data()); }
    PALETTEENTRY& entry(int i) {
        return reinterpret_cast<PALETTEENTRY*>(bytes.data() + offsetof(LOGPALETTE, palPalEntry))[i];
    }
};

// Reaches the record behind the handle, because the hardware slot given to an entry cannot be read
// through the palette calls themselves.
platform::Palette* PaletteOf(HPALETTE h) {
    return platform::FindGdiObjectAs<platform::Palette>(h, platform::GdiObject::Kind::Palette);
}

// Red goes in bits 16 to 23, as in the hardware colours and the headless frame; a COLORREF has red
// in its low byte instead. (200, 100, 50) becomes 0xC86432.
std::uint32_t Rgb(const PALETTEENTRY& e) {
    return (std::uint32_t{e.peRed} << 16) | (std::uint32_t{e.peGreen} << 8) | e.peBlue;
}

LRESULT PlainProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    return DefWindowProc(h, m, w, l);
}

class PaletteGdiTest : public ::testing::Test {
  protected:
    void SetUp() override {
        headless_ = &platform::UseHeadless(320, 200, 1000);
        hdc_ = GetDC(0);
        ASSERT_NE(hdc_, 0);
    }
    void TearDown() override { ReleaseDC(0, hdc_); }
    // Putting the default palette back leaves the new one holding its slots while no longer
    // selected, so palettes can compete for slots and be deleted directly. The caller owns the
    // handle. ASSERT cannot be used in a function that returns a value, hence EXPECT.
    HPALETTE Realized(PaletteBuffer& buffer) {
        HPALETTE p = CreatePalette(buffer.log());
        EXPECT_NE(p, 0);
        SelectPalette(hdc_, p, FALSE);
        RealizePalette(hdc_);
        SelectPalette(hdc_, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE);
        return p;
    }

    platform::HeadlessBackend* headless_ = nullptr;
    HDC hdc_ = 0;
};

TEST_F(PaletteGdiTest, StaticColoursStayFixedAtBothEnds) {
    const std::uint32_t* hw = platform::HardwareColours();
    EXPECT_EQ(hw[platform::kBlack], 0x000000u);
    EXPECT_EQ(hw[platform::kDarkRed], 0x800000u);
    EXPECT_EQ(hw[platform::kLightGray], 0xC0C0C0u);
    EXPECT_EQ(hw[platform::kDarkGray], 0x808080u);
    EXPECT_EQ(hw[platform::kRed], 0xFF0000u);
    EXPECT_EQ(hw[platform::kWhite], 0xFFFFFFu);
    // Writes to static slots must be ignored: white and slot 5 are read back through the same
    // pointer and still show their old colours.
    platform::SetHardwareColour(platform::kWhite, 1, 2, 3);
    platform::SetHardwareColour(5, 1, 2, 3);
    EXPECT_EQ(hw[platform::kWhite], 0xFFFFFFu);
    EXPECT_EQ(hw[5], 0x800080u);
    // The static slots are 0 to 9 and 246 to 255, which leaves 236 slots, 10 to 245, for palettes
    // to claim.
    EXPECT_TRUE(platform::IsStaticSlot(9));
    EXPECT_FALSE(platform::IsStaticSlot(10));
    EXPECT_FALSE(platform::IsStaticSlot(245));
    EXPECT_TRUE(platform::IsStaticSlot(246));
    EXPECT_EQ(platform::NearestStaticColour(RGB(0, 0, 0)), platform::kBlack);
    EXPECT_EQ(platform::NearestStaticColour(RGB(250, 5, 5)), platform::kRed);
    EXPECT_EQ(platform::NearestStaticColour(RGB(120, 120, 130)), platform::kDarkGray);
    EXPECT_EQ(platform::NearestStaticColour(RGB(255, 255, 255)), platform::kWhite);
}

TEST_F(PaletteGdiTest, ReservedEntriesGetSlotsOfTheirOwn) {
    // 235 reserved entries take all but one of the 236 free slots, which sets up the shortage the
    // second palette meets below.
    PaletteBuffer reserved(235, PC_RESERVED);
    reserved.entry(3) = PALETTEENTRY{0, 0, 0, PC_RESERVED}; // black, still its own slot
    HPALETTE p = Realized(reserved);
    const platform::Palette* pal = PaletteOf(p);
    ASSERT_NE(pal, nullptr);
    std::set<int> slots;
    for (int i = 0; i < 235; ++i) {
        int s = pal->slots[static_cast<std::size_t>(i)];
        ASSERT_FALSE(platform::IsStaticSlot(s)) << i;
        slots.insert(s);
        EXPECT_EQ(platform::HardwareColours()[s], Rgb(reserved.entry(i))) << i;
    }
    // A set drops duplicates, so a size of 235 proves that no two entries share a slot.
    EXPECT_EQ(slots.size(), 235u);

    // Plain entries equal to a static colour share it; others take what is
    // left, then fall back to the nearest static colour.
    PaletteBuffer plain(3, 0);
    plain.entry(0) = PALETTEENTRY{255, 255, 255, 0};
    plain.entry(1) = PALETTEENTRY{10, 20, 30, 0};
    // This colour is near static red but not equal to it, so it may not share that slot, and entry
    // 1 has just taken the last free one.
    plain.entry(2) = PALETTEENTRY{250, 0, 0, 0};
    HPALETTE q = Realized(plain);
    const platform::Palette* qp = PaletteOf(q);
    EXPECT_EQ(qp->slots[0], platform::kWhite);
    EXPECT_FALSE(platform::IsStaticSlot(qp->slots[1])); // the one free slot left
    EXPECT_EQ(qp->slots[2], -1);                        // none left
    platform::DeviceContext* dc = platform::FindDeviceContext(hdc_);
    // The palette is put in the context directly, without a realize, so slot -1 stays and
    // ResolveColour has to fall back to the nearest static colour.
    dc->palette = q;
    EXPECT_EQ(platform::ResolveColour(*dc, PALETTEINDEX(2)), platform::kRed);
    // The default goes back before the deletes, so the context is not left naming a deleted
    // palette.
    dc->palette = static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE));
    DeleteObject(q);
    DeleteObject(p);
}

TEST_F(PaletteGdiTest, DeletingAPaletteGivesItsSlotsBack) {
    for (int round = 0; round < 3; ++round) {
        // One palette of 236 reserved entries needs the whole free range, so rounds two and three
        // can succeed only if the delete before them released every slot.
        PaletteBuffer all(236, PC_RESERVED);
        HPALETTE p = Realized(all);
        for (std::int16_t s : PaletteOf(p)->slots)
            ASSERT_GE(s, 10) << round;
        EXPECT_EQ(DeleteObject(p), TRUE);
    }
    // Unrealizing gives the slots back as well; the next realize maps afresh.
    PaletteBuffer all(236, PC_RESERVED);
    HPALETTE p = Realized(all);
    EXPECT_EQ(UnrealizeObject(p), TRUE);
    for (std::int16_t s : PaletteOf(p)->slots)
        EXPECT_EQ(s, -1);
    PaletteBuffer other(236, PC_RESERVED);
    // The first palette still exists here, so this one gets a full set of slots only because
    // unrealizing released them.
    HPALETTE q = Realized(other);
    for (std::int16_t s : PaletteOf(q)->slots)
        ASSERT_GE(s, 10);
    DeleteObject(q);
    DeleteObject(p);
}

TEST_F(PaletteGdiTest, AnimateChangesOnlyReservedEntries) {
    PaletteBuffer mixed(4, PC_RESERVED);
    // Entry 1 loses its reserved flag and lies inside the animated range, so the call must step
    // over it and still change entries 2 and 3.
    mixed.entry(1).peFlags = 0;
    HPALETTE p = Realized(mixed);
    PALETTEENTRY fresh[4];
    for (auto& e : fresh)
        e = PALETTEENTRY{200, 100, 50, PC_RESERVED};
    std::uint32_t version = platform::HardwarePaletteVersion();
    int calls = platform::AnimatePaletteCount();
    AnimatePalette(p, 1, 3, fresh); // entries 1..3 from fresh[0..2]
    EXPECT_EQ(platform::AnimatePaletteCount(), calls + 1);
    // The version has to move with the hardware colours, even though no pixel was drawn.
    EXPECT_NE(platform::HardwarePaletteVersion(), version);
    PALETTEENTRY now[4];
    ASSERT_EQ(GetPaletteEntries(p, 0, 4, now), 4u);
    EXPECT_EQ(Rgb(now[0]), Rgb(mixed.entry(0)));
    EXPECT_EQ(Rgb(now[1]), Rgb(mixed.entry(1)));
    EXPECT_EQ(Rgb(now[2]), 0xC86432u);
    EXPECT_EQ(Rgb(now[3]), 0xC86432u);
    const platform::Palette* pal = PaletteOf(p);
    EXPECT_EQ(platform::HardwareColours()[pal->slots[3]], 0xC86432u);
    // Past the end and with stale handles nothing happens.
    AnimatePalette(p, 3, 100, fresh);
    AnimatePalette(0x7FFF, 0, 4, fresh);
    AnimatePalette(p, 0, 4, nullptr);
    DeleteObject(p);
}

TEST_F(PaletteGdiTest, BadArgumentsGiveTheFailureValue) {
    PaletteBuffer good(4, PC_RESERVED);
    EXPECT_EQ(CreatePalette(nullptr), 0);
    // One field is spoiled at a time and then restored, so each refusal has a single cause.
    good.log()->palVersion = 0x200;
    EXPECT_EQ(CreatePalette(good.log()), 0);
    good.log()->palVersion = 0x300;
    good.log()->palNumEntries = 0;
    EXPECT_EQ(CreatePalette(good.log()), 0);
    good.log()->palNumEntries = 4;
    HPALETTE p = CreatePalette(good.log());
    ASSERT_NE(p, 0);
    EXPECT_EQ(SelectPalette(0x7FFF, p, FALSE), 0);
    EXPECT_EQ(SelectPalette(hdc_, static_cast<HPALETTE>(GetStockObject(BLACK_PEN)), FALSE), 0);
    EXPECT_EQ(RealizePalette(0x7FFF), 0u);
    EXPECT_EQ(UnrealizeObject(0x7FFF), FALSE);
    // With no buffer the call answers the number of entries. With one, the count is cut to what
    // remains: 8 asked from entry 2 of 4 gives 2.
    EXPECT_EQ(GetPaletteEntries(p, 0, 0, nullptr), 4u);
    PALETTEENTRY out[8];
    EXPECT_EQ(GetPaletteEntries(p, 2, 8, out), 2u);
    EXPECT_EQ(GetPaletteEntries(0x7FFF, 0, 8, out), 0u);
    HPALETTE old = SelectPalette(hdc_, p, FALSE);
    EXPECT_EQ(old, GetStockObject(DEFAULT_PALETTE));
    // Selecting answers the palette that was there before, which both proves p was selected and
    // takes it out again before the delete.
    EXPECT_EQ(SelectPalette(hdc_, old, FALSE), p);
    DeleteObject(p);
}

// Pixels drawn in a reserved entry show its new colour at the next present
// while the pixels themselves stay as drawn.
TEST_F(PaletteGdiTest, AnimationRecoloursDrawnPixelsWithoutRedrawing) {
    WNDCLASS wc{};
    wc.lpfnWndProc = PlainProc;
    wc.hInstance = 1;
    wc.lpszClassName = "PaletteCanvas";
    ASSERT_NE(RegisterClass(&wc), 0);
    HWND w = CreateWindowEx(0, "PaletteCanvas", "", WS_POPUP | WS_VISIBLE, 0, 0, 64, 32, 0, 0, 1,
                            nullptr);
    ASSERT_NE(w, 0);
    HDC dc = GetDC(w);
    // Black is a static colour, so the background gives a pixel that must stay 0 through the
    // animation.
    PatBlt(dc, 0, 0, 64, 32, BLACKNESS);
    PaletteBuffer buffer(10, PC_RESERVED);
    HPALETTE p = CreatePalette(buffer.log());
    HPALETTE old = SelectPalette(dc, p, FALSE);
    RealizePalette(dc);
    // PALETTEINDEX names the entry, not a colour, so the line stores the slot of entry 5 and
    // follows that slot's later colours.
    HPEN pen = CreatePen(PS_SOLID, 1, PALETTEINDEX(5));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    MoveToEx(dc, 2, 10, nullptr);
    // LineTo leaves out its end point, so the line covers x = 2 to 39 in row 10; the pixel read at
    // x = 20 is on it.
    LineTo(dc, 40, 10);
    SelectObject(dc, oldPen);
    DeleteObject(pen);

    platform::Window* win = platform::FindWindowRecord(w);
    ASSERT_NE(win, nullptr);
    platform::PresentChangedWindows();
    const auto* shown = headless_->window(win->backendWindow);
    ASSERT_NE(shown, nullptr);
    ASSERT_FALSE(shown->frame.empty());
    // The row is read straight from the surface, so drawing still pending has to be carried out
    // first.
    win->surface->flushPending();
    std::uint8_t pixel = win->surface->row(10)[20];
    EXPECT_EQ(pixel, PaletteOf(p)->slots[5]);
    EXPECT_EQ(shown->frame[10 * shown->width + 20], Rgb(buffer.entry(5)));
    EXPECT_EQ(shown->frame[0], 0u);

    PALETTEENTRY fresh[10];
    for (auto& e : fresh)
        e = PALETTEENTRY{0x12, 0x34, 0x56, PC_RESERVED};
    // The count is copied because `shown` points at the live window, whose own count moves with
    // the next present.
    int presents = shown->presents;
    AnimatePalette(p, 0, 10, fresh);
    platform::PresentChangedWindows();
    EXPECT_GT(shown->presents, presents);
    // The stored slot number is unchanged while the shown colour differs, so the recolouring came
    // from the hardware table alone.
    EXPECT_EQ(win->surface->row(10)[20], pixel);
    EXPECT_EQ(shown->frame[10 * shown->width + 20], 0x123456u);
    EXPECT_EQ(shown->frame[0], 0u); // black never animates

    // The old palette is selected again before p is deleted, and the context is released before
    // its window goes.
    SelectPalette(dc, old, FALSE);
    DeleteObject(p);
    ReleaseDC(w, dc);
    DestroyWindow(w);
}

} // namespace
