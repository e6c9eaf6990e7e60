#include "modules/SimpleDelayModule.h"

#include "modules/ModuleTestSupport.h"

#include <gtest/gtest.h>

using namespace corvane::test;

namespace
{

// Equal-power polynomial 1 + t^2 (0.03705 t^2 - 0.4967) at t = pi/2, in float:
// the gain left on the muted side at mix 0 or 100.
constexpr float mixLeak = 4.76837158e-6f;

class SimpleDelayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        delay.createParameters (processor.tree);
        delay.setHostTempo (&tempo);
        delay.prepare (44100.0, 512);
    }

    void set (const char* suffix, float value) { setParameter (processor.tree, juce::String ("Delay_1") + suffix, value); }

    /** Lets the time glide and the mix ramp arrive: one re-aim, then more
        frames than either ramp has steps (60 ms), on silence. */
    void settle()
    {
        delay.updateFromParameters();
        const auto frames = (int) (delay.getSampleRate() * 0.06) + 10;
        for (int i = 0; i < frames; ++i)
        {
            delay.advanceSample();
            delay.processSample (0.0f, 0);
            delay.processSample (0.0f, 1);
        }
    }

    /** A unit impulse on the chosen channels at frame 0, then silence. */
    StereoSignal impulseResponse (size_t length, bool left = true, bool right = true, int blockSize = 512)
    {
        StereoSignal input (length);
        input.left[0] = left ? 1.0f : 0.0f;
        input.right[0] = right ? 1.0f : 0.0f;
        return renderPerSample (delay, input, { blockSize });
    }

    TestProcessor processor;
    velm::HostTempoInfo tempo;
    velm::SimpleDelayModule delay { "Delay_1", 2 };
};

TEST_F (SimpleDelayTest, DelayTimeInSamplesForFreeAndSyncedTimes)
{
    struct Case
    {
        double sampleRate;
        bool synced;
        float time;   // ms or division index
        double bpm;
        double expectedSamples;
    };

    const Case cases[] = {
        { 44100.0, false, 1000.0f, 120.0, 44100.0 },      // no halving
        { 44100.0, false, 120.0f, 120.0, 5292.0 },        // the default time
        { 192000.0, false, 1000.0f, 120.0, 192000.0 },    // free times never halve
        { 44100.0, true, 7.0f, 120.0, 22050.0 },          // "1/4" = 500 ms
        { 44100.0, true, 6.0f, 120.0, 33075.0 },          // "1/4d" = 750 ms
        { 44100.0, true, 3.0f, 120.0, 88200.0 },          // "1 BAR" = 2000 ms
        { 44100.0, true, 17.0f, 120.0, 689.0625 },        // "1/128" = 15.625 ms
        { 44100.0, true, 0.0f, 120.0, 88200.0 },          // "8 BARS": 705600 -> 352800 -> 176400 (> 176399) -> 88200
        { 8000.0, true, 0.0f, 120.0, 16000.0 },           // 128000 -> 64000 -> 32000 (> 31999) -> 16000
        { 44100.0, true, 3.0f, 0.5, 165375.0 },           // below 1 BPM taken as 1: 240 s = 10584000 / 2^6
        { 44100.0, true, 7.0f, 90.0, 29400.0 },           // "1/4" at 90 BPM = 666.67 ms
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.sampleRate) + " Hz, synced " + juce::String ((int) c.synced) + ", " + juce::String (c.time) + ", " + juce::String (c.bpm) + " BPM");
        delay.prepare (c.sampleRate, 512);
        tempo.setTempo (c.bpm);
        set ("_Sync", c.synced ? 1.0f : 0.0f);
        set (c.synced ? "_Synced_Time" : "_Time", c.time);
        settle();

        // Float bar lengths and thirds are a few thousandths of a sample off.
        for (int ch = 0; ch < 2; ++ch)
        {
            EXPECT_NEAR (delay.getTargetDelaySamples (ch), c.expectedSamples, 2e-3);
            EXPECT_NEAR (delay.getCurrentDelaySamples (ch), c.expectedSamples, 2e-3);
        }
    }
}

TEST_F (SimpleDelayTest, WithoutTempoRecordABarLastsTwoSeconds)
{
    velm::SimpleDelayModule untimed { "Delay_2", 2 };
    untimed.createParameters (processor.tree);
    untimed.prepare (44100.0, 512);
    setParameter (processor.tree, "Delay_2_Sync", 1.0f);
    setParameter (processor.tree, "Delay_2_Synced_Time", 7.0f);
    untimed.updateFromParameters();
    EXPECT_NEAR (untimed.getTargetDelaySamples (0), 22050.0, 1e-6);
}

TEST_F (SimpleDelayTest, ImpulseEchoesOneSampleShortOfTheDelayBecauseTheReadFollowsTheAdvancedWrite)
{
    set ("_Time", 1000.0f);
    set ("_Mix", 100.0f);
    settle();

    auto out = impulseResponse (50000);
    for (int ch = 0; ch < 2; ++ch)
    {
        auto& samples = out.channel (ch);
        EXPECT_NEAR (samples[44099], 1.0f, 1e-6);

        // Apart from the echo and the dry leak at the impulse, silence.
        samples[0] = samples[44099] = 0.0f;
        EXPECT_LT (peakFrom (samples), 1e-6f);
    }
}

TEST_F (SimpleDelayTest, FullFeedbackRepeatsAt096PerEcho)
{
    set ("_Time", 10.0f); // 441 samples
    set ("_Feed", 100.0f);
    set ("_Mix", 100.0f);
    settle();
    EXPECT_FLOAT_EQ (delay.getFeedbackGain(), 0.96f);

    const auto out = impulseResponse (441 * 6);
    double expected = 1.0;
    for (int echo = 1; echo <= 5; ++echo)
    {
        SCOPED_TRACE (echo);
        const auto at = (size_t) (441 * echo - 1);
        EXPECT_NEAR (out.left[at], expected, 1e-5);
        EXPECT_NEAR (out.left[at - 1], 0.0, 1e-5);
        EXPECT_NEAR (out.left[at + 1], 0.0, 1e-5);
        expected *= 0.96;
    }
}

TEST_F (SimpleDelayTest, PingPongEchoesRightThenLeft)
{
    set ("_Time", 10.0f); // D = 441
    set ("_Feed", 50.0f); // 0.48 per crossing back
    set ("_Mix", 100.0f);
    set ("_PingPong", 1.0f);
    settle();
    ASSERT_TRUE (delay.isPingPongOn());

    const auto out = impulseResponse (2000, true, false);

    // Right line: left input of the same frame, so D - 1. Left line: the right
    // output one frame later, fed back with 0.48, and so on.
    struct Echo { int channel; size_t frame; double level; };
    const Echo echoes[] = { { 1, 440, 1.0 }, { 0, 881, 0.48 }, { 1, 1321, 0.48 * 0.48 }, { 0, 1762, 0.48 * 0.48 * 0.48 } };

    for (const auto& e : echoes)
    {
        SCOPED_TRACE ((int) e.frame);
        EXPECT_NEAR (out.channel (e.channel)[e.frame], e.level, 1e-5);
        EXPECT_NEAR (out.channel (1 - e.channel)[e.frame], 0.0, 1e-5);
    }

    // Nothing else anywhere: the sum of squares is that of the echoes plus the dry leak.
    double energy = 0.0;
    for (size_t i = 0; i < out.size(); ++i)
        energy += (double) out.left[i] * out.left[i] + (double) out.right[i] * out.right[i];
    double expectedEnergy = 0.0;
    for (const auto& e : echoes)
        expectedEnergy += e.level * e.level;
    EXPECT_NEAR (energy, expectedEnergy, 1e-4);
}

TEST_F (SimpleDelayTest, TimeGlideCoversBlockOverRampLengthOfTheRemainingDistancePerBlock)
{
    set ("_Time", 100.0f);
    settle();
    ASSERT_NEAR (delay.getCurrentDelaySamples (0), 4410.0, 1e-6);

    set ("_Time", 500.0f);
    const double target = 22050.0;
    const double fraction = 512.0 / 2646.0;
    double expected = 4410.0;

    for (int block = 0; block < 4; ++block)
    {
        SCOPED_TRACE (block);
        renderPerSample (delay, StereoSignal (512), { 512 });
        expected += (target - expected) * fraction;
        EXPECT_NEAR (delay.getCurrentDelaySamples (0), expected, 1e-6);
        EXPECT_NEAR (delay.getCurrentDelaySamples (1), expected, 1e-6);
    }
}

TEST_F (SimpleDelayTest, MixExtremesLeakTheMutedSideAt48Millionths)
{
    set ("_Time", 10.0f);
    settle();

    // Mix 0 on a fresh module: the dry signal whole, the echo at the leak.
    auto out = impulseResponse (500);
    EXPECT_EQ (out.left[0], 1.0f);
    EXPECT_NEAR (out.left[440], mixLeak, 1e-10);

    // Mix 100 (set through modulation, which takes the mix without a ramp).
    ModulationRig rig (processor.tree, delay);
    rig.route ("Delay_1_Mix", 100.0f);
    rig.source->set (1.0f);
    rig.matrix.update();
    out = impulseResponse (500);
    EXPECT_FLOAT_EQ (delay.getCurrentMix(), 1.0f);
    EXPECT_NEAR (out.left[0], mixLeak, 1e-10);
    EXPECT_NEAR (out.left[440], 1.0f, 1e-6);
}

TEST_F (SimpleDelayTest, HalfMixGivesBothSidesEqualPowerGains)
{
    set ("_Time", 10.0f);
    set ("_Mix", 50.0f);
    settle();

    const auto out = impulseResponse (500);
    // The float ramp lands a few millionths short of 50 %.
    EXPECT_NEAR (delay.getCurrentMix(), 0.5f, 1e-4);
    EXPECT_NEAR (out.left[0], 0.7077081f, 2e-5); // P(pi/4)
    EXPECT_NEAR (out.left[440], 0.7077081f, 2e-5);
}

TEST_F (SimpleDelayTest, ModulationDrivesTimeToTheTopAndMixToFull)
{
    ModulationRig rig (processor.tree, delay);
    rig.route ("Delay_1_Time", 100.0f);
    rig.route ("Delay_1_Mix", 100.0f);

    struct Case
    {
        bool synced;
        float m;
        double expectedSamples;
    };
    const Case cases[] = {
        { false, 1.0f, 44100.0 },   // 1000 ms whatever the knob says
        { false, 0.5f, 14994.0 },   // 120 + 0.25 * 880 = 340 ms
        { true, 1.0f, 689.0625 },   // "1/8" pushed to "1/128"
        { true, 0.5f, 2756.25 },    // round(9 + 4) = 13, "1/32" = 62.5 ms
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ((int) c.synced) + " " + juce::String (c.m));
        set ("_Sync", c.synced ? 1.0f : 0.0f);
        rig.source->set (c.m);
        rig.matrix.update();
        delay.updateFromParameters();
        ASSERT_TRUE (delay.getIsModulated());
        delay.advanceSample();
        EXPECT_NEAR (delay.getTargetDelaySamples (0), c.expectedSamples, 1e-6);
        EXPECT_NEAR (delay.getCurrentMix(), c.m, 1e-6); // Mix 0 + m * 100

        // The block path reads the same modulation once through the ID lookup.
        delay.updateFromParameters();
        juce::AudioBuffer<float> buffer (2, 16);
        buffer.clear();
        juce::MidiBuffer midi;
        delay.processBlock (buffer, midi, 16);
        EXPECT_NEAR (delay.getTargetDelaySamples (1), c.expectedSamples, 1e-6);
    }
}

TEST_F (SimpleDelayTest, ParameterIDsAndValueTexts)
{
    const char* suffixes[] = { "_Time", "_Synced_Time", "_Sync", "_Feed", "_Mix", "_PingPong" };
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (delay.getParameterID (i), juce::String ("Delay_1") + suffixes[i]);
    EXPECT_EQ (delay.getParameterID (6), juce::String());
    EXPECT_EQ (delay.getModulatableParameterIDs(), juce::StringArray ({ "Delay_1_Time", "Delay_1_Mix" }));
    EXPECT_EQ (processor.tree.getParameter ("Delay_1_PingPong")->getName (100), "Delay_1 Ping Pong");

    struct Case { const char* id; float value; const char* text; };
    const Case cases[] = {
        { "Delay_1_Time", 120.0f, "120 Ms" },
        { "Delay_1_Time", 1.0f, "1 Ms" },
        { "Delay_1_Synced_Time", 9.0f, "1/8" },
        { "Delay_1_Synced_Time", 0.0f, "8 BARS" },
        { "Delay_1_Synced_Time", 4.0f, "1/2d" },
        { "Delay_1_Synced_Time", 17.0f, "1/128" },
        { "Delay_1_Feed", 0.0f, "0.00 %" },
        { "Delay_1_Mix", 37.5f, "37.50 %" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (valueText (processor.tree, c.id, c.value), c.text) << c.id;

    // Defaults as a fresh tree holds them.
    EXPECT_EQ (processor.tree.getParameter ("Delay_1_Time")->getCurrentValueAsText(), "120 Ms");
    EXPECT_EQ (processor.tree.getParameter ("Delay_1_Synced_Time")->getCurrentValueAsText(), "1/8");
}

TEST_F (SimpleDelayTest, BlockPathEqualsPerSamplePath)
{
    for (const auto pingPong : { 0.0f, 1.0f })
    {
        SCOPED_TRACE (pingPong);
        set ("_Time", 7.0f);
        set ("_Feed", 70.0f);
        set ("_Mix", 60.0f);
        set ("_PingPong", pingPong);

        velm::SimpleDelayModule perSample { "Delay_1", 2 }, block { "Delay_1", 2 };
        for (auto* m : { &perSample, &block })
        {
            m->createParameters (processor.tree); // same IDs: both read the same parameters
            m->setHostTempo (&tempo);
            m->prepare (44100.0, 512);
        }

        const auto input = noise (4000, 0.5f);
        const std::vector<int> sizes { 512, 17, 1, 300 };
        const auto a = renderPerSample (perSample, input, sizes);
        const auto b = renderBlocks (block, input, sizes);
        for (size_t i = 0; i < input.size(); ++i)
        {
            ASSERT_FLOAT_EQ (a.left[i], b.left[i]) << i;
            ASSERT_FLOAT_EQ (a.right[i], b.right[i]) << i;
        }
    }
}

TEST_F (SimpleDelayTest, ResetSilencesTheLines)
{
    // In ping-pong mode the last frame's inputs and outputs feed the lines:
    // they must go with the lines, or the first frame after a reset writes
    // an old sample into them that echoes on.
    for (const auto pingPong : { 0.0f, 1.0f })
    {
        SCOPED_TRACE (pingPong);
        set ("_Time", 10.0f);
        set ("_Feed", 100.0f);
        set ("_Mix", 50.0f);
        set ("_PingPong", pingPong);
        renderPerSample (delay, noise (5000, 1.0f), { 512 });

        delay.reset();
        EXPECT_EQ (delay.getWriteIndex (0), 0);
        const auto out = renderPerSample (delay, StereoSignal (5000), { 512 });
        EXPECT_EQ (peakFrom (out.left), 0.0f);
        EXPECT_EQ (peakFrom (out.right), 0.0f);
    }
}

TEST_F (SimpleDelayTest, ResetClearsEverythingEverWritten)
{
    // A reset clears only what was written since the last one; what counts
    // as written must cover writes that went round the buffer, and a
    // buffer that a lower rate cut short under its write position.
    struct Case
    {
        double firstRate;
        size_t frames;
        double rateAtReset;
    };
    const Case cases[] = {
        { 8000.0, 40000, 8000.0 },    // 32000-sample buffer, gone round once
        { 44100.0, 100000, 8000.0 },  // written to 100000, then cut to 32000
        { 8000.0, 20000, 44100.0 },   // written to 20000, then grown
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.frames);
        auto& fresh = delay;
        fresh.prepare (c.firstRate, 512);
        fresh.reset();
        set ("_Time", 3000.0f);
        set ("_Feed", 0.0f);
        set ("_Mix", 100.0f);
        set ("_PingPong", 0.0f);
        renderPerSample (fresh, noise (c.frames, 1.0f), { 512 });

        fresh.prepare (c.rateAtReset, 512);
        fresh.reset();
        // Every position of the buffer is read once in a buffer's length.
        for (const auto time : { 3000.0f, 1000.0f, 10.0f })
        {
            set ("_Time", time);
            const auto out = renderPerSample (fresh, StereoSignal ((size_t) fresh.getBufferLength()), { 512 });
            EXPECT_EQ (peakFrom (out.left), 0.0f) << time;
            EXPECT_EQ (peakFrom (out.right), 0.0f) << time;
        }
    }
}

TEST_F (SimpleDelayTest, AnyRateAndBlockSizeGivesFiniteOutput)
{
    set ("_Time", 1000.0f);
    set ("_Feed", 100.0f);
    set ("_Mix", 50.0f);

    const std::vector<std::vector<int>> blockPatterns { { 1 }, { 64 }, { 4096 }, { 1, 333, 4096, 7, 64 } };
    const double rates[] = { 44100.0, 192000.0, 8000.0, 96000.0, 22050.0, 48000.0, 11025.0 };

    // One instance through every rate in turn: prepare must leave it ready
    // whatever came before, including a buffer that shrinks under the write index.
    for (const auto rate : rates)
    {
        for (const auto pingPong : { 0.0f, 1.0f })
        {
            set ("_PingPong", pingPong);
            for (const auto& pattern : blockPatterns)
            {
                SCOPED_TRACE (juce::String (rate) + " Hz, block " + juce::String (pattern.front()) + ", ping-pong " + juce::String (pingPong));
                delay.prepare (rate, 4096);
                EXPECT_EQ (delay.getBufferLength(), (int) (rate * 4.0));
                EXPECT_LT (delay.getWriteIndex (0), delay.getBufferLength());

                const auto input = noise (6000, 1.0f, (juce::int64) rate);
                // Echoes of a signal within -1..1 at feedback 0.96 add up to at most 1 / (1 - 0.96).
                for (const auto& out : { renderPerSample (delay, input, pattern), renderBlocks (delay, input, pattern) })
                {
                    EXPECT_LT (peakFrom (out.left), 26.0f);
                    EXPECT_LT (peakFrom (out.right), 26.0f);
                }
            }
        }
    }
}

TEST_F (SimpleDelayTest, ShrinkingBufferBringsTheWriteIndexBackInside)
{
    delay.prepare (192000.0, 512);
    renderPerSample (delay, StereoSignal (40000), { 4096 });
    ASSERT_GT (delay.getWriteIndex (0), 32000);

    delay.prepare (8000.0, 512);
    EXPECT_EQ (delay.getBufferLength(), 32000);
    EXPECT_EQ (delay.getWriteIndex (0), 0);
    EXPECT_EQ (delay.getWriteIndex (1), 0);
    EXPECT_LT (peakFrom (renderPerSample (delay, noise (1000, 1.0f), { 64 }).left), 2.0f);
}

} // namespace
