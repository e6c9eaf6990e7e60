// An LV2 host learns parameter values only from the plug-in's messages: after
// instantiation, a restore, a program change or a MIDI-learned controller the
// values it holds are the plug-in's own. A VST3 host, which reads values
// itself, is sent nothing it did not cause.

#include "common/BlockRenderer.h"
#include "common/HostedParameters.h"
#include "common/PluginState.h"
#include "host/support/BuiltPlugin.h"

#include <gtest/gtest.h>

#include <map>

namespace corvane::test
{
namespace
{
using hosting::PluginFormat;

constexpr double rate = 48000.0;
constexpr int blockSize = 512;

std::map<juce::String, double> pluginValues (juce::AudioPluginInstance& plugin)
{
    std::map<juce::String, double> values;
    const auto blob = hosting::getComponentState (plugin);
    if (const auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize()))
        for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
            values[param->getStringAttribute ("id")] = param->getDoubleAttribute ("value");
    return values;
}

/** The value the host holds, in the parameter's units: JUCE's LV2 hosting
    shows a named value by its label (every named parameter here counts from
    0) and any other by its number. */
double hostValue (juce::AudioProcessorParameter& parameter)
{
    const auto text = parameter.getText (parameter.getValue(), 100);
    const auto names = parameter.getAllValueStrings();
    return names.isEmpty() ? text.getDoubleValue() : (double) names.indexOf (text);
}

/** Lets the plug-in's message thread and one block pass, as a running host does. */
void letTheHostCatchUp (juce::AudioPluginInstance& plugin)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (250);
    hosting::renderSilence (plugin, 2, blockSize, blockSize);
}

void expectHostHoldsThePluginsValues (juce::AudioPluginInstance& plugin, const char* when)
{
    const auto own = pluginValues (plugin);
    ASSERT_EQ (own.size(), 333u) << when;
    for (const auto& [id, value] : own)
    {
        auto* parameter = hosting::findParameter (plugin, id);
        ASSERT_NE (parameter, nullptr) << id;
        EXPECT_NEAR (hostValue (*parameter), value, 1e-4 * std::max (1.0, std::abs (value))) << when << ": " << id;
    }
}

juce::File midiFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Velmora/Presets/Corvane/MIDI");
}
} // namespace

TEST (LV2HostValues, TheHostHoldsThePluginsValuesAfterEachChange)
{
    ASSERT_TRUE (midiFolder().createDirectory());
    const auto preset = midiFolder().getChildFile ("Values Test.cvp");
    ASSERT_TRUE (juce::File (CORVANE_FACTORY_PRESETS).getChildFile ("Octave_Shimmer.cvp").copyFileTo (preset));

    auto plugin = loadBuiltPlugin (PluginFormat::lv2, rate, blockSize);
    ASSERT_NE (plugin, nullptr);

    // At the start: chain 2 off and chain 1's gain at 0 dB, neither a default.
    letTheHostCatchUp (*plugin);
    expectHostHoldsThePluginsValues (*plugin, "after instantiation");

    // A session state, with a controller mapped to the delay's mix; values it
    // shares with the instance send nothing of their own.
    auto xml = juce::XmlDocument::parse (juce::File (CORVANE_FACTORY_PRESETS).getChildFile ("Ping_Pong_Eighths.cvp"));
    ASSERT_NE (xml, nullptr);
    xml->createNewChildElement ("Corvane_MIDI_MAP")->createNewChildElement ("Delay_1_Mix")->setAttribute ("cc", 74);
    juce::MemoryBlock blob;
    juce::AudioProcessor::copyXmlToBinary (*xml, blob);
    hosting::setComponentState (*plugin, blob);
    letTheHostCatchUp (*plugin);
    expectHostHoldsThePluginsValues (*plugin, "after a restore");

    // The mapped controller.
    juce::AudioBuffer<float> audio (2, blockSize);
    audio.clear();
    hosting::renderInBlocks (*plugin, audio, blockSize, { { 10, juce::MidiMessage::controllerEvent (1, 74, 127) } });
    letTheHostCatchUp (*plugin);
    EXPECT_EQ (pluginValues (*plugin).at ("Delay_1_Mix"), 100.0);
    expectHostHoldsThePluginsValues (*plugin, "after a mapped controller");

    // A program change to the only preset of the "MIDI" folder.
    audio.clear();
    hosting::renderInBlocks (*plugin, audio, blockSize, { { 10, juce::MidiMessage::programChange (1, 0) } });
    letTheHostCatchUp (*plugin);
    EXPECT_EQ (pluginValues (*plugin).at ("Pitch_Shifter_1_Pitch"), 12.0);
    expectHostHoldsThePluginsValues (*plugin, "after a program change");

    plugin->releaseResources();
    plugin.reset();
    preset.deleteFile();
}

TEST (LV2HostValues, AVST3HostIsToldOfNoEditItDidNotMake)
{
    struct EditCounter : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++edits; }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        int edits = 0;
    } counter;

    auto plugin = loadBuiltPlugin (PluginFormat::vst3, rate, blockSize);
    ASSERT_NE (plugin, nullptr);
    plugin->addListener (&counter);
    letTheHostCatchUp (*plugin);
    letTheHostCatchUp (*plugin);
    EXPECT_EQ (counter.edits, 0);
    plugin->removeListener (&counter);
}

} // namespace corvane::test
