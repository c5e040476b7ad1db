// The palette engine's record: creation with its palette selected and
// realized, destruction, and the mode choice by effect and Shifted.
#include "palette/palette_state.h"

#include "palette/waves.h"
#include "random/next_random.h"

#include <cstddef>

namespace {

constexpr UINT kBlockFlags = GMEM_MOVEABLE | GMEM_ZEROINIT;
// LOGPALETTE declares one entry only, so the size is the header up to the array plus all the
// entries.
constexpr DWORD kLogPaletteBytes =
    offsetof(LOGPALETTE, palPalEntry) + kPaletteEntries * sizeof(PALETTEENTRY);

// Accepts 0, so an undo can pass handles that were never obtained. One unlock matches the one lock
// taken at creation.
void FreeBlock(HGLOBAL handle) {
    if (!handle) return;
    GlobalUnlock(handle);
    GlobalFree(handle);
}

// Clearing WaveTable matters: CreatePaletteState tests it to decide whether to allocate, and a
// stale pointer would be used after the free.
void FreeWaveTable(PaletteEngineRecord* engine) {
    FreeBlock(engine->waveTableHandle);
    engine->waveTableHandle = 0;
    engine->WaveTable = nullptr;
}

} // namespace

PaletteState* CreatePaletteState(PaletteEngineRecord* engine, HDC hdc) {
    if (!engine) return nullptr;
    PaletteEngineRecord& E = *engine;
    // Set only when this call made the table, so that a failure leaves alone a table already found
    // in the engine.
    bool madeWaveTable = false;
    if (!E.WaveTable) {
        HGLOBAL h = GlobalAlloc(kBlockFlags, kWaveSamples * sizeof(std::int16_t));
        void* p = h ? GlobalLock(h) : nullptr;
        if (!p) {
            if (h) GlobalFree(h);
            return nullptr;
        }
        E.waveTableHandle = h;
        E.WaveTable = static_cast<std::int16_t*>(p);
        madeWaveTable = true;
    }

    // Whatever cannot be had undoes what was taken in this call: nothing may
    // use a record that failed to build.
    HGLOBAL self = GlobalAlloc(kBlockFlags, sizeof(PaletteState));
    // Each step depends on the one before, so the single test of log below covers every failure in
    // the chain.
    auto* state = static_cast<PaletteState*>(self ? GlobalLock(self) : nullptr);
    HGLOBAL logHandle = state ? GlobalAlloc(kBlockFlags, kLogPaletteBytes) : 0;
    auto* log = static_cast<LOGPALETTE*>(logHandle ? GlobalLock(logHandle) : nullptr);
    auto giveBack = [&] {
        FreeBlock(logHandle);
        FreeBlock(self);
        if (madeWaveTable) FreeWaveTable(engine);
    };
    if (!log) {
        giveBack();
        return nullptr;
    }

    state->engine = engine;
    state->selfHandle = self;
    state->crossFading = 0;
    state->logPaletteHandle = logHandle;
    state->logPalette = log;
    PALETTEENTRY* entries = log->palPalEntry;
    // PC_RESERVED marks an entry for AnimatePalette, which changes only entries so flagged. The
    // colours are still black from the zeroed block.
    for (int i = 0; i < kPaletteEntries; ++i)
        entries[i].peFlags = PC_RESERVED;
    log->palNumEntries = kPaletteEntries;
    log->palVersion = 0x300;

    state->randomEvents = static_cast<WORD>(NextRandom() % 2);

    state->canAnimate = 1;
    state->hdc = hdc;
    // Starting values; StartScenePalette replaces the duration, shifted, the mode and the ramp
    // factors.
    state->durationMs = 15000;
    state->shifted = 1;
    state->spikes = 0;
    state->rampMode = 0;
    state->fadeMode = 0;
    state->nextTickTime = GetTickCount();
    state->rotate = 0;
    state->nextPaletteTime = 0;
    state->rampBase = 0.5f;
    state->rampSpread = 0.4f;

    HPALETTE palette = CreatePalette(log);
    if (!palette) {
        giveBack();
        return nullptr;
    }
    E.paletteHandle = palette;
    // Keeps the palette that was selected, which DestroyPaletteState puts back before deleting
    // this one: a palette must not be deleted while selected.
    E.previousPalette = SelectPalette(hdc, E.paletteHandle, FALSE);
    RealizePalette(hdc);
    return state;
}

INT16 DestroyPaletteState(PaletteState* state) {
    if (!state) return 1;
    PaletteEngineRecord& E = *state->engine;
    FreeWaveTable(state->engine);
    UnrealizeObject(E.previousPalette);
    SelectPalette(state->hdc, E.previousPalette, FALSE);
    RealizePalette(state->hdc);
    DeleteObject(E.paletteHandle);
    E.paletteHandle = 0;
    FreeBlock(state->logPaletteHandle);
    HGLOBAL self = state->selfHandle; // read before the block goes
    FreeBlock(self);
    return 1;
}

// An effect of -1 keeps the engine's current one; another value is stored there and holds for
// later calls with -1.
void ChoosePaletteMode(PaletteState* state, INT16 effect, WORD shifted) {
    if (!state) return;
    INT16& currentEffect = state->engine->currentEffect;
    if (effect != -1) currentEffect = effect;
    state->fadeMode = 0;
    state->rampMode = 0;
    state->spikes = static_cast<WORD>(NextRandom() % 2);
    switch (currentEffect) {
    case 0: state->rampMode = 1; break;
    case 1: state->fadeMode = 1; break;
    case 2: state->spikes = 0; break;
    case 3: state->spikes = 1; break;
    // With evenly spread draws ramp comes up 1 time in 6, fade 5 in 36 and neither 25 in 36. The
    // second draw is made only when ramp missed, so the two never occur together.
    default: // Random, and every unknown code
        if (NextRandom() % 6 == 1) state->rampMode = 1;
        if (state->rampMode == 0 && NextRandom() % 6 == 1) state->fadeMode = 1;
        break;
    }
    state->shifted = shifted;
    for (int ch = 0; ch < 3; ++ch) {
        if (shifted) {
            int a = NextRandom();
            int b = NextRandom();
            // For a b of 0 or more this gives 1 to 3, so the speed is never 0; the lowest bit of a
            // sets the sign. With a = 7 and b = 5, s is 3 and the speed -3.
            int s = b % 3 + 1;
            state->speed[ch] = (a & 1) ? -s : s;
        } else {
            state->speed[ch] = 1;
        }
    }
}

void SetRampFactors(PaletteState* state, float rampBase, float rampSpread) {
    if (!state) return;
    state->rampBase = rampBase;
    state->rampSpread = rampSpread;
}

void SetChannelBound(PaletteState* state, INT16 bound) {
    if (!state) return;
    state->multiplierBound = bound;
}

void StartScenePalette(PaletteState* state, DWORD durationMs, WORD shifted, INT16 effect,
                       INT16 beziers) {
    if (!state) return;
    state->durationMs = durationMs;
    state->shifted = shifted;
    ChoosePaletteMode(state, effect, state->shifted);
    SetRampFactors(state, 0.6f, 0.2f);
    // A curve size that cannot give a positive bound (only from an unclamped
    // file) still divides by a positive number.
    int range = beziers + 10 > 0 ? beziers + 10 : 1;
    // For a draw of 0 or more the bound lies from 6 to range + 5: 10 beziers give range 20 and a
    // bound of 6 to 25. GeneratePalette comes last, once mode, factors and bound are set.
    SetChannelBound(state, static_cast<INT16>(NextRandom() % range + 6));
    GeneratePalette(state);
}
