// The palette animation: a step when one is due, which changes the palette
// when its time has run out and otherwise cross-fades, rotates or scrolls,
// then writes the colours with AnimatePalette.
#include "palette/palette_state.h"
#include "palette/waves.h"
#include "random/next_random.h"

#include <cstring>

namespace {

// A stored time is due when the tick count is strictly later, as unsigned
// 32-bit numbers.
bool Due(DWORD time, DWORD now) {
    return now > time;
}

void CopyTables(BYTE (&to)[3][kPaletteEntries], const BYTE (&from)[3][kPaletteEntries]) {
    std::memcpy(to, from, sizeof to);
}

} // namespace

void PaletteTick(PaletteState* state, DWORD intervalMs) {
    if (!state || !Due(state->nextTickTime, GetTickCount())) return;
    PaletteAnimationStep(state);
    if (state->randomEvents) RandomPaletteEvent(state);
    // Scheduled from the end of this step.
    state->nextTickTime = GetTickCount() + intervalMs;
}

void PaletteAnimationStep(PaletteState* state) {
    if (!state) return;
    if (Due(state->nextPaletteTime, GetTickCount())) {
        CopyTables(state->previous, state->current);
        ChoosePaletteMode(state, -1, state->shifted);
        GeneratePalette(state);
        CopyTables(state->target, state->current);
        state->crossFading = 1;
        state->fadePos = 0;
        state->fadeStep = NextRandom() % 8 + 8;
    }
    if (state->canAnimate == 0) return;
    // The new value counts from the next step on.
    state->canAnimate = (GetDeviceCaps(state->hdc, RASTERCAPS) & RC_PALETTE) ? 1 : 0;

    if (state->crossFading) {
        std::int32_t t = state->fadePos;
        for (int ch = 0; ch < 3; ++ch)
            for (int i = 0; i < kPaletteEntries; ++i) {
                std::int32_t v = state->previous[ch][i] * (255 - t) + state->target[ch][i] * t;
                state->current[ch][i] = static_cast<BYTE>(v >> 8);
            }
        state->fadePos = state->fadePos + state->fadeStep;
        if (state->fadePos > 255) state->crossFading = 0;
    } else if (state->rotate) {
        for (int ch = 0; ch < 3; ++ch) {
            BYTE* table = state->current[ch];
            BYTE first = table[0];
            std::memmove(table, table + 1, kPaletteEntries - 1);
            table[kPaletteEntries - 1] = first;
        }
    } else {
        for (int ch = 0; ch < 3; ++ch)
            ScrollChannel(state, ch);
    }

    PALETTEENTRY* entries = state->logPalette->palPalEntry;
    for (int i = 0; i < kPaletteEntries; ++i) {
        entries[i].peRed = state->current[kRedChannel][i];
        entries[i].peGreen = state->current[kGreenChannel][i];
        entries[i].peBlue = state->current[kBlueChannel][i];
        entries[i].peFlags = PC_RESERVED;
    }
    AnimatePalette(state->engine->paletteHandle, 0, kPaletteEntries, entries);
}

void ScrollChannel(PaletteState* state, int ch) {
    if (!state || ch < 0 || ch > 2) return;
    std::int32_t s = state->speed[ch];
    BYTE* table = state->current[ch];
    // Speeds are -3..-1 or 1..3 by construction; anything else would move
    // outside the table and is left alone.
    if (s > 0 && s < kPaletteEntries) {
        std::memmove(table, table + s, static_cast<std::size_t>(kPaletteEntries - s));
        for (int e = kPaletteEntries - s; e <= kPaletteEntries - 1; ++e)
            SampleChannel(state, ch, e);
    } else if (s < 0 && -s < kPaletteEntries) {
        int n = -s;
        std::memmove(table + n, table, static_cast<std::size_t>(kPaletteEntries - n));
        for (int e = n - 1; e >= 0; --e)
            SampleChannel(state, ch, e);
    }
}

void RandomPaletteEvent(PaletteState* state) {
    if (!state) return;
    int r = NextRandom() % 1000;
    if (r == 0) {
        for (int ch = 0; ch < 3; ++ch)
            state->speed[ch] = -state->speed[ch];
    } else if (r == 1) {
        for (int ch = 0; ch < 3; ++ch)
            state->counter[ch] = NextRandom() % 2048;
    }
}
