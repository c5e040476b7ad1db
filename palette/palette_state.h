// The palette engine: one logical palette of 235 reserved entries whose
// colours are generated from waves and animated step by step.
#pragma once

#include "platform/platform.h"

#include <cstdint>

constexpr int kPaletteEntries = 235;
constexpr int kWaveSamples = 2048;
constexpr int kRedChannel = 0;
constexpr int kGreenChannel = 1;
constexpr int kBlueChannel = 2;

// The engine's tables that outlive one palette record: the wave table (null
// while absent), the palette and the one it replaced, and the last effect
// chosen. One saver window holds one engine.
struct PaletteEngineRecord {
    std::int16_t* WaveTable = nullptr;
    HGLOBAL waveTableHandle = 0;
    HPALETTE paletteHandle = 0;
    HPALETTE previousPalette = 0;
    INT16 currentEffect = 4;
};

struct PaletteState {
    PaletteEngineRecord* engine; // the tables this record draws on
    LOGPALETTE* logPalette;
    HGLOBAL selfHandle;
    HGLOBAL logPaletteHandle;
    // Table sets: [channel][entry], channels red, green, blue.
    BYTE current[3][kPaletteEntries];
    BYTE previous[3][kPaletteEntries];
    BYTE target[3][kPaletteEntries];
    std::int32_t counter[3];
    std::int32_t multiplier[3];
    std::int32_t phase[3];
    std::int32_t speed[3];
    std::int32_t fadePos;
    std::int32_t fadeStep;
    DWORD durationMs;
    DWORD nextPaletteTime;
    DWORD nextTickTime;
    float rampBase;
    float rampSpread;
    INT16 multiplierBound;
    INT16 fadeMultiplier;
    WORD shifted;
    WORD fadeMode;
    WORD rampMode;
    WORD spikes;
    WORD randomEvents;
    WORD canAnimate;
    WORD rotate;
    WORD crossFading;
    HDC hdc;
};

// Creates the record and its palette, selected into hdc and realized. When a
// block or the palette cannot be had, everything already taken is given back
// and the answer is null; every call below accepts null and does nothing, so
// a half-built engine is never used.
PaletteState* CreatePaletteState(PaletteEngineRecord* engine, HDC hdc);
// Puts the previous palette back, deletes the palette and frees the engine's
// memory. Answers 1.
INT16 DestroyPaletteState(PaletteState* state);

void ChoosePaletteMode(PaletteState* state, INT16 effect, WORD shifted);
void SetRampFactors(PaletteState* state, float rampBase, float rampSpread);
void SetChannelBound(PaletteState* state, INT16 bound);

// Builds a new palette into current and schedules the next palette change.
void GeneratePalette(PaletteState* state);

// What a curve scene start hands the engine, in the engine's order: the
// duration (1000 x Tweak, a 32-bit product) and Shifted are stored, then
// ChoosePaletteMode(state, effect, shifted), SetRampFactors(0.6, 0.2),
// SetChannelBound(NextRandom mod (beziers + 10) + 6) and GeneratePalette.
void StartScenePalette(PaletteState* state, DWORD durationMs, WORD shifted, INT16 effect,
                       INT16 beziers);

// Called after every drawn segment; steps the animation when it is due.
void PaletteTick(PaletteState* state, DWORD intervalMs);
