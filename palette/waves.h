// Wave tables, the builders that fill them, and the sampling of channel
// colours from a palette engine's wave table.
#pragma once

#include "palette/palette_state.h"

#include <cstdint>

// One sine period of amplitude 16382 starting one step after zero.
extern const std::int16_t SineTable[kWaveSamples];

// The builders fill a wave table of kWaveSamples samples; null does nothing.
void FillSineWave(std::int16_t* WaveTable);
void FillTriangleWave(std::int16_t* WaveTable);
void FillNoiseWave(std::int16_t* WaveTable);
void AddSpikes(PaletteState* state);
void SmoothingPass(std::int16_t* WaveTable);

// Writes one byte of current and advances the channel's counter.
void SampleChannel(PaletteState* state, int channel, int entry);
void ApplyRamp(PaletteState* state);

// Inside the animation tick.
void PaletteAnimationStep(PaletteState* state);
void ScrollChannel(PaletteState* state, int channel);
void RandomPaletteEvent(PaletteState* state);
