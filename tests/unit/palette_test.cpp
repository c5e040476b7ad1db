// The palette engine: wave builders, sampling, generation and its order of
// random draws, the mode choice, and the animation step on the virtual clock.
#include "palette/palette_state.h"
#include "palette/waves.h"
#include "platform/backend/headless/headless.h"
#include "platform/gdi/palettes.h"
#include "platform/memory/memory.h"
#include "platform/platform.h"
#include "random/next_random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// The program's generator as its definition gives it, to predict draws.
struct Lcg {
    // The whole state of the generator, so equal seeds mean equal draws from there on.
    std::uint32_t seed;
    // The product wraps modulo 2^32 and the draw is bits 16 to 30, so 0 to 32767. Seed 1 becomes
    // 2745024, which gives 41.
    int Next() {
        seed = seed * 214013u + 2531011u;
        return static_cast<int>((seed >> 16) & 0x7FFF);
    }
};

// Draws made since the seed was `from`.
int DrawsSince(std::uint32_t from) {
    // Steps a copy forward until it meets the program's current seed, and the steps taken are the
    // draws made. The generator passes through all 2^32 states before repeating, so the count is
    // unambiguous. It is 0 when nothing was drawn and -1 when the seed is not met within 100000
    // tries.
    Lcg g{from};
    for (int n = 0; n < 100000; ++n) {
        if (g.seed == RandomSeed()) return n;
        g.Next();
    }
    return -1;
}

// The first seed from `start` whose next draws satisfy the test.
template <class Pred> std::uint32_t FindSeed(Pred pred, std::uint32_t start = 1) {
    for (std::uint32_t s = start; s < start + 1000000; ++s) {
        // Each candidate gets a new generator, which the test may draw from several times. In a
        // chain of && a later draw happens only if the earlier ones matched, so the conditions
        // must stand in the program's order of draws.
        Lcg g{s};
        if (pred(g)) return s;
    }
    ADD_FAILURE() << "no seed found";
    return start;
}

// The engine record holds the wave table and palette handle, and the state points to its own
// tables and timing. Tests reach into both, and state_ is what TearDown destroys.
class PaletteTest : public ::testing::Test {
  protected:
    void SetUp() override {
        headless_ = &platform::UseHeadless(640, 480, 1000);
        hdc_ = GetDC(0);
        ASSERT_NE(hdc_, 0);
        // A fixed seed makes each test repeatable on its own, whatever ran before it.
        SeedRandom(12345);
        blocksBefore_ = platform::LiveGlobalBlocks();
    }
    // The injected failure is switched off first. The state goes before the context, since its
    // palette is still selected there. A test that destroys the state itself must set state_ to
    // null.
    void TearDown() override {
        platform::FailGlobalAllocAfter(-1);
        if (state_) DestroyPaletteState(state_);
        ReleaseDC(0, hdc_);
    }
    // Stores the result for TearDown, so a second call would lose track of the first record. The
    // answer can be null, which callers check.
    PaletteState* Make() {
        state_ = CreatePaletteState(&engine_, hdc_);
        return state_;
    }
    // A state ready to animate: scene parameters handed over and generated.
    PaletteState* MakeGenerated(INT16 effect = 2, WORD shifted = 1) {
        // Effect 2 chooses neither ramp nor fade, so by default the tables hold plain wave samples
        // and the palette scrolls.
        PaletteState* s = Make();
        StartScenePalette(s, 15000, shifted, effect, 1);
        return s;
    }
    void SetWaveRamp() { // engine_.WaveTable[k] = 64 k: sample k gives the byte k & 255
        // The modulo keeps the samples in range: the largest is 255 x 64 = 16320, below the limit
        // of 16383.
        for (int k = 0; k < kWaveSamples; ++k)
            engine_.WaveTable[k] = static_cast<std::int16_t>((k % 256) * 64);
    }

    platform::HeadlessBackend* headless_ = nullptr;
    HDC hdc_ = 0;
    PaletteEngineRecord engine_; // fresh tables for every test
    PaletteState* state_ = nullptr;
    int blocksBefore_ = 0;
};

// ---- wave tables ----

TEST(PaletteWaves, SineTableIsOneRoundedPeriod) {
    // Entry k holds the sine of k + 1 steps, so the table starts at 50 rather than 0, peaks at
    // index 511 and crosses zero at 1023 and 2047.
    EXPECT_EQ(SineTable[0], 50);
    EXPECT_EQ(SineTable[511], 16382);
    EXPECT_EQ(SineTable[1023], 0);
    EXPECT_EQ(SineTable[1535], -16382);
    EXPECT_EQ(SineTable[2047], 0);
    for (int k = 0; k < kWaveSamples; ++k)
        ASSERT_EQ(SineTable[k], std::lround(16382.0 * std::sin(2.0 * M_PI * (k + 1) / 2048.0)))
            << k;
}

TEST_F(PaletteTest, TriangleWaveClampsAtTheStepAfter) {
    ASSERT_NE(Make(), nullptr);
    // The wave moves by 31 a sample. 31 x 529 = 16399 is cut to 16383, and the fall starts from
    // the cut value: 16352 next. 1057 steps later, at 1586, it reaches -16384, is cut to -16383
    // and turns again. The last sample is -16383 + 461 x 31 = -2092.
    FillTriangleWave(engine_.WaveTable);
    const struct {
        int index;
        int value;
    } expected[] = {{0, 0},       {1, 31},        {528, 16368},   {529, 16383},
                    {530, 16352}, {1586, -16383}, {1587, -16352}, {2047, -2092}};
    for (auto e : expected)
        EXPECT_EQ(engine_.WaveTable[e.index], e.value) << e.index;
}

TEST_F(PaletteTest, NoiseWaveDrawsLevelsAndClosesItsEnds) {
    ASSERT_NE(Make(), nullptr);
    std::uint32_t seed = RandomSeed();
    FillNoiseWave(engine_.WaveTable);
    EXPECT_EQ(DrawsSince(seed), 70); // 35 levels, a sign and a size each
    // The last level, held from 2040, survives at the ends: they are never smoothed.
    Lcg g{seed};
    int level = 0;
    for (int n = 0; n < 35; ++n) {
        // The two draws must stay in this order: the first gives the sign by its lowest bit, the
        // second the size, 0 to 16382.
        int a = g.Next(), b = g.Next();
        level = (a & 1) ? -(b % 16383) : b % 16383;
    }
    EXPECT_EQ(engine_.WaveTable[2047], level);
    // The first sample takes the last level too, so a reader that wraps from 2047 to 0 meets no
    // jump.
    EXPECT_EQ(engine_.WaveTable[0], level);
    // The limit matters to the sampler, which shifts the size right by 6: 16383 gives 255, the
    // most a byte holds.
    for (int k = 0; k < kWaveSamples; ++k)
        ASSERT_LE(std::abs(engine_.WaveTable[k]), 16383);
}

TEST_F(PaletteTest, SmoothingWorksInPlaceAndTruncatesTowardZero) {
    ASSERT_NE(Make(), nullptr);
    std::memset(engine_.WaveTable, 0, kWaveSamples * sizeof(std::int16_t));
    engine_.WaveTable[0] = 999;
    engine_.WaveTable[1] = 300;
    // Two small negatives tell truncation from rounding down: -2 / 3 must give 0 and -4 / 3 must
    // give -1, where rounding down would give -1 and -2.
    engine_.WaveTable[100] = -2;
    engine_.WaveTable[101] = -2;
    engine_.WaveTable[2047] = -777;
    // The pass runs upward and writes as it goes, so each sample averages a left neighbour already
    // smoothed with a right one still old. The 433 made at index 1 dies away as 144, 48, 16, 5, 1,
    // 0, well before index 99. The two end samples are read but not written.
    SmoothingPass(engine_.WaveTable);
    EXPECT_EQ(engine_.WaveTable[0], 999);
    EXPECT_EQ(engine_.WaveTable[1], (999 + 300) / 3);   // 433
    EXPECT_EQ(engine_.WaveTable[2], (433 + 0 + 0) / 3); // the smoothed left neighbour: 144
    EXPECT_EQ(engine_.WaveTable[99], 0);                // (0 + 0 - 2) / 3 toward zero
    EXPECT_EQ(engine_.WaveTable[100], -1);              // (0 - 2 - 2) / 3
    EXPECT_EQ(engine_.WaveTable[101], -1);              // (-1 - 2 + 0) / 3
    EXPECT_EQ(engine_.WaveTable[2046], -259);           // (0 + 0 - 777) / 3
    EXPECT_EQ(engine_.WaveTable[2047], -777);
}

TEST_F(PaletteTest, SpikesDrawTheirCountAndPassesFirst) {
    PaletteState* s = Make();
    ASSERT_NE(s, nullptr);
    FillSineWave(engine_.WaveTable);
    // Without spikes the call must neither draw nor touch the table; one stray draw would shift
    // everything generated after it.
    s->spikes = 0;
    std::uint32_t seed = RandomSeed();
    AddSpikes(s);
    EXPECT_EQ(DrawsSince(seed), 0);
    EXPECT_EQ(std::memcmp(engine_.WaveTable, SineTable, sizeof SineTable), 0);

    s->spikes = 1;
    seed = RandomSeed();
    AddSpikes(s);
    Lcg g{seed};
    // The first draw fixes the number of spikes, 32 to 116, and the second the passes. Two more
    // follow for each spike, so 32 spikes cost 66 draws in all.
    int n = g.Next() % 85 + 32;
    EXPECT_EQ(DrawsSince(seed), 2 + 2 * n);
    EXPECT_NE(std::memcmp(engine_.WaveTable, SineTable, sizeof SineTable), 0);
    EXPECT_EQ(engine_.WaveTable[0], SineTable[0]);
    EXPECT_EQ(engine_.WaveTable[2047], SineTable[2047]);
    for (int k = 0; k < kWaveSamples; ++k)
        ASSERT_LE(std::abs(engine_.WaveTable[k]), 16383);
}

// ---- sampling, fade and ramp ----

TEST_F(PaletteTest, SampleChannelWalksTheWave) {
    PaletteState* s = Make();
    ASSERT_NE(s, nullptr);
    std::memset(engine_.WaveTable, 0, kWaveSamples * sizeof(std::int16_t));
    s->fadeMode = 0;
    const struct {
        std::int16_t sample;
        BYTE byte;
    } cases[] = {{16383, 255}, {-16383, 255}, {63, 0}, {-63, 0}, {64, 1}, {-128, 2}, {8191, 127}};
    s->multiplier[kGreenChannel] = 5;
    s->phase[kGreenChannel] = 7;
    for (auto c : cases) {
        // Each sample moves the counter on by one, so it is set back for every case to read index
        // 911 again.
        s->counter[kGreenChannel] = 1000; // (1000 * 5 + 7) mod 2048 = 911
        // The rest of the wave is zero, so reading a wrong index would show up as 0 in the cases
        // that expect a brighter byte.
        engine_.WaveTable[911] = c.sample;
        SampleChannel(s, kGreenChannel, 17);
        EXPECT_EQ(s->current[kGreenChannel][17], c.byte) << c.sample;
        EXPECT_EQ(s->counter[kGreenChannel], 1001);
    }
    // Only the named channel may be written; the red table still holds its initial 0.
    EXPECT_EQ(s->current[kRedChannel][17], 0);
}

TEST_F(PaletteTest, FadeDimsToAtMostHalfAndDarkensEntryZero) {
    PaletteState* s = Make();
    ASSERT_NE(s, nullptr);
    // With the wave flat at its maximum, a sample without the fade would be 255, so what is read
    // below is the fade's own curve.
    for (int k = 0; k < kWaveSamples; ++k)
        engine_.WaveTable[k] = 16383;
    s->fadeMode = 1;
    // The fade reads the sine at counter x 5. Counter 102 reaches index 510, next to the peak,
    // where the value still rounds to 16382.
    s->fadeMultiplier = 5;
    s->multiplier[kRedChannel] = 3;
    s->phase[kRedChannel] = 0;
    s->counter[kRedChannel] = 0;
    int brightest = 0;
    for (int e = 0; e < kPaletteEntries; ++e) {
        SampleChannel(s, kRedChannel, e);
        brightest = std::max<int>(brightest, s->current[kRedChannel][e]);
    }
    EXPECT_EQ(s->current[kRedChannel][0], 0); // 255 x 50 / 32766 < 1
    EXPECT_EQ(brightest, 127);                // at the sine's peak, 255 x 16382 / 32766
    // Counter 1: the fade reads SineTable[5] = 301: 255 x 301 / 32766 = 2.34.
    EXPECT_EQ(s->current[kRedChannel][1], 2);
}

TEST_F(PaletteTest, RampRestartsWhenThePowerFallsBelowTheThreshold) {
    PaletteState* s = Make();
    ASSERT_NE(s, nullptr);
    // A full table makes each entry show the ramp's factor at that place.
    std::memset(s->current, 255, sizeof s->current);
    SetRampFactors(s, 0.6f, 0.0f); // m = 0.6 whatever the draw
    std::uint32_t seed = RandomSeed();
    ApplyRamp(s);
    // The draw is made even though a spread of 0 gives it no effect, so the sequence of draws does
    // not depend on the spread.
    EXPECT_EQ(DrawsSince(seed), 1);
    for (int i = 0; i < kPaletteEntries; ++i) {
        // The power is 0.6^13 = 0.0013 at entry 13 and would be 0.0008 at entry 14, which starts
        // again at full strength. Entry 15 is therefore like entry 1.
        int inCycle = i % 14;
        for (int ch = 0; ch < 3; ++ch) {
            if (inCycle == 0)
                ASSERT_EQ(s->current[ch][i], 255) << i;
            else
                ASSERT_LT(s->current[ch][i], 255) << i;
        }
    }
    EXPECT_EQ(s->current[kRedChannel][1], 153); // 255 x 0.6
    EXPECT_EQ(s->current[kRedChannel][2], 91);  // 255 x 0.36
    EXPECT_EQ(s->current[kBlueChannel][15], 153);
    EXPECT_EQ(s->current[kGreenChannel][13], 0); // 255 x 0.6^13 = 0.33
}

TEST_F(PaletteTest, RampCycleLengthFollowsTheFactor) {
    PaletteState* s = Make();
    ASSERT_NE(s, nullptr);
    const struct {
        float m;
        int cycle;
    } cases[] = {{0.5f, 10}, {0.8f, 31}, {0.9f, 66}};
    // Each cycle ends where the power first drops under about 0.001: 0.5^10 = 0.00098, 0.8^31 =
    // 0.00099, 0.9^66 = 0.00096. A factor nearer 1 gives a longer cycle.
    for (auto c : cases) {
        std::memset(s->current, 200, sizeof s->current);
        SetRampFactors(s, c.m, 0.0f);
        ApplyRamp(s);
        std::vector<int> full;
        // Only a power of 1 leaves 200 as it was, so the untouched entries mark the cycle starts
        // and the distance between the first two is the length.
        for (int i = 0; i < kPaletteEntries; ++i)
            if (s->current[kRedChannel][i] == 200) full.push_back(i);
        ASSERT_GE(full.size(), 2u) << c.m;
        EXPECT_EQ(full[1] - full[0], c.cycle) << c.m;
    }
}

// ---- generation ----

TEST_F(PaletteTest, GenerationDrawsInOrderAndFillsEveryEntry) {
    PaletteState* s = Make();
    ASSERT_NE(s, nullptr);
    const struct {
        int wave; // NextRandom mod 5
        const std::int16_t* expected;
    } waves[] = {{0, nullptr}, {3, SineTable}};
    for (auto w : waves) {
        // The first draw picks the wave. Cases 0 and 3 are the triangle and the sine, which draw
        // nothing themselves, so the later draws can be predicted.
        std::uint32_t seed = FindSeed([&](Lcg& g) { return g.Next() % 5 == w.wave; });
        SeedRandom(seed);
        s->spikes = 0;
        s->rampMode = 0;
        s->fadeMode = 0;
        // The bound is 0 on a new record, and the multiplier is a draw taken modulo it, so it has
        // to be set before generating.
        SetChannelBound(s, 6);
        s->durationMs = 20000;
        headless_->setTick(5000);
        GeneratePalette(s);
        EXPECT_EQ(s->nextPaletteTime, 25000u);
        Lcg g{seed};
        g.Next();
        // Each channel draws its multiplier and then its phase before the next channel begins.
        // With the wave before and the fade multiplier after, that makes 1 + 6 + 1 = 8 draws.
        for (int ch = 0; ch < 3; ++ch) {
            EXPECT_EQ(s->multiplier[ch], g.Next() % 6 + 2);
            EXPECT_EQ(s->phase[ch], g.Next() % 235);
            // The counter has passed one sample for each of the 235 entries, so scrolling later
            // carries on where the table ends.
            EXPECT_EQ(s->counter[ch], 235);
        }
        EXPECT_EQ(s->fadeMultiplier, g.Next() % 15 + 5);
        EXPECT_EQ(DrawsSince(seed), 8);
        EXPECT_EQ(s->rotate, 0);
        if (w.expected)
            EXPECT_EQ(std::memcmp(engine_.WaveTable, w.expected, sizeof SineTable), 0);
        else
            EXPECT_EQ(engine_.WaveTable[529], 16383); // the triangle
        // Entry e of channel ch is the wave at (e x multiplier + phase) mod 2048.
        for (int ch = 0; ch < 3; ++ch)
            for (int e : {0, 1, 100, 234}) {
                int k = (e * s->multiplier[ch] + s->phase[ch]) % 2048;
                EXPECT_EQ(s->current[ch][e], std::abs(engine_.WaveTable[k]) >> 6);
            }
    }
}

TEST_F(PaletteTest, GenerationKeepsBoundsAndRotatesOnlyAfterTheRamp) {
    PaletteState* s = Make();
    ASSERT_NE(s, nullptr);
    for (int round = 0; round < 40; ++round) {
        // Forty rounds take effects 0 to 4 eight times each. The draws are not predicted here, so
        // the checks are on ranges and on how the modes relate.
        ChoosePaletteMode(s, static_cast<INT16>(round % 5), 1);
        SetChannelBound(s, 6);
        GeneratePalette(s);
        for (int ch = 0; ch < 3; ++ch) {
            EXPECT_GE(s->multiplier[ch], 2);
            EXPECT_LE(s->multiplier[ch], 7);
            EXPECT_GE(s->phase[ch], 0);
            EXPECT_LE(s->phase[ch], 234);
            EXPECT_EQ(s->counter[ch], 235);
        }
        EXPECT_GE(s->fadeMultiplier, 5);
        EXPECT_LE(s->fadeMultiplier, 19);
        // Rotation goes with the ramp: such a table is turned round as it is, while the others
        // scroll in new samples.
        EXPECT_EQ(s->rotate, s->rampMode);
        if (s->fadeMode) {
            for (int ch = 0; ch < 3; ++ch) {
                // The fade starts at the sine's first value, 50, so entry 0 comes to 255 x 50 /
                // 32766, which is 0.
                EXPECT_EQ(s->current[ch][0], 0);
                for (int e = 0; e < kPaletteEntries; ++e)
                    ASSERT_LE(s->current[ch][e], 127);
            }
        }
        for (int k = 0; k < kWaveSamples; ++k)
            ASSERT_LE(std::abs(engine_.WaveTable[k]), 16383);
    }
}

TEST_F(PaletteTest, GenerationLeavesTheCrossFadeAlone) {
    PaletteState* s = Make();
    ASSERT_NE(s, nullptr);
    // These values differ from what generation would leave by itself, so any write to the fade's
    // fields would show. The animation step relies on this, as it keeps the shown colours in
    // `previous` while a new palette is made.
    s->crossFading = 1;
    s->fadePos = 40;
    s->fadeStep = 9;
    s->speed[0] = -2;
    std::memset(s->previous, 7, sizeof s->previous);
    std::memset(s->target, 9, sizeof s->target);
    SetChannelBound(s, 6);
    GeneratePalette(s);
    EXPECT_EQ(s->crossFading, 1);
    EXPECT_EQ(s->fadePos, 40);
    EXPECT_EQ(s->fadeStep, 9);
    EXPECT_EQ(s->speed[0], -2);
    EXPECT_EQ(s->previous[2][234], 7);
    EXPECT_EQ(s->target[1][100], 9);
}

// ---- mode choice ----

TEST_F(PaletteTest, ModeChoiceByEffect) {
    PaletteState* s = Make();
    ASSERT_NE(s, nullptr);
    // Seeds that steer Random: the first draw is the spikes, the next ones
    // decide ramp and fade.
    std::uint32_t rampSeed =
        FindSeed([](Lcg& g) { return g.Next() % 2 == 1 && g.Next() % 6 == 1; });
    std::uint32_t fadeSeed = FindSeed(
        [](Lcg& g) { return g.Next() % 2 == 0 && g.Next() % 6 != 1 && g.Next() % 6 == 1; });
    std::uint32_t neitherSeed = FindSeed(
        [](Lcg& g) { return g.Next() % 2 == 1 && g.Next() % 6 != 1 && g.Next() % 6 != 1; });
    std::uint32_t spikesSeed = FindSeed([](Lcg& g) { return g.Next() % 2 == 1; });
    std::uint32_t noSpikesSeed = FindSeed([](Lcg& g) { return g.Next() % 2 == 0; });
    const struct {
        INT16 effect;
        std::uint32_t seed;
        WORD ramp, fade, spikes;
        int draws;
        INT16 remembered;
    } cases[] = {
        {0, spikesSeed, 1, 0, 1, 1, 0},   {0, noSpikesSeed, 1, 0, 0, 1, 0},
        {1, spikesSeed, 0, 1, 1, 1, 1},   {2, spikesSeed, 0, 0, 0, 1, 2},
        {3, noSpikesSeed, 0, 0, 1, 1, 3}, {4, rampSeed, 1, 0, 1, 2, 4},
        {4, fadeSeed, 0, 1, 0, 3, 4},     {4, neitherSeed, 0, 0, 1, 3, 4},
        {7, rampSeed, 1, 0, 1, 2, 7},     {7, fadeSeed, 0, 1, 0, 3, 7},
        {-1, neitherSeed, 0, 0, 1, 3, 7},
    };
    // The cases must run in this order: the last one passes -1, which keeps the effect remembered
    // from the case before, 7.
    for (const auto& c : cases) {
        SeedRandom(c.seed);
        ChoosePaletteMode(s, c.effect, 0);
        EXPECT_EQ(s->rampMode, c.ramp) << c.effect;
        EXPECT_EQ(s->fadeMode, c.fade) << c.effect;
        EXPECT_EQ(s->spikes, c.spikes) << c.effect;
        EXPECT_EQ(DrawsSince(c.seed), c.draws) << c.effect;
        EXPECT_EQ(engine_.currentEffect, c.remembered);
        // Without shifting, each channel moves one entry a step and no draw is spent on speeds.
        for (int ch = 0; ch < 3; ++ch)
            EXPECT_EQ(s->speed[ch], 1);
    }
}

TEST_F(PaletteTest, KeepingTheEffectBeforeAnyWasGivenActsAsRandom) {
    PaletteState* s = Make();
    ASSERT_NE(s, nullptr);
    std::uint32_t seed = FindSeed([](Lcg& g) { return g.Next() % 2 == 0 && g.Next() % 6 == 1; });
    SeedRandom(seed);
    // Nothing has been remembered in this new engine record, so -1 settles on effect 4 and draws
    // for ramp and fade as that effect does.
    ChoosePaletteMode(s, -1, 0);
    EXPECT_EQ(engine_.currentEffect, 4);
    EXPECT_EQ(s->rampMode, 1);
    EXPECT_EQ(DrawsSince(seed), 2);
}

TEST_F(PaletteTest, ShiftedDrawsASignAndASizePerChannel) {
    PaletteState* s = Make();
    ASSERT_NE(s, nullptr);
    std::uint32_t seed = RandomSeed();
    ChoosePaletteMode(s, 2, 1);
    EXPECT_EQ(s->shifted, 1);
    Lcg g{seed};
    g.Next(); // spikes
    for (int ch = 0; ch < 3; ++ch) {
        // Sign before size, as in the noise wave. The size is 1 to 3, so no channel can stand
        // still, and the three pairs after the spikes draw make 7 draws.
        int a = g.Next(), b = g.Next();
        EXPECT_EQ(s->speed[ch], (a & 1) ? -(b % 3 + 1) : b % 3 + 1);
    }
    EXPECT_EQ(DrawsSince(seed), 7);
    for (int round = 0; round < 200; ++round) {
        ChoosePaletteMode(s, 2, 1);
        for (int ch = 0; ch < 3; ++ch) {
            ASSERT_NE(s->speed[ch], 0);
            ASSERT_LE(std::abs(s->speed[ch]), 3);
        }
    }
}

TEST_F(PaletteTest, SceneStartHandsOverItsParametersInOrder) {
    PaletteState* s = Make();
    ASSERT_NE(s, nullptr);
    headless_->setTick(7000);
    std::uint32_t seed = RandomSeed();
    // With effect 2 and no shifting, the mode choice costs exactly one draw, which makes the
    // multiplier bound the second one.
    StartScenePalette(s, 1000u * 1000u, 0, 2, 20);
    EXPECT_EQ(s->durationMs, 1000000u);
    EXPECT_EQ(s->shifted, 0);
    EXPECT_FLOAT_EQ(s->rampBase, 0.6f);
    EXPECT_FLOAT_EQ(s->rampSpread, 0.2f);
    Lcg g{seed};
    g.Next(); // spikes of the mode choice (Smooth: no further draws, speeds fixed)
    // The bound, 6 to 35, is drawn after the mode choice and before the generation, which needs it
    // for its multipliers.
    EXPECT_EQ(s->multiplierBound, g.Next() % 30 + 6);
    EXPECT_EQ(s->nextPaletteTime, 7000u + 1000000u);
    EXPECT_EQ(s->counter[0], 235);
}

// ---- creation and destruction ----

TEST_F(PaletteTest, CreationMakesABlackReservedPaletteSelectedAndRealized) {
    std::uint32_t seed = RandomSeed();
    headless_->setTick(4321);
    PaletteState* s = Make();
    ASSERT_NE(s, nullptr);
    // Creation draws once and no more, so making a state moves the random sequence on by a known
    // amount.
    EXPECT_EQ(DrawsSince(seed), 1); // randomEvents
    EXPECT_EQ(s->randomEvents, Lcg{seed}.Next() % 2);
    EXPECT_EQ(s->logPalette->palVersion, 0x300);
    EXPECT_EQ(s->logPalette->palNumEntries, kPaletteEntries);
    EXPECT_EQ(s->durationMs, 15000u);
    EXPECT_EQ(s->nextTickTime, 4321u);
    EXPECT_EQ(s->nextPaletteTime, 0u);
    EXPECT_EQ(s->shifted, 1);
    EXPECT_EQ(s->canAnimate, 1);
    EXPECT_FLOAT_EQ(s->rampBase, 0.5f);
    EXPECT_FLOAT_EQ(s->rampSpread, 0.4f);
    EXPECT_EQ(s->multiplierBound, 0);
    EXPECT_EQ(s->hdc, hdc_);
    // The record lives in a global block and keeps its own handle, which destruction needs to free
    // it. The unlock after this balances the lock made here.
    EXPECT_EQ(GlobalLock(s->selfHandle), s);
    GlobalUnlock(s->selfHandle);

    PALETTEENTRY entries[kPaletteEntries];
    ASSERT_EQ(GetPaletteEntries(engine_.paletteHandle, 0, kPaletteEntries, entries),
              static_cast<UINT>(kPaletteEntries));
    for (const PALETTEENTRY& e : entries) {
        EXPECT_EQ(e.peRed | e.peGreen | e.peBlue, 0);
        // Only entries flagged PC_RESERVED can be changed by AnimatePalette, so an entry without
        // the flag would stay black.
        EXPECT_EQ(e.peFlags, PC_RESERVED);
    }
    platform::DeviceContext* dc = platform::FindDeviceContext(hdc_);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(dc->palette, engine_.paletteHandle);
    // The palette that was selected before is kept so that destruction can put it back in the
    // context.
    EXPECT_EQ(engine_.previousPalette, GetStockObject(DEFAULT_PALETTE));
    // Every entry has a hardware slot of its own, none of them static.
    auto* p = platform::FindGdiObjectAs<platform::Palette>(engine_.paletteHandle,
                                                           platform::GdiObject::Kind::Palette);
    ASSERT_NE(p, nullptr);
    std::vector<bool> used(256, false);
    for (std::int16_t slot : p->slots) {
        // 10 to 245 is the range between the static colours; `used` then catches two entries
        // sharing a slot, which would have to animate together.
        ASSERT_GE(slot, 10);
        ASSERT_LT(slot, 246);
        EXPECT_FALSE(used[static_cast<std::size_t>(slot)]);
        used[static_cast<std::size_t>(slot)] = true;
    }
}

TEST_F(PaletteTest, DestructionGivesEverythingBack) {
    int palettes = platform::LiveGdiObjects(platform::GdiObject::Kind::Palette);
    PaletteState* s = Make();
    ASSERT_NE(s, nullptr);
    // Three blocks are taken: the record, its logical palette and the wave table.
    EXPECT_EQ(platform::LiveGlobalBlocks(), blocksBefore_ + 3);
    // Cleared before the destroy, so that TearDown does not destroy the same record again.
    state_ = nullptr;
    EXPECT_EQ(DestroyPaletteState(s), 1);
    EXPECT_EQ(platform::LiveGlobalBlocks(), blocksBefore_);
    EXPECT_EQ(engine_.WaveTable, nullptr);
    EXPECT_EQ(platform::LiveGdiObjects(platform::GdiObject::Kind::Palette), palettes);
    platform::DeviceContext* dc = platform::FindDeviceContext(hdc_);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(dc->palette, GetStockObject(DEFAULT_PALETTE));
}

TEST_F(PaletteTest, WaveTableIsReusedUntilDestroyedThenNewAndZero) {
    PaletteState* first = Make();
    ASSERT_NE(first, nullptr);
    // The triangle serves as a mark: if creating the second record refilled or replaced the table,
    // sample 529 would no longer be 16383.
    FillTriangleWave(engine_.WaveTable);
    std::int16_t* table = engine_.WaveTable;
    // Created directly rather than through Make(), so state_ goes on naming the first record.
    PaletteState* second = CreatePaletteState(&engine_, hdc_);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(engine_.WaveTable, table);
    EXPECT_EQ(engine_.WaveTable[529], 16383);
    DestroyPaletteState(second);
    // The table belongs to the engine record, and destroying either state frees it for both. The
    // first state has no wave to sample from here on and can only be destroyed.
    EXPECT_EQ(engine_.WaveTable, nullptr);
    state_ = nullptr;
    DestroyPaletteState(first); // the wave table is gone already; the rest still goes
    state_ = Make();
    ASSERT_NE(state_, nullptr);
    for (int k = 0; k < kWaveSamples; ++k)
        ASSERT_EQ(engine_.WaveTable[k], 0);
}

// Any one of the three blocks failing gives no record and leaves nothing
// allocated; the calls that take a record accept the null.
TEST_F(PaletteTest, FailedAllocationGivesNoHalfBuiltEngine) {
    int palettes = platform::LiveGdiObjects(platform::GdiObject::Kind::Palette);
    // Each round lets `fail` allocations through and refuses the next, so each of the three blocks
    // is the failing one once, with cleanup of those already taken.
    for (int fail = 0; fail < 3; ++fail) {
        platform::FailGlobalAllocAfter(fail);
        EXPECT_EQ(CreatePaletteState(&engine_, hdc_), nullptr) << fail;
        platform::FailGlobalAllocAfter(-1);
        EXPECT_EQ(platform::LiveGlobalBlocks(), blocksBefore_) << fail;
        EXPECT_EQ(engine_.WaveTable, nullptr);
        EXPECT_EQ(platform::LiveGdiObjects(platform::GdiObject::Kind::Palette), palettes);
    }
    std::uint32_t seed = RandomSeed();
    StartScenePalette(nullptr, 15000, 1, 4, 1);
    ChoosePaletteMode(nullptr, 4, 1);
    GeneratePalette(nullptr);
    // The clock is moved far ahead so that a step would be due; the null record alone must stop
    // it, without a draw.
    headless_->setTick(999999);
    PaletteTick(nullptr, 30);
    EXPECT_EQ(DestroyPaletteState(nullptr), 1);
    EXPECT_EQ(DrawsSince(seed), 0);

    // A second record that cannot be had leaves the first one's wave table.
    PaletteState* s = Make();
    ASSERT_NE(s, nullptr);
    std::int16_t* table = engine_.WaveTable;
    // The wave table is there already, so the second record needs only two new blocks. The first
    // succeeds, the second fails, and the count must return to the first record's three.
    platform::FailGlobalAllocAfter(1);
    EXPECT_EQ(CreatePaletteState(&engine_, hdc_), nullptr);
    EXPECT_EQ(engine_.WaveTable, table);
    EXPECT_EQ(platform::LiveGlobalBlocks(), blocksBefore_ + 3);
}

// ---- the animation tick ----

TEST_F(PaletteTest, StepIsDueOnlyStrictlyAfterItsTime) {
    PaletteState* s = MakeGenerated();
    ASSERT_NE(s, nullptr);
    s->randomEvents = 0;
    s->nextTickTime = 2000;
    int before = platform::AnimatePaletteCount();
    // At exactly the due time nothing happens; one millisecond later the step runs and plans the
    // next from the current tick, 2001 + 40 = 2041.
    headless_->setTick(2000);
    PaletteTick(s, 40);
    EXPECT_EQ(platform::AnimatePaletteCount(), before);
    EXPECT_EQ(s->nextTickTime, 2000u);
    headless_->setTick(2001);
    PaletteTick(s, 40);
    EXPECT_EQ(platform::AnimatePaletteCount(), before + 1);
    EXPECT_EQ(s->nextTickTime, 2041u);
    // Late steps schedule from when they ran, not from when they were due.
    headless_->setTick(9000);
    PaletteTick(s, 33);
    EXPECT_EQ(s->nextTickTime, 9033u);
    // Times are plain unsigned numbers: a time just below the wrap is not
    // due at a small tick count.
    s->nextTickTime = 0xFFFFFFF0u;
    headless_->setTick(5);
    PaletteTick(s, 33);
    EXPECT_EQ(s->nextTickTime, 0xFFFFFFF0u);
}

TEST_F(PaletteTest, StepWritesTheTablesIntoThePalette) {
    PaletteState* s = MakeGenerated();
    ASSERT_NE(s, nullptr);
    s->randomEvents = 0;
    headless_->setTick(s->nextTickTime + 1);
    PaletteTick(s, 40);
    PALETTEENTRY entries[kPaletteEntries];
    GetPaletteEntries(engine_.paletteHandle, 0, kPaletteEntries, entries);
    for (int i = 0; i < kPaletteEntries; ++i) {
        ASSERT_EQ(entries[i].peRed, s->current[kRedChannel][i]);
        ASSERT_EQ(entries[i].peGreen, s->current[kGreenChannel][i]);
        ASSERT_EQ(entries[i].peBlue, s->current[kBlueChannel][i]);
        // The flag must survive the write, or the next step could no longer change the entry.
        ASSERT_EQ(entries[i].peFlags, PC_RESERVED);
    }
}

TEST_F(PaletteTest, CrossFadeBlendsForTheTabledNumberOfSteps) {
    PaletteState* s = MakeGenerated();
    ASSERT_NE(s, nullptr);
    const struct {
        int step, steps, lastT;
    } cases[] = {{8, 32, 248},  {9, 29, 252},  {10, 26, 250}, {11, 24, 253},
                 {12, 22, 252}, {13, 20, 247}, {14, 19, 252}, {15, 18, 255}};
    for (auto c : cases) {
        // No tick is greater than this value, and a change needs a tick strictly after its time,
        // so none can restart the fade under test.
        s->nextPaletteTime = 0xFFFFFFFFu; // no palette change during the fade
        s->crossFading = 1;
        s->fadePos = 0;
        s->fadeStep = c.step;
        std::memset(s->previous, 255, sizeof s->previous);
        std::memset(s->target, 255, sizeof s->target);
        int steps = 0, lastT = -1;
        // A fade blends at t = 0, step, 2 x step and so on while t is at most 255, which takes 255
        // / step + 1 steps, rounded down. Step 9 gives 28 + 1 = 29, the last at t = 252. The limit
        // of 100 only stops a fade that would not end.
        while (s->crossFading && steps < 100) {
            lastT = s->fadePos;
            PaletteAnimationStep(s);
            ++steps;
            // The weights 255 - t and t add up to 255 but the sum is divided by 256, so two equal
            // colours of 255 blend to 65025 / 256 = 254.
            ASSERT_EQ(s->current[kGreenChannel][42], 254); // 255 with 255 at every t
        }
        EXPECT_EQ(steps, c.steps) << c.step;
        EXPECT_EQ(lastT, c.lastT) << c.step;
    }
}

TEST_F(PaletteTest, CrossFadeAtZeroIsThePreviousTableTruncated) {
    PaletteState* s = MakeGenerated();
    ASSERT_NE(s, nullptr);
    s->nextPaletteTime = 0xFFFFFFFFu;
    s->crossFading = 1;
    s->fadePos = 0;
    s->fadeStep = 8;
    for (int i = 0; i < kPaletteEntries; ++i) {
        s->previous[kRedChannel][i] = static_cast<BYTE>(i);
        s->target[kRedChannel][i] = static_cast<BYTE>(255 - i);
    }
    std::int32_t counter = s->counter[kRedChannel];
    PaletteAnimationStep(s);
    // At t = 0 the same division lowers each value from 1 up by one: 100 shows as 99, and 0 stays
    // 0.
    for (int i = 0; i < kPaletteEntries; ++i)
        ASSERT_EQ(s->current[kRedChannel][i], i * 255 / 256);
    PaletteAnimationStep(s); // t = 8
    // 24700 + 1240 = 25940, which shifted right by 8 is 101.
    EXPECT_EQ(s->current[kRedChannel][100], (100 * 247 + 155 * 8) >> 8);
    EXPECT_EQ(s->counter[kRedChannel], counter); // fading does not sample
}

TEST_F(PaletteTest, PaletteChangeStartsAFadeFromTheShownColours) {
    PaletteState* s = MakeGenerated(2, 1);
    ASSERT_NE(s, nullptr);
    s->randomEvents = 0;
    BYTE shown[3][kPaletteEntries];
    // Copied first, because the step overwrites the current table with the first blend.
    std::memcpy(shown, s->current, sizeof shown);
    headless_->setTick(s->nextPaletteTime + 1);
    std::uint32_t seed = RandomSeed();
    PaletteAnimationStep(s);
    EXPECT_EQ(std::memcmp(s->previous, shown, sizeof shown), 0);
    EXPECT_EQ(s->crossFading, 1);
    // The step that starts the fade also blends at t = 0 and moves on by one step, so the position
    // is already past zero when it returns.
    EXPECT_EQ(s->fadePos, s->fadeStep); // blended once at t = 0 already
    EXPECT_GE(s->fadeStep, 8);
    EXPECT_LE(s->fadeStep, 15);
    EXPECT_EQ(s->nextPaletteTime, headless_->ticks() + 15000u);
    // With shifting on, the mode choice takes at least 7 draws and the generation at least 8, so
    // more than 8 shows that both ran.
    EXPECT_GT(DrawsSince(seed), 8); // a mode choice and a generation were drawn
    // What shows after the first blend is the previous colours at t = 0.
    for (int i = 0; i < kPaletteEntries; ++i)
        ASSERT_EQ(s->current[kBlueChannel][i], shown[kBlueChannel][i] * 255 / 256);
}

TEST_F(PaletteTest, RotationMovesEveryTableTowardLowerIndices) {
    PaletteState* s = MakeGenerated();
    ASSERT_NE(s, nullptr);
    // A pending palette change or a running fade would take the place of the rotation, so both are
    // ruled out before `rotate` is set.
    s->nextPaletteTime = 0xFFFFFFFFu;
    s->crossFading = 0;
    s->rotate = 1;
    for (int ch = 0; ch < 3; ++ch)
        for (int i = 0; i < kPaletteEntries; ++i)
            s->current[ch][i] = static_cast<BYTE>(i + ch);
    BYTE start[3][kPaletteEntries];
    std::memcpy(start, s->current, sizeof start);
    PaletteAnimationStep(s);
    for (int ch = 0; ch < 3; ++ch) {
        EXPECT_EQ(s->current[ch][0], 1 + ch);
        EXPECT_EQ(s->current[ch][233], 234 + ch);
        // The colour that leaves entry 0 comes back at entry 234, so nothing is lost or sampled.
        EXPECT_EQ(s->current[ch][234], ch);
    }
    // One step has been taken already, so 234 more make a full turn of 235 and must restore the
    // tables exactly.
    for (int n = 1; n < kPaletteEntries; ++n)
        PaletteAnimationStep(s);
    EXPECT_EQ(std::memcmp(s->current, start, sizeof start), 0);
}

TEST_F(PaletteTest, ScrollingMovesAndSamplesTheLeadingEdge) {
    PaletteState* s = MakeGenerated();
    ASSERT_NE(s, nullptr);
    SetWaveRamp();
    s->fadeMode = 0;
    const struct { int speed; } cases[] = {{3}, {-2}, {1}, {-3}};
    for (auto c : cases) {
        for (int i = 0; i < kPaletteEntries; ++i)
            s->current[kRedChannel][i] = static_cast<BYTE>(i);
        s->speed[kRedChannel] = c.speed;
        s->multiplier[kRedChannel] = 1;
        s->phase[kRedChannel] = 0;
        // With multiplier 1, phase 0 and the ramp wave, a sample's byte is the counter itself, so
        // the new entries tell the order in which they were taken.
        s->counter[kRedChannel] = 10; // samples 10, 11, 12 in the order taken
        ScrollChannel(s, kRedChannel);
        int n = std::abs(c.speed);
        EXPECT_EQ(s->counter[kRedChannel], 10 + n) << c.speed;
        if (c.speed > 0) {
            for (int i = 0; i <= 234 - n; ++i)
                ASSERT_EQ(s->current[kRedChannel][i], i + n) << c.speed;
            // Speed 3 moves the table down by three and fills entries 232, 233 and 234 with 10, 11
            // and 12, so the newest sample is at the far end.
            for (int j = 0; j < n; ++j)
                EXPECT_EQ(s->current[kRedChannel][235 - n + j], 10 + j) << c.speed;
        } else {
            for (int i = n; i <= 234; ++i)
                ASSERT_EQ(s->current[kRedChannel][i], i - n) << c.speed;
            // Speed -2 moves the table up by two and fills entry 1 with 10, then entry 0 with 11.
            // The newest sample is again outermost, which keeps the wave continuous across steps.
            for (int j = 0; j < n; ++j)
                EXPECT_EQ(s->current[kRedChannel][n - 1 - j], 10 + j) << c.speed;
        }
    }
}

TEST_F(PaletteTest, RandomEventsReverseOrJump) {
    PaletteState* s = MakeGenerated();
    ASSERT_NE(s, nullptr);
    // One draw modulo 1000 decides: 0 reverses the speeds, 1 moves the counters, and 2 stands here
    // for the values that do nothing.
    std::uint32_t reverse = FindSeed([](Lcg& g) { return g.Next() % 1000 == 0; });
    std::uint32_t jump = FindSeed([](Lcg& g) { return g.Next() % 1000 == 1; });
    std::uint32_t other = FindSeed([](Lcg& g) { return g.Next() % 1000 == 2; });

    s->speed[0] = 1, s->speed[1] = -2, s->speed[2] = 3;
    SeedRandom(reverse);
    RandomPaletteEvent(s);
    EXPECT_EQ(s->speed[0], -1);
    EXPECT_EQ(s->speed[1], 2);
    EXPECT_EQ(s->speed[2], -3);
    EXPECT_EQ(DrawsSince(reverse), 1);

    // 99999 lies outside the 0 to 2047 a jump can give, so a counter left unwritten could not pass
    // for a new one.
    s->counter[0] = s->counter[1] = s->counter[2] = 99999;
    SeedRandom(jump);
    RandomPaletteEvent(s);
    Lcg g{jump};
    g.Next();
    for (int ch = 0; ch < 3; ++ch)
        EXPECT_EQ(s->counter[ch], g.Next() % 2048);
    EXPECT_EQ(DrawsSince(jump), 4);

    SeedRandom(other);
    RandomPaletteEvent(s);
    // Still the value left by the reversal above, so the third event changed nothing and cost only
    // its deciding draw.
    EXPECT_EQ(s->speed[0], -1);
    EXPECT_EQ(DrawsSince(other), 1);
}

TEST_F(PaletteTest, TickDrawsTheEventAfterTheStep) {
    PaletteState* s = MakeGenerated(2, 0);
    ASSERT_NE(s, nullptr);
    s->crossFading = 0;
    s->rotate = 1; // the step itself draws nothing
    s->randomEvents = 1;
    headless_->setTick(s->nextTickTime + 1);
    std::uint32_t seed = RandomSeed();
    PaletteTick(s, 40);
    // The rotation draws nothing, so the single draw is the event's own, and it disappears below
    // once randomEvents is off.
    EXPECT_EQ(DrawsSince(seed), 1);
    s->randomEvents = 0;
    // The tick before planned the next step 40 ms on, so 100 ms makes it due again.
    headless_->advance(100);
    seed = RandomSeed();
    PaletteTick(s, 40);
    EXPECT_EQ(DrawsSince(seed), 0);
}

TEST_F(PaletteTest, WithoutPaletteSupportTheStepFreezesAfterShowingOnce) {
    PaletteState* s = MakeGenerated(2, 0);
    ASSERT_NE(s, nullptr);
    s->randomEvents = 1;
    s->crossFading = 0;
    s->rotate = 1;
    // A context that answers no palette capability.
    HDC gone = GetDC(0);
    ReleaseDC(0, gone);
    // The released handle no longer names a context, so the capability query made during the step
    // finds no palette support.
    s->hdc = gone;
    int before = platform::AnimatePaletteCount();
    headless_->setTick(s->nextTickTime + 1);
    PaletteTick(s, 40);
    EXPECT_EQ(s->canAnimate, 0);
    // The step finds out about the missing support only while it runs, so it still sends its
    // colours once and clears canAnimate for the steps after it.
    EXPECT_EQ(platform::AnimatePaletteCount(), before + 1); // this step still shows
    BYTE frozen[3][kPaletteEntries];
    std::memcpy(frozen, s->current, sizeof frozen);
    for (int n = 0; n < 5; ++n) {
        headless_->advance(100);
        std::uint32_t seed = RandomSeed();
        // Worked out before the tick, since the frozen state must go on planning its steps from
        // the current time as usual.
        DWORD planned = headless_->ticks() + 40;
        PaletteTick(s, 40);
        EXPECT_EQ(DrawsSince(seed), 1); // the random event goes on
        EXPECT_EQ(s->nextTickTime, planned);
    }
    EXPECT_EQ(platform::AnimatePaletteCount(), before + 1);
    EXPECT_EQ(std::memcmp(frozen, s->current, sizeof frozen), 0);
    // A palette change still happens when due, unseen.
    headless_->setTick(s->nextPaletteTime + 1);
    PaletteTick(s, 40);
    EXPECT_EQ(s->crossFading, 1);
    // The fade is set up but not blended while frozen, so the position stays at 0, where a working
    // display would already stand one step further.
    EXPECT_EQ(s->fadePos, 0);
    EXPECT_EQ(platform::AnimatePaletteCount(), before + 1);
    EXPECT_EQ(s->canAnimate, 0);
}

} // namespace
