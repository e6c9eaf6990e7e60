#include "ModulationRig.h"

#include "modulation/LFOModulator.h"
#include "modulation/MacroModulator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace corvane::test
{
namespace
{

using velm::LFOModulator;

/** LFO_1 followed by a fixed source "Mod" that the tests route to its rows. */
class LFOModulatorTest : public ::testing::Test
{
protected:
    LFOModulatorTest() { rig.finish(); }

    void block() { rig.matrix.update(); }

    float step()
    {
        rig.matrix.advanceSources();
        return lfo.getValue();
    }

    std::vector<float> run (int frames)
    {
        std::vector<float> values;
        for (int i = 0; i < frames; ++i)
            values.push_back (step());
        return values;
    }

    /** The frequency the current increment stands for, at 44.1 kHz. */
    double hertz() const { return (double) lfo.getIncrement() * 44100.0; }

    ModulationRig rig;
    LFOModulator& lfo = rig.addSource<LFOModulator> ("LFO_1");
    FixedSource& modulation = rig.addSource<FixedSource> ("Mod");
};

TEST_F (LFOModulatorTest, DefaultSineStartsMidwayAndPeaksAQuarterCycleLater)
{
    lfo.prepare (44100.0, 512);
    block();
    EXPECT_FLOAT_EQ (lfo.getIncrement(), 1.0f / 44100.0f);

    const auto values = run (44100);
    EXPECT_EQ (values[0], 0.5f);

    const auto peak = std::max_element (values.begin(), values.end());
    EXPECT_NEAR (*peak, 1.0f, 1e-6f);
    EXPECT_NEAR ((double) std::distance (values.begin(), peak), 11025.0, 2.0);
    EXPECT_NEAR (values[11025], 1.0f, 1e-6f);
    // The phase accumulates in float, so later points drift a little.
    EXPECT_NEAR (values[22050], 0.5f, 1e-3f);
    EXPECT_NEAR (values[33075], 0.0f, 1e-5f);
}

struct ShapePoint
{
    double position; // table position: 0..1024 over one cycle
    float expected;
};

struct ShapeCase
{
    int wave;
    std::vector<ShapePoint> points;
};

TEST_F (LFOModulatorTest, ShapesIncludingTheInterpolatedJumps)
{
    // 32 Hz at 65536 Hz: exactly half a table entry per sample frame, so the
    // phase is exact and every other frame sits between two entries.
    rig.set ("LFO_1_High_Rate_Enable", 1.0f);
    rig.set ("LFO_1_High_Rate", 32.0f);

    const ShapeCase cases[] = {
        { LFOModulator::sineWave, { { 0, 0.5f }, { 128, 0.8535533906f }, { 256, 1.0f }, { 512, 0.5f }, { 768, 0.0f } } },
        { LFOModulator::squareWave, { { 0, 1.0f }, { 511, 1.0f }, { 511.5, 0.5f }, { 512, 0.0f }, { 1023, 0.0f }, { 1023.5, 0.5f }, { 1024, 1.0f } } },
        { LFOModulator::sawUpWave, { { 0, 0.0f }, { 256, 0.25f }, { 512, 0.5f }, { 1023, 0.9990234375f }, { 1023.5, 0.49951171875f }, { 1024, 0.0f } } },
        { LFOModulator::sawDownWave, { { 0, 1.0f }, { 256, 0.75f }, { 1023, 0.0009765625f }, { 1023.5, 0.50048828125f }, { 1024, 1.0f } } },
        { LFOModulator::triangleWave, { { 0, 0.0f }, { 256, 0.5f }, { 511.5, 0.9990234375f }, { 512, 1.0f }, { 768, 0.5f }, { 1023.5, 0.0009765625f }, { 1024, 0.0f } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (LFOModulator::waveNames()[c.wave]);
        rig.set ("LFO_1_Wave", (float) c.wave);
        lfo.prepare (65536.0, 512);
        block();
        ASSERT_EQ (lfo.getIncrement(), 1.0f / 2048.0f);

        const auto values = run (2049);
        for (const auto& point : c.points)
            EXPECT_NEAR (values[(size_t) (point.position * 2)], point.expected, 1e-6f) << "at table position " << point.position;
    }
}

struct FrequencyCase
{
    const char* label;
    float rate;
    bool highRate;
    float highRateHz;
    bool sync;
    float division;
    double bpm;
    double expectedHz;
};

TEST_F (LFOModulatorTest, FreeHighAndSyncedFrequencies)
{
    const FrequencyCase cases[] = {
        { "free rate", 5.0f, false, 60.0f, false, 3.0f, 120.0, 5.0 },
        { "high rate overrides the rate", 5.0f, true, 60.0f, false, 3.0f, 120.0, 60.0 },
        { "high rate at the top", 5.0f, true, 1000.0f, false, 3.0f, 120.0, 1000.0 },
        { "sync overrides both", 5.0f, true, 60.0f, true, 3.0f, 120.0, 0.5 },
        { "8 BARS at 120 BPM", 1.0f, false, 60.0f, true, 0.0f, 120.0, 0.0625 },
        { "1/16 at 120 BPM", 1.0f, false, 60.0f, true, 11.0f, 120.0, 8.0 },
        { "1/128 at 120 BPM", 1.0f, false, 60.0f, true, 17.0f, 120.0, 64.0 },
        { "dotted quarter at 90 BPM lasts one second", 1.0f, false, 60.0f, true, 6.0f, 90.0, 1.0 },
    };

    lfo.prepare (44100.0, 512);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        rig.set ("LFO_1_Rate", c.rate);
        rig.set ("LFO_1_High_Rate_Enable", c.highRate ? 1.0f : 0.0f);
        rig.set ("LFO_1_High_Rate", c.highRateHz);
        rig.set ("LFO_1_Sync", c.sync ? 1.0f : 0.0f);
        rig.set ("LFO_1_Synced_Rate", c.division);
        rig.tempo.setTempo (c.bpm);
        block();
        EXPECT_NEAR (hertz(), c.expectedHz, c.expectedHz * 1e-6);
    }
}

TEST (LFOModulatorTempo, WithoutATempoRecordABarLastsTwoSeconds)
{
    TestProcessor processor;
    LFOModulator lfo ("LFO_1");
    lfo.createParameters (processor.tree);
    setParameter (processor.tree, "LFO_1_Sync", 1.0f);
    setParameter (processor.tree, "LFO_1_Synced_Rate", 0.0f); // 8 BARS

    lfo.updateFromParameters();
    lfo.advanceSample();

    EXPECT_NEAR ((double) lfo.getIncrement() * 44100.0, 0.0625, 1e-7);
}

struct RateModulationCase
{
    const char* label;
    bool highRate;
    bool sync;
    float modulationValue;
    double expectedHz;
};

TEST_F (LFOModulatorTest, RateModulationMovesTowardTheTop)
{
    rig.route ("Mod", "LFO_1_Rate", 100.0f);
    rig.set ("LFO_1_Rate", 1.0f);
    rig.set ("LFO_1_High_Rate", 60.0f);
    rig.set ("LFO_1_Synced_Rate", 3.0f); // 1 BAR

    const RateModulationCase cases[] = {
        { "free, quadratic curve", false, false, 0.5f, 5.75 },   // 1 + 0.25 * 19
        { "free, no modulation value", false, false, 0.0f, 1.0 },
        { "free, full modulation", false, false, 1.0f, 20.0 },
        { "high rate", true, false, 0.5f, 295.0 },                // 60 + 0.25 * 940
        { "synced", false, true, 0.5f, 16.0 / 3.0 },              // index 10, 1/16d
        { "synced, half rounds to even", false, true, 0.25f, 4.0 / 3.0 }, // 6.5 -> 6, 1/4d
        { "synced, full modulation", true, true, 1.0f, 64.0 },    // 1/128
    };

    lfo.prepare (44100.0, 512);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        rig.set ("LFO_1_High_Rate_Enable", c.highRate ? 1.0f : 0.0f);
        rig.set ("LFO_1_Sync", c.sync ? 1.0f : 0.0f);
        block();
        modulation.set (c.modulationValue);
        step();
        EXPECT_NEAR (hertz(), c.expectedHz, c.expectedHz * 1e-6);
    }
}

TEST_F (LFOModulatorTest, WaveModulationTruncates)
{
    rig.route ("Mod", "LFO_1_Wave", 100.0f);

    const struct
    {
        float wave, modulationValue;
        int expected;
    } cases[] = {
        { 0.0f, 0.99f, LFOModulator::randomWave },       // 5.94
        { 0.0f, 1.0f, LFOModulator::smoothRandomWave },
        { 3.0f, 0.6f, LFOModulator::triangleWave },      // 4.8
        { 2.0f, 0.0f, LFOModulator::sawUpWave },
        { 6.0f, 0.5f, LFOModulator::smoothRandomWave },
    };

    for (const auto& c : cases)
    {
        rig.set ("LFO_1_Wave", c.wave);
        block();
        modulation.set (c.modulationValue);
        step();
        EXPECT_EQ (lfo.getWaveIndex(), c.expected) << "wave " << c.wave << ", modulation " << c.modulationValue;
    }
}

TEST_F (LFOModulatorTest, RandomHoldsEachValueForOneCycle)
{
    rig.set ("LFO_1_Wave", (float) LFOModulator::randomWave);
    rig.set ("LFO_1_Rate", 2.0f);
    lfo.prepare (44100.0, 512);
    block();

    const auto values = run (172000); // just under four seconds: seven cycle ends
    const auto& table = lfo.getWaveTable (LFOModulator::randomWave);

    std::vector<int> changes;
    for (size_t i = 1; i < values.size(); ++i)
        if (values[i] != values[i - 1])
            changes.push_back ((int) i);

    ASSERT_EQ (changes.size(), 7u);
    int previous = 0;
    for (size_t c = 0; c < changes.size(); ++c)
    {
        // Half a second per value, give or take the drift of the float phase;
        // the step shows on the frame after the wrap.
        EXPECT_NEAR (changes[c] - previous, 22050, 4) << "change " << c;
        EXPECT_EQ (values[(size_t) previous], (table[c] + 1.0f) * 0.5f);
        previous = changes[c];
    }
    EXPECT_EQ (lfo.getRandomStep(), 7);
}

TEST_F (LFOModulatorTest, RandomTables)
{
    const auto& smooth = lfo.getWaveTable (LFOModulator::smoothRandomWave);
    for (size_t point = 0; point < 1024; point += 16)
    {
        const auto from = smooth[point];
        const auto to = smooth[(point + 16) % 1024];
        for (size_t j = 1; j < 16; ++j)
            ASSERT_NEAR (smooth[point + j], from + (to - from) * (float) j / 16.0f, 1e-5f) << point + j;
    }

    for (auto wave : { LFOModulator::randomWave, LFOModulator::smoothRandomWave })
        for (auto entry : lfo.getWaveTable (wave))
            ASSERT_TRUE (entry >= -1.0f && entry <= 1.0f);

    LFOModulator other ("LFO_2");
    EXPECT_NE (lfo.getWaveTable (LFOModulator::randomWave), other.getWaveTable (LFOModulator::randomWave));
    EXPECT_NE (lfo.getWaveTable (LFOModulator::smoothRandomWave), other.getWaveTable (LFOModulator::smoothRandomWave));
}

TEST_F (LFOModulatorTest, OwnRateRowReadsThePreviousFrame)
{
    rig.route ("LFO_1", "LFO_1_Rate", 100.0f);
    rig.set ("LFO_1_Rate", 1.0f);
    lfo.prepare (44100.0, 512);
    block();

    step();
    EXPECT_FLOAT_EQ (lfo.getIncrement(), 1.0f / 44100.0f) << "the value before the first frame is 0";
    step();
    EXPECT_FLOAT_EQ (lfo.getIncrement(), 5.75f / 44100.0f) << "first frame's value 0.5: 1 + 0.25 * 19";

    const auto rate = rig.get ("LFO_1_Rate");
    for (int i = 0; i < 2000; ++i)
    {
        const auto previous = lfo.getValue();
        step();
        ASSERT_FLOAT_EQ (lfo.getIncrement(), (rate + previous * previous * (20.0f - rate)) / 44100.0f) << "frame " << i;
    }
}

TEST (LFOModulatorSourceOrder, LaterSourcesArriveAFrameLate)
{
    // LFO_2 modulates LFO_1's rate (a later source), LFO_1 modulates Macro_1
    // (an earlier source).
    ModulationRig rig;
    auto& first = rig.addSource<LFOModulator> ("LFO_1");
    auto& second = rig.addSource<LFOModulator> ("LFO_2");
    auto& macro = rig.addSource<velm::MacroModulator> ("Macro_1");
    rig.finish();

    rig.route ("LFO_2", "LFO_1_Rate", 100.0f);
    rig.route ("LFO_1", "Macro_1_Offset", 100.0f);
    rig.set ("LFO_1_Rate", 1.0f);
    rig.set ("LFO_2_High_Rate_Enable", 1.0f);
    rig.set ("LFO_2_High_Rate", 60.0f);
    rig.set ("Macro_1_Offset", 20.0f);
    for (auto* source : { (velm::Modulator*) &first, (velm::Modulator*) &second, (velm::Modulator*) &macro })
        source->prepare (44100.0, 512);
    rig.matrix.update();

    const auto rate = rig.get ("LFO_1_Rate");
    int framesWhereTheOrderShows = 0;
    for (int i = 0; i < 1000; ++i)
    {
        const auto secondBefore = second.getValue();
        rig.matrix.advanceSources();

        const auto expectedIncrement = (rate + secondBefore * secondBefore * (20.0f - rate)) / 44100.0f;
        ASSERT_FLOAT_EQ (first.getIncrement(), expectedIncrement) << "frame " << i;
        ASSERT_FLOAT_EQ (macro.getValue(), (20.0f + first.getValue() * 80.0f) * 0.01f) << "frame " << i;

        const auto withSameFrame = (rate + second.getValue() * second.getValue() * (20.0f - rate)) / 44100.0f;
        if (std::abs (withSameFrame - expectedIncrement) > 1e-9f)
            ++framesWhereTheOrderShows;
    }
    EXPECT_GT (framesWhereTheOrderShows, 900);
}

TEST_F (LFOModulatorTest, ParametersAndTexts)
{
    EXPECT_EQ (rig.parameter ("LFO_1_Rate").getCurrentValueAsText(), "1.000 Hz");
    EXPECT_EQ (rig.parameter ("LFO_1_High_Rate").getCurrentValueAsText(), "60 Hz");
    EXPECT_EQ (rig.parameter ("LFO_1_Wave").getCurrentValueAsText(), "SINE");
    EXPECT_EQ (rig.parameter ("LFO_1_Synced_Rate").getCurrentValueAsText(), "1 BAR");
    EXPECT_EQ (rig.parameter ("LFO_1_Rate").getName (100), "LFO_1 Rate");
    EXPECT_EQ (rig.parameter ("LFO_1_Rate").getLabel(), "Hz");

    rig.set ("LFO_1_Wave", 6.0f);
    EXPECT_EQ (rig.parameter ("LFO_1_Wave").getCurrentValueAsText(), "SMOOTH RANDOM");
    rig.set ("LFO_1_Synced_Rate", 0.0f);
    EXPECT_EQ (rig.parameter ("LFO_1_Synced_Rate").getCurrentValueAsText(), "8 BARS");
    rig.set ("LFO_1_Rate", 0.25f);
    EXPECT_EQ (rig.parameter ("LFO_1_Rate").getCurrentValueAsText(), "0.250 Hz");
    rig.set ("LFO_1_High_Rate", 999.0f);
    EXPECT_EQ (rig.parameter ("LFO_1_High_Rate").getCurrentValueAsText(), "999 Hz");

    const char* byIndex[] = { "LFO_1_Rate", "LFO_1_Synced_Rate", "LFO_1_Sync", "LFO_1_Wave", "LFO_1_High_Rate_Enable", "LFO_1_High_Rate", "" };
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ (lfo.getParameterID (i), byIndex[i]) << i;
    EXPECT_EQ (lfo.getModulatableParameterIDs(), (juce::StringArray { "LFO_1_Rate", "LFO_1_Wave" }));
}

// An LFO that nothing listens to skips its table; the first frame after a
// row starts listening must still see the value it would have had.
TEST (LFOModulatorValues, AnLFONobodyListenedToGivesItsTrueValueOnceRouted)
{
    struct Pair
    {
        explicit Pair (bool keepValues)
        {
            rig.finish();
            rig.matrix.keepSourceValuesCurrent (keepValues);
            rig.set ("LFO_2_Rate", 3.0f);
            rig.route ("LFO_1", "LFO_2_Rate", 40.0f);
            first.prepare (44100.0, 64);
            second.prepare (44100.0, 64);
        }

        ModulationRig rig;
        LFOModulator& first = rig.addSource<LFOModulator> ("LFO_1");
        LFOModulator& second = rig.addSource<LFOModulator> ("LFO_2");
    };

    Pair lazy (false), reference (true);
    int framesCompared = 0;
    bool rateMoved = false;

    for (int blockIndex = 0; blockIndex < 40; ++blockIndex)
    {
        // LFO_1 reads LFO_2 (a later source) at its previous frame's value,
        // so the switch shows in the very first frame after it.
        if (blockIndex == 20)
            for (auto* pair : { &lazy, &reference })
                pair->rig.route ("LFO_2", "LFO_1_Rate", 70.0f);

        for (auto* pair : { &lazy, &reference })
            pair->rig.matrix.update();

        for (int i = 0; i < 64; ++i)
        {
            lazy.rig.matrix.advanceSources();
            reference.rig.matrix.advanceSources();
            ASSERT_EQ (lazy.first.getValue(), reference.first.getValue()) << "block " << blockIndex << ", frame " << i;
            ASSERT_EQ (lazy.first.getIncrement(), reference.first.getIncrement()) << "block " << blockIndex << ", frame " << i;
            ++framesCompared;
            rateMoved = rateMoved || lazy.first.getIncrement() != 1.0f / 44100.0f;
        }
    }

    EXPECT_EQ (framesCompared, 40 * 64);
    EXPECT_TRUE (rateMoved);
}

// The block path lets an LFO that nobody listens to step only its phase, in
// one call per block, and steps the plug-in's four such LFOs side by side.
// Phase, random step and, once something listens again, the value must be
// exactly what stepping each frame by frame gives. High rates at a low sample
// rate wrap the phase every few frames; one LFO runs slowly, one is modulated
// by nothing but still shares the block.
TEST (LFOModulatorValues, LFOsAsleepForBlocksWakeWhereFrameByFrameSteppingLeavesThem)
{
    for (const auto wave : { (int) LFOModulator::sawUpWave, (int) LFOModulator::randomWave })
    {
        SCOPED_TRACE ("wave " + std::to_string (wave));

        struct Rig
        {
            ModulationRig rig;
            std::array<LFOModulator*, 4> lfos { &rig.addSource<LFOModulator> ("LFO_1"), &rig.addSource<LFOModulator> ("LFO_2"),
                                                &rig.addSource<LFOModulator> ("LFO_3"), &rig.addSource<LFOModulator> ("LFO_4") };

            explicit Rig (int wave)
            {
                rig.finish();
                rig.matrix.keepSourceValuesCurrent (false);
                const float highRates[] = { 997.0f, 613.0f, 1000.0f };
                for (int n = 0; n < 4; ++n)
                {
                    const auto id = "LFO_" + juce::String (n + 1);
                    rig.set (id + "_Wave", (float) (n == 0 ? wave : (wave + n) % LFOModulator::numWaves));
                    if (n < 3)
                    {
                        rig.set (id + "_High_Rate_Enable", 1.0f);
                        rig.set (id + "_High_Rate", highRates[n]);
                    }
                    else
                    {
                        rig.set (id + "_Rate", 0.37f);
                    }
                    lfos[(size_t) n]->prepare (8000.0, 128);
                }
            }

            /** The value an LFO's table gives at a whole table position. */
            static int tableIndexOf (const LFOModulator& lfo, float value)
            {
                const auto& table = lfo.getWaveTable (lfo.getWaveIndex());
                for (size_t i = 0; i < table.size(); ++i)
                    if ((table[i] + 1.0f) * 0.5f == value)
                        return (int) i;
                return -1;
            }
        };

        Rig frameByFrame (wave), blockwise (wave);
        juce::Random sizes (wave + 17);

        for (int block = 0; block < 300; ++block)
        {
            const auto n = 1 + sizes.nextInt (velm::ModulationMatrix::maximumBlockFrames);
            frameByFrame.rig.matrix.update();
            blockwise.rig.matrix.update();
            for (int i = 0; i < n; ++i)
                frameByFrame.rig.matrix.advanceSources();
            blockwise.rig.matrix.advanceSourcesForBlock (n);

            for (size_t k = 0; k < 4; ++k)
            {
                ASSERT_EQ (blockwise.lfos[k]->getPhase(), frameByFrame.lfos[k]->getPhase()) << "block " << block << ", LFO " << k + 1;
                ASSERT_EQ (blockwise.lfos[k]->getRandomStep(), frameByFrame.lfos[k]->getRandomStep()) << "block " << block << ", LFO " << k + 1;
            }

            if (block % 50 == 49)
            {
                // Listened to again: the value of the last frame appears at once.
                for (auto* r : { &frameByFrame, &blockwise })
                {
                    r->rig.matrix.keepSourceValuesCurrent (true);
                    r->rig.matrix.update();
                }

                for (size_t k = 0; k < 4; ++k)
                {
                    const auto& expected = *frameByFrame.lfos[k];
                    const auto& actual = *blockwise.lfos[k];
                    if (expected.getWaveIndex() >= LFOModulator::randomWave)
                    {
                        // Each instance draws its own random tables: compare where they read them.
                        const auto index = Rig::tableIndexOf (expected, expected.getValue());
                        ASSERT_GE (index, 0);
                        EXPECT_EQ (Rig::tableIndexOf (actual, actual.getValue()), index) << "block " << block << ", LFO " << k + 1;
                    }
                    else
                    {
                        EXPECT_EQ (actual.getValue(), expected.getValue()) << "block " << block << ", LFO " << k + 1;
                    }
                }

                for (auto* r : { &frameByFrame, &blockwise })
                    r->rig.matrix.keepSourceValuesCurrent (false);
            }
        }
    }
}

} // namespace
} // namespace corvane::test
