// Switches, choices and steps as hosts see them through both formats, and
// choosing a named value in the host reaching the plug-in as that value.

#include "common/BlockRenderer.h"
#include "common/HostedParameters.h"
#include "common/PluginState.h"
#include "host/support/BuiltPlugin.h"

#include <gtest/gtest.h>

namespace corvane::test
{
namespace
{
using hosting::PluginFormat;

struct Kind
{
    const char* id;
    bool boolean;
    int vst3Steps, lv2Steps;   // 0: continuous
    juce::StringArray names;   // from the minimum up
    double minimum;
};

// JUCE's LV2 hosting takes only an integer-typed property for stepped, so the
// semitones' lv2:integer shows in lv2info but not here.
const Kind kinds[] = {
    { "Delay_1_Sync", true, 2, 2, { "0", "1" }, 0.0 },
    { "Filter_Mode", false, 4, 4, { "LPF", "HPF", "BPF", "NOTCH" }, 0.0 },
    { "LFO_2_Wave", false, 7, 7, {}, 0.0 },
    { "Delay_2_Synced_Time", false, 18, 18, { "8 BARS", "4 BARS", "2 BARS", "1 BAR", "1/2d", "1/2", "1/4d", "1/4", "1/8d", "1/8",
                                             "1/16d", "1/16", "1/32d", "1/32", "1/64d", "1/64", "1/128d", "1/128" }, 0.0 },
    { "Pitch_Shifter_1_Pitch", false, 49, 0, {}, -24.0 },
    { "Delay_1_Time", false, 0, 0, {}, 1.0 },
};

double pluginValue (juce::AudioPluginInstance& plugin, const juce::String& id)
{
    const auto blob = hosting::getComponentState (plugin);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
    if (xml != nullptr)
        for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
            if (param->getStringAttribute ("id") == id)
                return param->getDoubleAttribute ("value");
    return std::numeric_limits<double>::quiet_NaN();
}

class HostedParameterKinds : public ::testing::TestWithParam<PluginFormat> {};
} // namespace

TEST_P (HostedParameterKinds, SwitchesAndChoicesShowTheirStepsAndNames)
{
    const auto format = GetParam();
    auto plugin = loadBuiltPlugin (format, 48000.0, 512);
    ASSERT_NE (plugin, nullptr);

    for (const auto& k : kinds)
    {
        SCOPED_TRACE (k.id);
        auto* parameter = hosting::findParameter (*plugin, k.id);
        ASSERT_NE (parameter, nullptr);

        const auto steps = format == PluginFormat::vst3 ? k.vst3Steps : k.lv2Steps;
        EXPECT_EQ (parameter->isDiscrete(), steps > 0);
        // JUCE's VST3 hosting has no boolean flag to read: two steps is a switch.
        if (format == PluginFormat::lv2)
            EXPECT_EQ (parameter->isBoolean(), k.boolean);
        if (steps == 0)
            continue;
        ASSERT_EQ (parameter->getNumSteps(), steps);

        // Each step, chosen by the text the host shows for it, reaches the
        // plug-in as the minimum plus the step's number.
        for (int i = steps; --i >= 0;)
        {
            const auto text = parameter->getText ((float) i / (float) (steps - 1), 100);
            if (! k.names.isEmpty() && ! (format == PluginFormat::lv2 && k.boolean))
                EXPECT_EQ (text, k.names[i]);

            parameter->setValueNotifyingHost (parameter->getValueForText (text));
            hosting::renderSilence (*plugin, 2, 512, 512);
            EXPECT_EQ (pluginValue (*plugin, k.id), k.minimum + i) << text;
        }
    }
}

TEST_P (HostedParameterKinds, AChoiceCanBeSetByItsName)
{
    auto plugin = loadBuiltPlugin (GetParam(), 48000.0, 512);
    ASSERT_NE (plugin, nullptr);
    auto* mode = hosting::findParameter (*plugin, "Filter_Mode");
    ASSERT_NE (mode, nullptr);

    for (const auto& [name, value] : { std::pair { "NOTCH", 3.0 }, { "HPF", 1.0 }, { "BPF", 2.0 }, { "LPF", 0.0 } })
    {
        mode->setValueNotifyingHost (mode->getValueForText (name));
        hosting::renderSilence (*plugin, 2, 512, 512);
        EXPECT_EQ (pluginValue (*plugin, "Filter_Mode"), value) << name;
    }

    // By number too, as the render tool's --set does, within the range only.
    EXPECT_EQ (hosting::setParameter (*plugin, "Filter_Mode", 2.0), "");
    hosting::renderSilence (*plugin, 2, 512, 512);
    EXPECT_EQ (pluginValue (*plugin, "Filter_Mode"), 2.0);
    EXPECT_TRUE (hosting::setParameter (*plugin, "Filter_Mode", 4.0).contains ("out of range"));
    EXPECT_TRUE (hosting::setParameter (*plugin, "Filter_Mode", -1.0).contains ("out of range"));
    hosting::renderSilence (*plugin, 2, 512, 512);
    EXPECT_EQ (pluginValue (*plugin, "Filter_Mode"), 2.0);
}

INSTANTIATE_TEST_SUITE_P (BothFormats, HostedParameterKinds, ::testing::Values (PluginFormat::vst3, PluginFormat::lv2),
                          [] (const auto& info) { return info.param == PluginFormat::vst3 ? std::string ("VST3") : std::string ("LV2"); });

} // namespace corvane::test
