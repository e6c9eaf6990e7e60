#include "common/HostedParameters.h"
#include "host/support/BuiltPlugin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace corvane::hosting
{
namespace
{

TEST (RenderHostedParameterID, IsTheWrappersHashWithTheTopBitCleared)
{
    // 31-based string hashes worked out by hand; Chain_Bypass_0's hash
    // (2296541847) has the top bit set, which the wrapper clears.
    EXPECT_EQ (hostedParameterID ("Delay_1_Time"), "439510167");
    EXPECT_EQ (hostedParameterID ("Global_Gain"), "825027227");
    EXPECT_EQ (hostedParameterID ("Chain_Bypass_0"), "149058199");
}

// The range check works through text conversion alone, so a plain JUCE float
// parameter with the plug-in's kinds of ranges exercises it without a host.
// Its conversion rounds to the step, as the plug-in's does.
struct RangeCase
{
    const char* name;
    float low, high, step, skew;
    double value;
    bool accepted;
    float normalised; // expected when accepted
};

class RenderRangeCheck : public ::testing::TestWithParam<RangeCase> {};

TEST_P (RenderRangeCheck, AcceptsTheRangeAndItsEndsOnly)
{
    const auto& c = GetParam();
    const juce::AudioParameterFloat parameter (juce::ParameterID { "P", 1 }, "P",
                                               juce::NormalisableRange<float> (c.low, c.high, c.step, c.skew), c.low);

    const auto result = normalisedValueFor (parameter, "Some_ID", c.value);

    if (c.accepted)
    {
        EXPECT_TRUE (result.error.isEmpty()) << result.error;
        EXPECT_NEAR (result.value, c.normalised, 1.0e-6f);
    }
    else
    {
        EXPECT_TRUE (result.error.contains ("Some_ID")) << result.error;
        EXPECT_TRUE (result.error.contains ("out of range")) << result.error;
    }
}

INSTANTIATE_TEST_SUITE_P (
    Ranges, RenderRangeCheck,
    ::testing::Values (
        // Milliseconds in steps of 1: ((250 - 1) / 999) ^ 0.5
        RangeCase { "SkewedInside", 1.0f, 1000.0f, 1.0f, 0.5f, 250.0, true, 0.49924868f },
        RangeCase { "LowEnd", 1.0f, 1000.0f, 1.0f, 0.5f, 1.0, true, 0.0f },
        RangeCase { "HighEnd", 1.0f, 1000.0f, 1.0f, 0.5f, 1000.0, true, 1.0f },
        RangeCase { "InsideRoundedToLowEnd", 1.0f, 1000.0f, 1.0f, 0.5f, 1.4, true, 0.0f },
        RangeCase { "BelowLowEnd", 1.0f, 1000.0f, 1.0f, 0.5f, 0.0, false, 0.0f },
        RangeCase { "LessThanAStepBelow", 1.0f, 1000.0f, 1.0f, 0.5f, 0.6, false, 0.0f },
        RangeCase { "AboveHighEnd", 1.0f, 1000.0f, 1.0f, 0.5f, 5000.0, false, 0.0f },
        // An index 0..3.
        RangeCase { "IndexFirst", 0.0f, 3.0f, 1.0f, 1.0f, 0.0, true, 0.0f },
        RangeCase { "IndexLast", 0.0f, 3.0f, 1.0f, 1.0f, 3.0, true, 1.0f },
        RangeCase { "IndexRoundedToLast", 0.0f, 3.0f, 1.0f, 1.0f, 2.6, true, 1.0f },
        RangeCase { "IndexBeyondLast", 0.0f, 3.0f, 1.0f, 1.0f, 3.4, false, 0.0f },
        RangeCase { "IndexNegative", 0.0f, 3.0f, 1.0f, 1.0f, -1.0, false, 0.0f },
        // Decibels in steps of 0.01 with a steep skew: (6 / 24) ^ 1.5
        RangeCase { "NegativeSkewed", -12.0f, 12.0f, 0.01f, 1.5f, -6.0, true, 0.125f },
        RangeCase { "NegativeLowEnd", -70.0f, 0.0f, 0.01f, 1.5f, -70.0, true, 0.0f },
        RangeCase { "ZeroHighEnd", -70.0f, 0.0f, 0.01f, 1.5f, 0.0, true, 1.0f },
        RangeCase { "AboveZeroHighEnd", -70.0f, 0.0f, 0.01f, 1.5f, 0.5, false, 0.0f },
        // A switch: one step, so no second step to measure it by.
        RangeCase { "SwitchOff", 0.0f, 1.0f, 1.0f, 1.0f, 0.0, true, 0.0f },
        RangeCase { "SwitchOn", 0.0f, 1.0f, 1.0f, 1.0f, 1.0, true, 1.0f },
        RangeCase { "SwitchRoundedOn", 0.0f, 1.0f, 1.0f, 1.0f, 0.7, true, 1.0f },
        RangeCase { "SwitchBeyondOn", 0.0f, 1.0f, 1.0f, 1.0f, 1.7, false, 0.0f },
        RangeCase { "SwitchBelowOff", 0.0f, 1.0f, 1.0f, 1.0f, -0.7, false, 0.0f },
        // Continuous: the nudge must not depend on the value's size at zero.
        RangeCase { "ContinuousZeroLowEnd", 0.0f, 100.0f, 0.0f, 1.0f, 0.0, true, 0.0f },
        RangeCase { "ContinuousJustBelowZero", 0.0f, 100.0f, 0.0f, 1.0f, -0.01, false, 0.0f },
        RangeCase { "ContinuousHighEnd", 0.0f, 100.0f, 0.0f, 1.0f, 100.0, true, 1.0f },
        RangeCase { "ContinuousJustAbove", 0.0f, 100.0f, 0.0f, 1.0f, 100.1, false, 0.0f },
        RangeCase { "NotANumber", 0.0f, 1.0f, 0.0f, 1.0f, std::nan (""), false, 0.0f }),
    [] (const auto& testCase) { return std::string (testCase.param.name); });

// The same checks against the built plug-in, through VST3 hosting.
struct PluginCase
{
    const char* id;
    double value;
    bool accepted;
    const char* textAfter; // the plug-in's text for the value, when accepted
};

// One instance per suite: loading the bundle is the slow part.
class HostedPluginFixture : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { plugin = test::loadBuiltPlugin(); }
    static void TearDownTestSuite() { plugin.reset(); }

    static inline std::unique_ptr<juce::AudioPluginInstance> plugin;
};

class RenderHostedParameters : public HostedPluginFixture, public ::testing::WithParamInterface<PluginCase> {};
using RenderHostedParameterLookup = HostedPluginFixture;

TEST_P (RenderHostedParameters, SetsValuesInTheParametersOwnUnits)
{
    ASSERT_NE (plugin, nullptr);
    const auto& c = GetParam();

    auto* parameter = findParameter (*plugin, c.id);
    ASSERT_NE (parameter, nullptr) << c.id;
    const auto before = parameter->getValue();

    const auto error = setParameter (*plugin, c.id, c.value);

    if (c.accepted)
    {
        EXPECT_TRUE (error.isEmpty()) << error;
        EXPECT_EQ (parameter->getCurrentValueAsText(), c.textAfter);
    }
    else
    {
        EXPECT_TRUE (error.contains (c.id) && error.contains (juce::String (c.value, 0)) && error.contains ("out of range"))
            << error;
        EXPECT_EQ (parameter->getValue(), before);
    }
}

INSTANTIATE_TEST_SUITE_P (
    Plugin, RenderHostedParameters,
    ::testing::Values (PluginCase { "Delay_1_Time", 250.0, true, "250 Ms" },
                       PluginCase { "Delay_1_Time", 1.0, true, "1 Ms" },
                       PluginCase { "Delay_1_Time", 1000.0, true, "1000 Ms" },
                       PluginCase { "Delay_1_Time", 0.0, false, "" },
                       PluginCase { "Delay_1_Time", 5000.0, false, "" },
                       PluginCase { "Filter_Mode", 2.0, true, "BPF" },
                       PluginCase { "Filter_Mode", 0.0, true, "LPF" },
                       PluginCase { "Filter_Mode", 3.0, true, "NOTCH" },
                       PluginCase { "Filter_Mode", 4.0, false, "" },
                       PluginCase { "Gainer_1_Gain", -70.0, true, "-INF dB" },
                       PluginCase { "Gainer_1_Gain", -6.0, true, "-6.00 dB" },
                       PluginCase { "Gainer_1_Gain", 1.0, false, "" },
                       PluginCase { "Global_Gain", 12.0, true, "+12.00 dB" },
                       PluginCase { "Global_Gain", -12.5, false, "" },
                       PluginCase { "Chain_Bypass_0", 1.0, true, "1" },
                       PluginCase { "Chain_Bypass_1", 1.7, false, "" },
                       PluginCase { "Dry_Wet", 0.0, true, "0.00 %" },
                       PluginCase { "Dry_Wet", 100.0, true, "100.00 %" }),
    [] (const auto& testCase) { return std::string (testCase.param.id) + "_" + std::to_string (testCase.index); });

TEST_F (RenderHostedParameterLookup, FindsParametersByTheirHostedNumber)
{
    ASSERT_NE (plugin, nullptr);

    auto* parameter = findParameter (*plugin, "Delay_1_Time");
    ASSERT_NE (parameter, nullptr);
    EXPECT_EQ (dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter)->getParameterID(), "439510167");

    EXPECT_EQ (findParameter (*plugin, "Delay_4_Time"), nullptr);
}

TEST_F (RenderHostedParameterLookup, RefusesAnUnknownID)
{
    ASSERT_NE (plugin, nullptr);

    const auto error = setParameter (*plugin, "No_Such_Parameter", 1.0);
    EXPECT_TRUE (error.contains ("unknown parameter ID \"No_Such_Parameter\"")) << error;
}

} // namespace
} // namespace corvane::hosting
