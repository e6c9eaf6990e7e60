// What a host is told about each parameter: switches are boolean, index
// parameters are discrete with their value names, semitones are stepped;
// ranges, mappings and texts stay what they were.

#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

using namespace corvane::test;

namespace
{
struct Kind
{
    const char* id;
    bool boolean;
    int steps;             // 0: continuous
    juce::StringArray names; // the value texts from the minimum up, where named
    float minimum;
};

const Kind kinds[] = {
    { "Chain_Bypass_1", true, 2, { "0", "1" }, 0.0f },
    { "Chain2_Serial_Mode", true, 2, { "0", "1" }, 0.0f },
    { "Chain_To_Filter_3", true, 2, { "0", "1" }, 0.0f },
    { "Delay_1_Sync", true, 2, { "0", "1" }, 0.0f },
    { "Delay_2_PingPong", true, 2, { "0", "1" }, 0.0f },
    { "LFO_4_High_Rate_Enable", true, 2, { "0", "1" }, 0.0f },
    { "Filter_Mode", false, 4, { "LPF", "HPF", "BPF", "NOTCH" }, 0.0f },
    { "LFO_2_Wave", false, 7, {}, 0.0f },
    { "Delay_3_Synced_Time", false, 18, { "8 BARS", "4 BARS", "2 BARS", "1 BAR", "1/2d", "1/2", "1/4d", "1/4", "1/8d", "1/8",
                                          "1/16d", "1/16", "1/32d", "1/32", "1/64d", "1/64", "1/128d", "1/128" }, 0.0f },
    { "LFO_1_Synced_Rate", false, 18, {}, 0.0f },
    { "Pitch_Shifter_2_Pitch", false, 49, {}, -24.0f },
    { "Delay_1_Time", false, 0, {}, 1.0f },
    { "Dry_Wet", false, 0, {}, 0.0f },
    { "Filter_Cut", false, 0, {}, 20.0f },
};
} // namespace

TEST (ParameterKindsTest, HostsSeeSwitchesChoicesAndSteps)
{
    CorvaneAudioProcessor p;
    for (const auto& k : kinds)
    {
        SCOPED_TRACE (k.id);
        auto* parameter = p.parameters.getParameter (k.id);
        ASSERT_NE (parameter, nullptr);
        EXPECT_EQ (parameter->isDiscrete(), k.steps > 0);
        EXPECT_EQ (parameter->isBoolean(), k.boolean);
        if (k.steps == 0)
            continue;

        ASSERT_EQ (parameter->getNumSteps(), k.steps);
        for (int i = 0; i < k.steps; ++i)
        {
            // Step i is the value minimum + i, reached by its text and shown as it.
            const auto normalised = (float) i / (float) (k.steps - 1);
            EXPECT_FLOAT_EQ (parameter->convertFrom0to1 (normalised), k.minimum + (float) i);
            const auto text = parameter->getText (normalised, 100);
            if (! k.names.isEmpty())
                EXPECT_EQ (text, k.names[i]);
            EXPECT_FLOAT_EQ (parameter->getValueForText (text), normalised) << text;
        }
    }
}

TEST (ParameterKindsTest, NamesAreFoundInAnyCaseAndNumbersStillWork)
{
    CorvaneAudioProcessor p;
    auto& mode = *p.parameters.getParameter ("Filter_Mode");
    EXPECT_FLOAT_EQ (mode.convertFrom0to1 (mode.getValueForText ("notch")), 3.0f);
    EXPECT_FLOAT_EQ (mode.convertFrom0to1 (mode.getValueForText (" BPF ")), 2.0f);
    EXPECT_FLOAT_EQ (mode.convertFrom0to1 (mode.getValueForText ("1")), 1.0f);
    EXPECT_FLOAT_EQ (mode.convertFrom0to1 (mode.getValueForText ("7")), 3.0f); // clamped to the range

    auto& wave = *p.parameters.getParameter ("LFO_3_Wave");
    for (int i = 0; i < 7; ++i)
        EXPECT_FLOAT_EQ (wave.convertFrom0to1 (wave.getValueForText (wave.getText ((float) i / 6.0f, 100))), (float) i);
}

TEST (ParameterKindsTest, OnlyTheSwitchesChoicesAndSemitonesAreDiscrete)
{
    // 3 bypass, 2 serial, 3 filter sends, 2 per delay and 2 per LFO switches;
    // the filter mode, 3 synced times, 4 waves and 4 synced rates; 3 pitches.
    CorvaneAudioProcessor p;
    int booleans = 0, discrete = 0;
    for (auto* parameter : p.getParameters())
    {
        booleans += parameter->isBoolean() ? 1 : 0;
        discrete += parameter->isDiscrete() ? 1 : 0;
    }
    EXPECT_EQ (booleans, 3 + 2 + 3 + 3 * 2 + 4 * 2);
    EXPECT_EQ (discrete, booleans + 1 + 3 + 4 + 4 + 3);
}
