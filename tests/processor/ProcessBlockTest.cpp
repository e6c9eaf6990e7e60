#include "support/AllocationCounter.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <functional>

using namespace corvane::test;

namespace
{
constexpr double rate = 44100.0;
constexpr int blockSize = 512;

/** Cosine stand-in used for the equal-power law, worked out here on its own. */
double polynomial (double t) { return 1.0 + t * t * (0.03705 * t * t - 0.4967); }

class ProcessBlockTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        processor.prepareToPlay (rate, blockSize);
        makeChainAGainStage (processor, 1, 0.0f);
    }

    /** Processes `blocks` blocks of a 1 kHz sine and returns the last output. */
    juce::AudioBuffer<float> run (int blocks)
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        for (int b = 0; b < blocks; ++b)
        {
            fillSine (buffer, 1000.0, rate, frame, 0.5f);
            frame += blockSize;
            processor.processBlock (buffer, midi);
        }
        return buffer;
    }

    /** One block of a 1 kHz sine through both the processor and `reference`
        (chain 1 alone as a 0 dB gain stage); returns the ratio of their
        outputs at the reference's loudest samples. */
    double levelAgainstReference()
    {
        fillSine (levelBuffer, 1000.0, rate, frame, 0.25f);
        fillSine (referenceBuffer, 1000.0, rate, frame, 0.25f);
        frame += blockSize;
        processor.processBlock (levelBuffer, midi);
        reference.processBlock (referenceBuffer, midi);

        double ratioSum = 0.0;
        int count = 0;
        for (int i = 0; i < blockSize; ++i)
            if (std::abs (referenceBuffer.getSample (0, i)) > 0.2f)
            {
                ratioSum += levelBuffer.getSample (0, i) / referenceBuffer.getSample (0, i);
                ++count;
            }
        return ratioSum / count;
    }

    void prepareReference()
    {
        reference.prepareToPlay (rate, blockSize);
        makeChainAGainStage (reference, 1, 0.0f);
    }

    /** The input sample at absolute frame f. */
    static float input (int f) { return 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * f / rate); }

    CorvaneAudioProcessor processor, reference;
    juce::AudioBuffer<float> levelBuffer { 2, blockSize }, referenceBuffer { 2, blockSize };
    juce::MidiBuffer midi;
    int frame = 0;
};
} // namespace

TEST_F (ProcessBlockTest, DryWetFollowsTheEqualPowerLaw)
{
    constexpr double halfPi = juce::MathConstants<double>::halfPi;
    struct Case { float dryWet; double dryGain; double wetGain; };
    const Case cases[] = {
        { 0.0f, 1.0, polynomial (halfPi) },
        { 50.0f, polynomial (halfPi * 0.5), polynomial (halfPi * 0.5) },
        { 100.0f, polynomial (halfPi), 1.0 },
    };
    EXPECT_NEAR (polynomial (halfPi * 0.5), 0.7077, 5e-5);
    EXPECT_NEAR (polynomial (halfPi), 4.8e-6, 1e-7);

    for (const auto& c : cases)
    {
        set (processor, "Dry_Wet", c.dryWet);
        run (200); // let the dry/wet ramp settle
        const auto out = run (1);

        // Chain 1 is a plain gain stage (0 dB), so wet = input; the output is
        // the crossfade, then the DC blocker, redone here independently.
        const auto coefficient = 1.0 - 126.0 / rate;
        double previousIn = 0.0, previousOut = 0.0;
        double maxError = 0.0;
        for (int i = -4000; i < blockSize; ++i)
        {
            const auto x = (double) input (frame - blockSize + i);
            const auto mixed = c.dryGain * x + c.wetGain * x;
            const auto y = mixed - previousIn + coefficient * previousOut;
            previousIn = mixed;
            previousOut = y;
            if (i >= 0)
                maxError = std::max (maxError, std::abs (y - out.getSample (0, i)));
        }
        EXPECT_LT (maxError, 2e-3) << "dry/wet " << c.dryWet;
    }
}

TEST_F (ProcessBlockTest, GlobalGainStepIsApproachedOverBlocksNeverWithinOne)
{
    prepareReference();
    for (int i = 0; i < 100; ++i)
        levelAgainstReference();

    set (processor, "Global_Gain", 12.0f);
    EXPECT_NEAR (levelAgainstReference(), 1.0, 0.01); // still the ramp's value at the block start

    const auto firstStepDb = 12.0 * blockSize / 2646.0;
    EXPECT_NEAR (levelAgainstReference(), std::pow (10.0, firstStepDb / 20.0), 0.01);

    const auto secondStepDb = firstStepDb + (12.0 - firstStepDb) * blockSize / 2646.0;
    EXPECT_NEAR (levelAgainstReference(), std::pow (10.0, secondStepDb / 20.0), 0.01);

    for (int i = 0; i < 200; ++i)
        levelAgainstReference();
    EXPECT_NEAR (levelAgainstReference(), std::pow (10.0, 12.0 / 20.0), 0.01);
}

TEST_F (ProcessBlockTest, RoutingSwitchesTakeEffectOnTheNextBlock)
{
    // With chain 2 a 0 dB gain stage too, serial gives the input once,
    // parallel twice, and chain 2 bypassed once again.
    prepareReference();
    makeChainAGainStage (processor, 2, 0.0f);
    set (processor, "Chain_Bypass_1", 0.0f);
    set (processor, "Chain2_Serial_Mode", 1.0f);

    for (int i = 0; i < 300; ++i) // every ramp settles
        levelAgainstReference();
    EXPECT_NEAR (levelAgainstReference(), 1.0, 0.01) << "serial";

    set (processor, "Chain2_Serial_Mode", 0.0f);
    EXPECT_NEAR (levelAgainstReference(), 2.0, 0.02) << "parallel";

    set (processor, "Chain_Bypass_1", 1.0f);
    EXPECT_NEAR (levelAgainstReference(), 1.0, 0.01) << "chain 2 bypassed";

    set (processor, "Chain_Bypass_1", 0.0f);
    EXPECT_NEAR (levelAgainstReference(), 2.0, 0.02) << "chain 2 back";
}

TEST_F (ProcessBlockTest, ScopeReceivesEverySixteenthMonoFrameOnlyWhenEnabled)
{
    std::array<float, corvane::ScopeFeed::size> before {}, after {};

    processor.preferences.setProperty ("Scope_Enabled", false, nullptr);
    processor.copyScopeBuffer (before);
    run (4);
    processor.copyScopeBuffer (after);
    EXPECT_EQ (before, after);

    processor.preferences.setProperty ("Scope_Enabled", true, nullptr);
    const auto out = run (1);
    processor.copyScopeBuffer (after);
    // The newest point is the last sixteenth frame of this block: frame 496.
    EXPECT_FLOAT_EQ (after[0], (out.getSample (0, 496) + out.getSample (1, 496)) * 0.5f);
    EXPECT_FLOAT_EQ (after[1], (out.getSample (0, 480) + out.getSample (1, 480)) * 0.5f);
}

TEST_F (ProcessBlockTest, ResetSignalStateSilencesTheTails)
{
    set (processor, "Delay_1_Mix", 100.0f);
    set (processor, "Delay_1_Feed", 90.0f);
    run (100);

    processor.resetSignalState();
    juce::AudioBuffer<float> silence (2, blockSize);
    silence.clear();
    processor.processBlock (silence, midi);

    // What remains is the DC blocker's own decay (its state survives a reset
    // on purpose): each sample is the previous one times its coefficient.
    const auto coefficient = 1.0 - 126.0 / rate;
    for (int i = 1; i < blockSize; ++i)
        EXPECT_NEAR (silence.getSample (0, i), silence.getSample (0, i - 1) * coefficient, 1e-6) << i;
}

namespace
{
/** Both instances restored to `state` and fully reset, then `then` done to
    each, then `blocks` blocks of a sine: the same samples, bit for bit. */
void expectSoundsAlikeAfterAFullReset (CorvaneAudioProcessor& played, CorvaneAudioProcessor& fresh, const juce::MemoryBlock& state,
                                       int blocks, const std::function<void (CorvaneAudioProcessor&)>& then)
{
    auto render = [&] (CorvaneAudioProcessor& p)
    {
        p.setStateInformation (state.getData(), (int) state.getSize());
        p.resetSoundCompletely();
        then (p);
        std::vector<float> out;
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer none;
        for (int b = 0; b < blocks; ++b)
        {
            fillSine (buffer, 440.0, rate, b * blockSize, 0.5f);
            p.processBlock (buffer, none);
            for (int ch = 0; ch < 2; ++ch)
                out.insert (out.end(), buffer.getReadPointer (ch), buffer.getReadPointer (ch) + blockSize);
        }
        return out;
    };

    const auto a = render (played);
    const auto b = render (fresh);
    ASSERT_EQ (a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i)
        ASSERT_EQ (a[i], b[i]) << "sample " << i;
}
} // namespace

TEST_F (ProcessBlockTest, ResetSoundCompletelyForgetsWhatWasPlayedBefore)
{
    // One instance taken through a busy setting, then restored to another,
    // must sound like a fresh instance restored to that one: what a preset
    // load keeps on purpose (ramps part-way, LFO cycles, the DC blocker's
    // memory, ping-pong memory) has to go too.
    auto busy = [] (CorvaneAudioProcessor& p, float amount)
    {
        set (p, "Delay_1_Mix", 60.0f);
        set (p, "Delay_1_Feed", 80.0f);
        set (p, "Delay_1_Time", 37.0f + amount);
        set (p, "Delay_1_PingPong", 1.0f);
        set (p, "Pitch_Shifter_1_Mix", 30.0f + amount);
        set (p, "Gainer_1_Gain", -4.0f + amount * 0.1f);
        set (p, "Panner_1_Pan", 20.0f + amount);
        set (p, "Filter_Cut", 900.0f + amount * 10.0f);
        set (p, "Global_Gain", 2.0f);
        set (p, "Dry_Wet", 70.0f - amount);
        set (p, "LFO_1_Rate", 3.0f + amount * 0.1f);
        set (p, "Matrix_LFO_1_to_Delay_1_Time", 40.0f);
        set (p, "Matrix_LFO_1_to_Panner_1_Pan", -50.0f);
    };

    CorvaneAudioProcessor fresh;
    fresh.prepareToPlay (rate, blockSize);
    busy (fresh, 5.0f);
    juce::MemoryBlock state;
    fresh.getStateInformation (state);

    busy (processor, 20.0f);
    run (40);

    expectSoundsAlikeAfterAFullReset (processor, fresh, state, 20, [] (CorvaneAudioProcessor&) {});
}

TEST_F (ProcessBlockTest, AfterAFullResetASourceFirstHeardStartsAsInAFreshInstance)
{
    // LFO_3 goes unheard while the instance plays, so it stops working out
    // its value; after the reset a routing makes it heard. It has to start
    // from a new source's value, as in a fresh instance, not catch up to the
    // phase it was restarted to (which a fuzzer found as LFO_1's rate, and
    // so the filter, a rounding step off).
    CorvaneAudioProcessor fresh;
    fresh.prepareToPlay (rate, blockSize);
    juce::MemoryBlock state;
    fresh.getStateInformation (state);
    run (4);

    expectSoundsAlikeAfterAFullReset (processor, fresh, state, 4, [] (CorvaneAudioProcessor& p)
    {
        set (p, "Matrix_LFO_3_to_LFO_1_Rate", 5.0f);
        set (p, "Matrix_LFO_1_to_Filter_Cut", 40.0f);
    });
}

TEST_F (ProcessBlockTest, ModulationDepthsArePublishedPerTarget)
{
    set (processor, "Matrix_LFO_1_to_Delay_1_Time", 60.0f);
    set (processor, "Matrix_Macro_1_to_Delay_1_Time", -30.0f);
    run (1);

    const auto row = processor.getModulationMatrix().findRow ("Delay_1_Time");
    EXPECT_NEAR (processor.getModulationDepth (row), 0.9f, 1e-6f);
    EXPECT_EQ (processor.getModulationDepth (row + 1), 0.0f);

    processor.refreshModsBuffer();
    EXPECT_NEAR ((double) processor.modsBuffer.getProperty ("Delay_1_Time"), 0.9, 1e-6);
    EXPECT_EQ ((double) processor.modsBuffer.getProperty ("Dry_Wet"), 0.0);
}

TEST_F (ProcessBlockTest, ProcessBlockBeforePrepareLeavesTheInputAlone)
{
    CorvaneAudioProcessor unprepared;
    juce::AudioBuffer<float> buffer (2, 64);
    fillSine (buffer, 1000.0, rate, 0, 0.5f);
    juce::AudioBuffer<float> copy (buffer);
    unprepared.processBlock (buffer, midi);
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ (buffer.getSample (1, i), copy.getSample (1, i));
}

TEST_F (ProcessBlockTest, SteadyStateProcessingDoesNotAllocate)
{
    // Every chain active, modulation routed to every target, serial routing.
    for (int n = 1; n <= 3; ++n)
        set (processor, "Chain_Bypass_" + juce::String (n - 1), 0.0f);
    set (processor, "Chain2_Serial_Mode", 1.0f);
    set (processor, "Delay_2_PingPong", 1.0f);
    set (processor, "Delay_3_Sync", 1.0f);
    set (processor, "Macro_1_Offset", 40.0f);
    for (const auto& target : processor.getModulationMatrix().getTargetIDs())
    {
        set (processor, "Matrix_LFO_1_to_" + target, 50.0f);
        set (processor, "Matrix_Macro_1_to_" + target, -25.0f);
    }
    run (8);

    juce::AudioBuffer<float> buffer (2, blockSize);
    fillSine (buffer, 1000.0, rate, 0, 0.5f);
    ScopedAllocationCounter counter;
    for (int i = 0; i < 20; ++i)
        processor.processBlock (buffer, midi);
    EXPECT_EQ (counter.getCount(), 0);
}
