#include "support/ProcessorHarness.h"

#include "modulation/LFOModulator.h"

#include <gtest/gtest.h>
#include <optional>
#include <limits>

using namespace corvane::test;

namespace
{
/** Everything switched on: all chains, serial routing, ping-pong, sync,
    feedback and modulation of every target. */
void switchEverythingOn (CorvaneAudioProcessor& p)
{
    for (int n = 1; n <= 3; ++n)
    {
        const auto c = juce::String (n);
        set (p, "Chain_Bypass_" + juce::String (n - 1), 0.0f);
        set (p, "Pitch_Shifter_" + c + "_Pitch", n == 2 ? -12.0f : 7.0f);
        set (p, "Pitch_Shifter_" + c + "_Feedback", 80.0f);
        set (p, "Delay_" + c + "_Feed", 90.0f);
        set (p, "Delay_" + c + "_Mix", 60.0f);
    }
    set (p, "Chain3_Serial_Mode", 1.0f);
    set (p, "Delay_1_PingPong", 1.0f);
    set (p, "Delay_2_Sync", 1.0f);
    set (p, "Delay_2_Synced_Time", 0.0f); // 8 bars: halved until it fits
    set (p, "Filter_Mode", 2.0f);
    set (p, "Filter_Res", 100.0f);
    set (p, "LFO_1_High_Rate_Enable", 1.0f);
    set (p, "LFO_2_Wave", 5.0f);
    set (p, "LFO_3_Sync", 1.0f);
    set (p, "Macro_1_Offset", 70.0f);
    for (const auto& target : p.getModulationMatrix().getTargetIDs())
    {
        set (p, "Matrix_LFO_1_to_" + target, 40.0f);
        set (p, "Matrix_LFO_2_to_" + target, -30.0f);
        set (p, "Matrix_Macro_1_to_" + target, 50.0f);
    }
}

/** A host's transport that reports a fixed tempo, or none at all. */
class FixedTempoPlayHead : public juce::AudioPlayHead
{
public:
    explicit FixedTempoPlayHead (std::optional<double> tempo) : bpm (tempo) {}

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        if (bpm.has_value())
            info.setBpm (*bpm);
        return info;
    }

private:
    std::optional<double> bpm;
};

bool allFinite (const juce::AudioBuffer<float>& buffer, int numSamples)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < numSamples; ++i)
            if (! std::isfinite (buffer.getSample (ch, i)))
                return false;
    return true;
}
} // namespace

TEST (OddHostsTest, EveryRateAndBlockSizeGivesFiniteOutput)
{
    CorvaneAudioProcessor processor;
    switchEverythingOn (processor);

    juce::MidiBuffer midi;
    juce::Random random (4242);
    for (const auto rate : { 8000.0, 22050.0, 44100.0, 48000.0, 96000.0, 192000.0, 384000.0 })
    {
        for (const auto blockSize : { 1, 17, 64, 4096, 8192 })
        {
            // The same instance is prepared again and again, as hosts do.
            processor.prepareToPlay (rate, blockSize);
            juce::AudioBuffer<float> buffer (2, blockSize);
            int frame = 0;
            for (int processed = 0; processed < (int) rate / 4; processed += blockSize)
            {
                fillSine (buffer, 440.0, rate, frame, 0.8f);
                frame += blockSize;
                processor.processBlock (buffer, midi);
                ASSERT_TRUE (allFinite (buffer, blockSize)) << rate << " Hz, block " << blockSize;
            }
        }

        // Blocks of varying size within the prepared maximum.
        processor.prepareToPlay (rate, 512);
        for (int i = 0; i < 200; ++i)
        {
            const auto size = 1 + random.nextInt (512);
            juce::AudioBuffer<float> buffer (2, size);
            fillSine (buffer, 440.0, rate, i * 512, 0.8f);
            processor.processBlock (buffer, midi);
            ASSERT_TRUE (allFinite (buffer, size)) << rate << " Hz, block " << size;
            EXPECT_LT (buffer.getMagnitude (0, size), 100.0f);
        }
    }
}

TEST (OddHostsTest, ZeroLengthBlocksAndOddTempiChangeNothingForTheWorse)
{
    CorvaneAudioProcessor processor;
    switchEverythingOn (processor);
    set (processor, "Delay_1_Sync", 1.0f);
    set (processor, "LFO_1_Sync", 1.0f);
    set (processor, "LFO_1_High_Rate_Enable", 0.0f);
    processor.prepareToPlay (48000.0, 256);

    juce::MidiBuffer midi;
    int frame = 0;
    auto run = [&] (const char* what)
    {
        for (int i = 0; i < 40; ++i)
        {
            // An empty block between real ones, as some hosts send.
            juce::AudioBuffer<float> empty (2, 0);
            processor.processBlock (empty, midi);

            juce::AudioBuffer<float> buffer (2, 256);
            fillSine (buffer, 440.0, 48000.0, frame, 0.8f);
            frame += 256;
            processor.processBlock (buffer, midi);
            ASSERT_TRUE (allFinite (buffer, 256)) << what << ", block " << i;
            ASSERT_LT (buffer.getMagnitude (0, 256), 100.0f) << what << ", block " << i;
        }
    };

    run ("no play head");

    const std::pair<const char*, std::optional<double>> tempi[] = {
        { "no tempo", std::nullopt },
        { "tempo 0", 0.0 },
        { "negative tempo", -120.0 },
        { "tempo NaN", std::numeric_limits<double>::quiet_NaN() },
        { "infinite tempo", std::numeric_limits<double>::infinity() },
        { "tempo beyond float", 1e300 },
        { "absurd tempo", 1e30 },
        { "tempo 999", 999.0 },
    };
    auto& lfo = dynamic_cast<velm::LFOModulator&> (processor.getModulationMatrix().getSource (0));
    for (const auto& [what, tempo] : tempi)
    {
        FixedTempoPlayHead playHead (tempo);
        processor.setPlayHead (&playHead);
        run (what);
        processor.setPlayHead (nullptr);

        // A synced LFO comes through any of them still cycling.
        run ("back to no play head");
        EXPECT_TRUE (lfo.getPhase() >= 0.0f && lfo.getPhase() < 1.0f) << what << ": phase " << lfo.getPhase();
    }
}

TEST (OddHostsTest, RandomizerGroupsHoldTheirParametersInOrder)
{
    CorvaneAudioProcessor processor;
    const auto& effects = processor.randomizer->getGroup (0);
    ASSERT_EQ (effects.size(), 27);
    EXPECT_EQ (effects.joinIntoString (",", 0, 9),
               "Pitch_Shifter_1_Pitch,Pitch_Shifter_1_Size,Pitch_Shifter_1_Feedback,Pitch_Shifter_1_Mix,"
               "Delay_1_Time,Delay_1_Synced_Time,Delay_1_Feed,Delay_1_Mix,Panner_1_Pan");
    EXPECT_EQ (effects[26], "Panner_3_Pan");

    const auto& lfos = processor.randomizer->getGroup (1);
    ASSERT_EQ (lfos.size(), 20);
    EXPECT_EQ (lfos.joinIntoString (",", 0, 5), "LFO_1_Rate,LFO_1_Synced_Rate,LFO_1_Wave,LFO_1_High_Rate_Enable,LFO_1_High_Rate");

    // Every matrix amount and row scale except those of the gain rows.
    const auto& matrix = processor.randomizer->getGroup (2);
    EXPECT_EQ (matrix.size(), 256 - 3 * 8);
    EXPECT_EQ (matrix[0], "Matrix_LFO_1_to_LFO_1_Rate");
    EXPECT_FALSE (matrix.contains ("Matrix_LFO_1_to_Gainer_1_Gain"));
    EXPECT_FALSE (matrix.contains ("Modulations_Global_Scale"));

    // The macro knobs themselves are never randomized.
    for (int group = 0; group < 3; ++group)
        for (auto* macro : { "Macro_1_Offset", "Macro_2_Offset", "Macro_3_Offset" })
            EXPECT_FALSE (processor.randomizer->getGroup (group).contains (macro)) << group;
}
