// Wave tables, the builders that fill WaveTable, and the sampling of
// channel colours from it.
#pragma once

#include "palette/palette_state.h"

#include <cstdint>

// One sine period of amplitude 16382 starting one step after zero.
extern const std::int16_t SineTable[kWaveSamples];

void FillSineWave();
void FillTriangleWave();
void FillNoiseWave();
void AddSpikes(PaletteState* state);
void SmoothingPass();

// Writes one byte of current and advances the channel's counter.
void SampleChannel(PaletteState* state, int channel, int entry);
void ApplyRamp(PaletteState* state);

// Inside the animation tick.
void PaletteAnimationStep(PaletteState* state);
void ScrollChannel(PaletteState* state, int channel);
void RandomPaletteEvent(PaletteState* state);
