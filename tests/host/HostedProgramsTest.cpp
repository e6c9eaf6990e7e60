// The "MIDI" folder's presets as the VST3's programs: listed by name, chosen
// by number, and a session's edits surviving the host choosing its program again.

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
constexpr double rate = 48000.0;
constexpr int blockSize = 512;

double pluginValue (juce::AudioPluginInstance& plugin, const juce::String& id)
{
    const auto blob = hosting::getComponentState (plugin);
    if (const auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize()))
        for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
            if (param->getStringAttribute ("id") == id)
                return param->getDoubleAttribute ("value");
    return std::numeric_limits<double>::quiet_NaN();
}

double presetValue (const juce::File& preset, const juce::String& id)
{
    if (const auto xml = juce::XmlDocument::parse (preset))
        for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
            if (param->getStringAttribute ("id") == id)
                return param->getDoubleAttribute ("value");
    return std::numeric_limits<double>::quiet_NaN();
}

class HostedPrograms : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Velmora/Presets/Corvane/MIDI");
        ASSERT_TRUE (folder.createDirectory());
        for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*.cvp"))
            file.deleteFile();
        const auto factory = juce::File (CORVANE_FACTORY_PRESETS).getChildFile ("MIDI");
        presets = factory.findChildFiles (juce::File::findFiles, false, "*.cvp");
        ASSERT_GE (presets.size(), 3);
        std::sort (presets.begin(), presets.end());
        for (const auto& preset : presets)
            ASSERT_TRUE (preset.copyFileTo (folder.getChildFile (preset.getFileName())));
    }

    void TearDown() override
    {
        for (const auto& preset : presets)
            folder.getChildFile (preset.getFileName()).deleteFile();
    }

    juce::File folder;
    juce::Array<juce::File> presets;
};
} // namespace

TEST_F (HostedPrograms, TheHostListsChoosesAndKeepsPrograms)
{
    auto plugin = loadBuiltPlugin (hosting::PluginFormat::vst3, rate, blockSize);
    ASSERT_NE (plugin, nullptr);

    ASSERT_EQ (plugin->getNumPrograms(), presets.size());
    for (int i = 0; i < presets.size(); ++i)
        EXPECT_EQ (plugin->getProgramName (i), presets[i].getFileNameWithoutExtension()) << i;

    // Choosing program 2 loads the third preset.
    plugin->setCurrentProgram (2);
    hosting::renderSilence (*plugin, 2, blockSize, blockSize);
    for (const auto* id : { "Delay_1_Time", "Pitch_Shifter_1_Pitch", "Dry_Wet", "Filter_Cut" })
        EXPECT_NEAR (pluginValue (*plugin, id), presetValue (presets[2], id), 1e-3) << id;

    // An edit after it, the session saved and opened again, the program chosen again.
    ASSERT_TRUE (hosting::setParameter (*plugin, "Delay_1_Time", 432.0).isEmpty());
    hosting::renderSilence (*plugin, 2, blockSize, blockSize);
    juce::MemoryBlock session;
    plugin->getStateInformation (session);

    auto reopened = loadBuiltPlugin (hosting::PluginFormat::vst3, rate, blockSize);
    ASSERT_NE (reopened, nullptr);
    reopened->setStateInformation (session.getData(), (int) session.getSize());
    EXPECT_EQ (reopened->getCurrentProgram(), 2);
    reopened->setCurrentProgram (2);
    hosting::renderSilence (*reopened, 2, blockSize, blockSize);
    EXPECT_NEAR (pluginValue (*reopened, "Delay_1_Time"), 432.0, 1e-3);

    plugin->releaseResources();
    reopened->releaseResources();
}

TEST_F (HostedPrograms, WithAnEmptyFolderTheOneProgramHasAName)
{
    TearDown();
    auto plugin = loadBuiltPlugin (hosting::PluginFormat::vst3, rate, blockSize);
    ASSERT_NE (plugin, nullptr);
    // One program is no list for JUCE's VST3 hosting (it needs a program
    // parameter, which the wrapper adds from two programs on); whatever it
    // lists has a name, as the format's validator requires of every program.
    EXPECT_LE (plugin->getNumPrograms(), 1);
    for (int i = 0; i < plugin->getNumPrograms(); ++i)
        EXPECT_FALSE (plugin->getProgramName (i).isEmpty()) << i;
    plugin->releaseResources();
}

} // namespace corvane::test
