#include "common/BlockRenderer.h"
#include "common/DemoSignal.h"
#include "common/HostedParameters.h"
#include "common/PluginState.h"
#include "host/support/BuiltPlugin.h"
#include "support/ExpectedParameters.h"

#include <gtest/gtest.h>

#include <map>

namespace corvane::test
{
namespace
{
using hosting::PluginFormat;

constexpr double rate = 48000.0;
constexpr int blockSize = 512;

juce::File factoryPreset (const juce::String& relativePath)
{
    return juce::File (CORVANE_FACTORY_PRESETS).getChildFile (relativePath);
}

/** The parameter values a plug-in state blob or preset file holds, by ID. */
std::map<juce::String, double> parameterValues (const juce::XmlElement& xml)
{
    std::map<juce::String, double> values;
    for (auto* param : xml.getChildWithTagNameIterator ("PARAM"))
        values[param->getStringAttribute ("id")] = param->getDoubleAttribute ("value");
    return values;
}

std::unique_ptr<juce::XmlElement> stateXml (juce::AudioPluginInstance& plugin)
{
    const auto blob = hosting::getComponentState (plugin);
    return juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
}

void expectSameValues (const std::map<juce::String, double>& actual, const std::map<juce::String, double>& expected,
                       const juce::String& what)
{
    for (const auto& [id, value] : expected)
    {
        const auto found = actual.find (id);
        ASSERT_NE (found, actual.end()) << what << ": no " << id;
        EXPECT_NEAR (found->second, value, 1e-4 * std::max (1.0, std::abs (value))) << what << ": " << id;
    }
}

// --- the same plug-in through both formats ------------------------------------

struct FormatCase
{
    const char* name;
    const char* preset; // a factory preset restored first, or nullptr
    std::vector<std::pair<const char*, double>> settings;
};

class LV2AgainstVST3 : public ::testing::TestWithParam<FormatCase> {};

TEST_P (LV2AgainstVST3, SameSettingsRenderTheSameAudio)
{
    const auto& c = GetParam();
    juce::AudioBuffer<float> rendered[2];
    int index = 0;

    for (auto format : { PluginFormat::vst3, PluginFormat::lv2 })
    {
        auto plugin = loadBuiltPlugin (format, rate, blockSize);
        ASSERT_NE (plugin, nullptr);
        EXPECT_EQ (hosting::formatOf (*plugin), format);

        if (c.preset != nullptr)
        {
            const auto preset = hosting::presetFileToState (factoryPreset (c.preset));
            ASSERT_TRUE (preset.error.isEmpty()) << preset.error;
            hosting::setComponentState (*plugin, preset.state);
        }

        for (const auto& [id, value] : c.settings)
        {
            const auto error = hosting::setParameter (*plugin, id, value);
            ASSERT_TRUE (error.isEmpty()) << error;
        }

        hosting::renderSilence (*plugin, 2, (int) rate / 2, blockSize);

        auto audio = hosting::makeDemoSignal (rate);
        hosting::renderInBlocks (*plugin, audio, blockSize);
        plugin->releaseResources();
        rendered[index++] = std::move (audio);
    }

    ASSERT_EQ (rendered[0].getNumSamples(), rendered[1].getNumSamples());
    EXPECT_GT (rendered[0].getMagnitude (0, rendered[0].getNumSamples()), 0.01f) << "the render is silent";

    // Parameter values reach the two wrappers by different routes (a VST3
    // normalised value, an LV2 value in the parameter's units), so they may
    // differ in the last bits of a float.
    float largest = 0.0f;
    int where = -1;
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < rendered[0].getNumSamples(); ++i)
            if (const auto difference = std::abs (rendered[0].getSample (channel, i) - rendered[1].getSample (channel, i));
                difference > largest)
            {
                largest = difference;
                where = i;
            }

    EXPECT_LT (largest, 1e-4f) << "largest difference at sample " << where;
}

INSTANTIATE_TEST_SUITE_P (
    Cases, LV2AgainstVST3,
    ::testing::Values (
        FormatCase { "Default", nullptr, {} },
        FormatCase { "ModulatedFilterPreset", "Filters_and_Sweeps/LFO_Filter_Sweep.cvp", {} },
        FormatCase { "PresetAndSettings", "Spaces_and_Textures/Octave_Shimmer.cvp",
                     { { "Delay_1_Time", 333.0 }, { "Filter_Mode", 2.0 }, { "Gainer_1_Gain", -4.5 }, { "Dry_Wet", 70.0 } } }),
    [] (const auto& testCase) { return std::string (testCase.param.name); });

// --- state ---------------------------------------------------------------------

TEST (LV2State, ASavedStateRestoresEveryParameterTheMidiMapAndThePresetName)
{
    auto original = loadBuiltPlugin (PluginFormat::lv2, rate, blockSize);
    ASSERT_NE (original, nullptr);

    // Parameters from a preset, a MIDI map and a preset name, as a plug-in
    // state blob; then one parameter changed by the host.
    auto xml = juce::XmlDocument::parse (factoryPreset ("Spaces_and_Textures/Octave_Shimmer.cvp"));
    ASSERT_NE (xml, nullptr);
    auto* map = xml->createNewChildElement ("Corvane_MIDI_MAP");
    map->createNewChildElement ("Delay_1_Mix")->setAttribute ("cc", 74);
    map->createNewChildElement ("Filter_Cut")->setAttribute ("cc", 21);
    xml->createNewChildElement ("Preset_Metadata")->setAttribute ("Preset_Name", "Shimmer For The Bridge");
    juce::MemoryBlock blob;
    juce::AudioProcessor::copyXmlToBinary (*xml, blob);
    hosting::setComponentState (*original, blob);

    ASSERT_TRUE (hosting::setParameter (*original, "Delay_1_Time", 321.0).isEmpty());
    hosting::renderSilence (*original, 2, blockSize, blockSize); // the change reaches the plug-in

    // What the host saves in its session, restored into a fresh instance.
    juce::MemoryBlock session;
    original->getStateInformation (session);
    ASSERT_GT (session.getSize(), 0u);

    auto restored = loadBuiltPlugin (PluginFormat::lv2, rate, blockSize);
    ASSERT_NE (restored, nullptr);
    restored->setStateInformation (session.getData(), (int) session.getSize());
    hosting::renderSilence (*restored, 2, blockSize, blockSize);

    const auto before = stateXml (*original);
    const auto after = stateXml (*restored);
    ASSERT_NE (before, nullptr);
    ASSERT_NE (after, nullptr);

    const auto expected = parameterValues (*before);
    EXPECT_EQ (expected.size(), (size_t) expectedParameterOrder().size());
    EXPECT_NEAR (expected.at ("Delay_1_Time"), 321.0, 1e-3);
    EXPECT_EQ (expected.at ("Pitch_Shifter_1_Pitch"), 12.0); // from the preset
    expectSameValues (parameterValues (*after), expected, "restored state");

    const auto* restoredMap = after->getChildByName ("Corvane_MIDI_MAP");
    ASSERT_NE (restoredMap, nullptr);
    ASSERT_NE (restoredMap->getChildByName ("Delay_1_Mix"), nullptr);
    EXPECT_EQ (restoredMap->getChildByName ("Delay_1_Mix")->getIntAttribute ("cc"), 74);
    ASSERT_NE (restoredMap->getChildByName ("Filter_Cut"), nullptr);
    EXPECT_EQ (restoredMap->getChildByName ("Filter_Cut")->getIntAttribute ("cc"), 21);
    EXPECT_EQ (restoredMap->getNumChildElements(), 2);

    const auto* metadata = after->getChildByName ("Preset_Metadata");
    ASSERT_NE (metadata, nullptr);
    EXPECT_EQ (metadata->getStringAttribute ("Preset_Name"), "Shimmer For The Bridge");

    // The host sees the restored values too.
    for (const auto& id : { "Delay_1_Time", "Pitch_Shifter_1_Pitch", "Dry_Wet", "Filter_Cut" })
    {
        auto* before_ = hosting::findParameter (*original, id);
        auto* after_ = hosting::findParameter (*restored, id);
        ASSERT_NE (before_, nullptr) << id;
        ASSERT_NE (after_, nullptr) << id;
        EXPECT_NEAR (after_->getValue(), before_->getValue(), 1e-6) << id;
    }
}

// --- program changes -------------------------------------------------------------

/** Two presets in the "MIDI" folder of the test's home, named so that natural
    order differs from plain text order: "Program 2" is program 0 and
    "Program 10" program 1. */
class LV2ProgramChange : public ::testing::Test
{
protected:
    void SetUp() override
    {
        midiFolder = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                         .getChildFile ("Velmora/Presets/Corvane/MIDI");
        ASSERT_TRUE (midiFolder.createDirectory());
        ASSERT_TRUE (factoryPreset ("MIDI/01_Clean_Slapback.cvp").copyFileTo (midiFolder.getChildFile ("Program 2.cvp")));
        ASSERT_TRUE (factoryPreset ("MIDI/03_Shimmer_Wash.cvp").copyFileTo (midiFolder.getChildFile ("Program 10.cvp")));

        plugin = loadBuiltPlugin (PluginFormat::lv2, rate, blockSize);
        ASSERT_NE (plugin, nullptr);
    }

    void TearDown() override
    {
        if (plugin != nullptr)
            plugin->releaseResources();
        plugin.reset();
        midiFolder.getChildFile ("Program 2.cvp").deleteFile();
        midiFolder.getChildFile ("Program 10.cvp").deleteFile();
    }

    void sendProgramChange (int program, int channel = 1)
    {
        juce::AudioBuffer<float> audio (2, blockSize);
        audio.clear();
        hosting::renderInBlocks (*plugin, audio, blockSize,
                                 { { 100, juce::MidiMessage::programChange (channel, program) } });
        // The plug-in reports its new values to the host after the block.
        hosting::renderSilence (*plugin, 2, blockSize, blockSize);
    }

    static std::map<juce::String, double> presetValues (const juce::String& relativePath)
    {
        auto xml = juce::XmlDocument::parse (factoryPreset (relativePath));
        return xml != nullptr ? parameterValues (*xml) : std::map<juce::String, double> {};
    }

    juce::File midiFolder;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
};

TEST_F (LV2ProgramChange, LoadsThePresetOfThatNumberFromTheMidiFolder)
{
    const auto slapback = presetValues ("MIDI/01_Clean_Slapback.cvp");
    const auto shimmer = presetValues ("MIDI/03_Shimmer_Wash.cvp");
    ASSERT_FALSE (slapback.empty());
    ASSERT_NE (slapback.at ("Pitch_Shifter_1_Pitch"), shimmer.at ("Pitch_Shifter_1_Pitch"));

    sendProgramChange (1); // "Program 10"
    auto state = stateXml (*plugin);
    ASSERT_NE (state, nullptr);
    expectSameValues (parameterValues (*state), shimmer, "after program 1");

    sendProgramChange (0, 7); // "Program 2", on another channel
    state = stateXml (*plugin);
    ASSERT_NE (state, nullptr);
    expectSameValues (parameterValues (*state), slapback, "after program 0");

    // The host is told of the new values.
    auto* pitch = hosting::findParameter (*plugin, "Pitch_Shifter_1_Pitch");
    ASSERT_NE (pitch, nullptr);
    EXPECT_EQ (pitch->getText (pitch->getValue(), 32).getDoubleValue(), slapback.at ("Pitch_Shifter_1_Pitch"));

    // A program change loads the preset's values only: the preset name kept
    // with the session stays as it was.
    const auto* metadata = state->getChildByName ("Preset_Metadata");
    ASSERT_NE (metadata, nullptr);
    EXPECT_EQ (metadata->getStringAttribute ("Preset_Name"), "INIT");
}

TEST_F (LV2ProgramChange, ANumberWithoutAPresetChangesNothing)
{
    sendProgramChange (1);
    const auto before = stateXml (*plugin);
    ASSERT_NE (before, nullptr);

    sendProgramChange (2); // the list has two entries
    sendProgramChange (127);

    const auto after = stateXml (*plugin);
    ASSERT_NE (after, nullptr);
    expectSameValues (parameterValues (*after), parameterValues (*before), "after programs 2 and 127");
}

} // namespace
} // namespace corvane::test
