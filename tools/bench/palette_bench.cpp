// Cost of the palette engine per call: the tick that is not yet due (one
// clock read and a comparison), the ordinary animation steps, and the
// palette-change step that generates a new palette.
#include "palette/palette_state.h"
#include "palette/waves.h"
#include "platform/backend/headless/headless.h"
#include "random/next_random.h"

#include <benchmark/benchmark.h>

namespace {

struct Engine {
    platform::HeadlessBackend& headless;
    HDC hdc;
    PaletteEngineRecord engine;
    PaletteState* state;
    Engine(INT16 effect, WORD shifted)
        : headless(platform::UseHeadless(1920, 1080, 1000)), hdc(GetDC(0)), state(nullptr) {
        SeedRandom(4242);
        state = CreatePaletteState(&engine, hdc);
        StartScenePalette(state, 15000, shifted, effect, 10);
        state->randomEvents = 0;
    }
    ~Engine() {
        DestroyPaletteState(state);
        ReleaseDC(0, hdc);
    }
};

void BM_PaletteTickNotDue(benchmark::State& bench) {
    Engine e(2, 1);
    e.state->nextTickTime = e.headless.ticks() + 1000;
    for (auto _ : bench) {
        PaletteTick(e.state, 40);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PaletteTickNotDue);

// One step that scrolls (Shifted: speeds up to 3) or rotates (ramp).
void BM_PaletteStepScroll(benchmark::State& bench) {
    Engine e(2, 1);
    e.state->nextPaletteTime = 0xFFFFFFFFu;
    for (auto _ : bench)
        PaletteAnimationStep(e.state);
}
BENCHMARK(BM_PaletteStepScroll);

void BM_PaletteStepRotate(benchmark::State& bench) {
    Engine e(0, 1);
    e.state->nextPaletteTime = 0xFFFFFFFFu;
    for (auto _ : bench)
        PaletteAnimationStep(e.state);
}
BENCHMARK(BM_PaletteStepRotate);

void BM_PaletteStepCrossFade(benchmark::State& bench) {
    Engine e(2, 1);
    e.state->nextPaletteTime = 0xFFFFFFFFu;
    e.state->fadeStep = 0; // keeps blending
    for (auto _ : bench) {
        e.state->crossFading = 1;
        e.state->fadePos = 128;
        PaletteAnimationStep(e.state);
    }
}
BENCHMARK(BM_PaletteStepCrossFade);

// A step in which the palette duration has run out: mode choice, generation
// of a new wave and palette, and the first blend. Effect Random varies the
// waves (sine, triangle, noise with 110 smoothing passes, spikes).
void BM_PaletteChangeStep(benchmark::State& bench) {
    Engine e(4, 1);
    for (auto _ : bench) {
        e.state->nextPaletteTime = 0;
        PaletteAnimationStep(e.state);
    }
}
BENCHMARK(BM_PaletteChangeStep);

// The heaviest generation: smoothed noise.
void BM_GenerateNoiseWave(benchmark::State& bench) {
    Engine e(2, 1);
    for (auto _ : bench)
        FillNoiseWave(e.engine.WaveTable);
}
BENCHMARK(BM_GenerateNoiseWave);

} // namespace
