// Palette generation: one wave in WaveTable, sampled by each colour channel
// with its own frequency multiplier and phase, optionally faded or ramped.
#include "palette/waves.h"

#include "random/next_random.h"

#include <cstdlib>

namespace {

const float F1 = 1.0f / 32767.0f;
// The largest product in SampleChannel, 255 * 16382, comes out as 127, so fading at least halves a
// colour.
const float F2 = 1.0f / 32766.0f;
const float kRampThreshold = 0.001f;

// Wave positions reduced modulo 2048. The terms are non-negative, so the
// unsigned sum gives the signed arithmetic's index whenever that does not
// overflow, and a valid index even when it would.
int WaveIndex(std::int32_t a, std::int32_t b, std::int32_t c) {
    // 2048 divides 2^32, so unsigned wrap-around leaves the remainder intact. Counter 100,
    // multiplier 30 and phase 50 give 3050 and so index 1002.
    std::uint32_t v = static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b) +
                      static_cast<std::uint32_t>(c);
    return static_cast<int>(v % kWaveSamples);
}

std::int16_t* WaveTableOf(const PaletteState* state) {
    return state && state->engine ? state->engine->WaveTable : nullptr;
}

} // namespace

// Copies the samples instead of pointing at SineTable, because AddSpikes and SmoothingPass write
// into the table afterwards.
void FillSineWave(std::int16_t* WaveTable) {
    if (!WaveTable) return;
    for (int i = 0; i < kWaveSamples; ++i)
        WaveTable[i] = SineTable[i];
}

void FillTriangleWave(std::int16_t* WaveTable) {
    if (!WaveTable) return;
    std::int32_t v = 0;
    std::int32_t s = 31;
    for (int i = 0; i < kWaveSamples; ++i) {
        WaveTable[i] = static_cast<std::int16_t>(v);
        v += s;
        // Cutting the value to the limit before turning makes the slope flip once per peak. The
        // first climb stores 16368 in sample 528, then 16399 is cut to 16383 for sample 529.
        if (v >= 16383) {
            v = 16383;
            s = -s;
        } else if (v <= -16383) {
            v = -16383;
            s = -s;
        }
    }
}

void FillNoiseWave(std::int16_t* WaveTable) {
    if (!WaveTable) return;
    std::int32_t level = 0;
    for (int i = 0; i < kWaveSamples; ++i) {
        if (i % 60 == 0) {
            int a = NextRandom();
            int b = NextRandom();
            level = b % 16383;
            if (a & 1) level = -level;
        }
        WaveTable[i] = static_cast<std::int16_t>(level);
    }
    // SmoothingPass leaves both end samples alone, so they are made equal first; WaveIndex wraps
    // from the last sample to sample 0, and a jump would show there.
    WaveTable[0] = WaveTable[kWaveSamples - 1];
    for (int pass = 0; pass < 110; ++pass)
        SmoothingPass(WaveTable);
}

void AddSpikes(PaletteState* state) {
    std::int16_t* WaveTable = WaveTableOf(state);
    if (!state || !state->spikes || !WaveTable) return;
    int n = NextRandom() % 85 + 32;
    int passes = NextRandom() % 48 + 48;
    for (int spike = 0; spike < n; ++spike) {
        // With non-negative draws k runs from 4 to 2043, so the three writes stay inside the
        // table.
        int k = NextRandom() % 2040 + 4;
        auto v = static_cast<std::int16_t>(NextRandom() % 16383);
        WaveTable[k - 1] = v;
        WaveTable[k] = v;
        WaveTable[k + 1] = v;
    }
    for (int pass = 0; pass < passes; ++pass)
        SmoothingPass(WaveTable);
}

void SmoothingPass(std::int16_t* WaveTable) {
    if (!WaveTable) return;
    std::int16_t* w = WaveTable;
    // In place: the left neighbour is already smoothed in this pass.
    for (int i = 1; i < kWaveSamples - 1; ++i) {
        std::int32_t sum = static_cast<std::int32_t>(w[i - 1]) + w[i] + w[i + 1];
        // The division truncates toward zero. Of the samples 0, 300, 0, 0 the second becomes 100
        // and the third 33, so a spike trails off to the right.
        w[i] = static_cast<std::int16_t>(sum / 3);
    }
}

// Each accepted call takes one step along the channel's wave, so the order of calls decides which
// colour lands in which entry. A rejected call leaves the counter alone.
void SampleChannel(PaletteState* state, int ch, int e) {
    std::int16_t* WaveTable = WaveTableOf(state);
    if (!state || !WaveTable || ch < 0 || ch > 2 || e < 0 || e >= kPaletteEntries) return;
    int k = WaveIndex(state->counter[ch], state->multiplier[ch], state->phase[ch]);
    // Folding the wave at zero gives two bright bands per period; a peak of 16383 shifts down to
    // 255, the top of a byte.
    std::int32_t b = std::abs(static_cast<std::int32_t>(WaveTable[k])) >> 6;
    if (state->fadeMode) {
        int k2 = WaveIndex(state->counter[ch], state->fadeMultiplier, 0);
        std::int32_t product = b * std::abs(static_cast<std::int32_t>(SineTable[k2]));
        b = static_cast<std::int32_t>(static_cast<float>(product) * F2);
    }
    state->current[ch][e] = static_cast<BYTE>(b);
    state->counter[ch] = state->counter[ch] + 1;
}

void ApplyRamp(PaletteState* state) {
    if (!state) return;
    float r = static_cast<float>(NextRandom());
    float m = r * F1 * state->rampSpread + state->rampBase;
    double g = 1.0;
    for (int i = 0; i < kPaletteEntries; ++i) {
        if (g > static_cast<double>(kRampThreshold)) {
            for (int ch = 0; ch < 3; ++ch)
                state->current[ch][i] = static_cast<BYTE>(state->current[ch][i] * g);
        } else {
            // This entry keeps its full colour and begins the next band. With m at 0.8, g first
            // drops under 0.001 at entry 31, and entry 32 is scaled by 0.8 again.
            g = 1.0;
        }
        g = g * static_cast<double>(m);
    }
}

void GeneratePalette(PaletteState* state) {
    std::int16_t* WaveTable = WaveTableOf(state);
    if (!state || !WaveTable) return;
    state->nextPaletteTime = GetTickCount() + state->durationMs;
    // Three of the five outcomes take the sine. Spikes come after the fill, which would overwrite
    // them, and the noise wave gets none.
    switch (NextRandom() % 5) {
    case 0:
        FillTriangleWave(WaveTable);
        AddSpikes(state);
        break;
    case 1: FillNoiseWave(WaveTable); break;
    default:
        FillSineWave(WaveTable);
        AddSpikes(state);
        break;
    }
    // The bound comes from the calling order and is positive; should it not
    // be, the multipliers still stay defined.
    int bound = state->multiplierBound > 0 ? state->multiplierBound : 1;
    for (int ch = 0; ch < 3; ++ch) {
        state->multiplier[ch] = NextRandom() % bound + 2;
        state->phase[ch] = NextRandom() % kPaletteEntries;
        // Sampling below leaves each counter at 235, from where ScrollChannel goes on fetching new
        // samples.
        state->counter[ch] = 0;
    }
    state->fadeMultiplier = static_cast<INT16>(NextRandom() % 15 + 5);
    for (int e = 0; e < kPaletteEntries; ++e)
        for (int ch = 0; ch < 3; ++ch)
            SampleChannel(state, ch, e);
    if (state->rampMode) {
        ApplyRamp(state);
        // A ramped palette is rotated, because the samples ScrollChannel fetches would arrive
        // without the ramp.
        state->rotate = 1;
    } else {
        state->rotate = 0;
    }
}
