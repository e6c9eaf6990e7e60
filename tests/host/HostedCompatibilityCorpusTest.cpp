// The compatibility corpus's session states in the containers hosts store
// them in (JUCE's VST3 host wrapper, an LV2 state in Turtle), restored
// through the built plug-in: they must give what the plug-in's own state
// inside them gives (the same expectations and render).

#include "common/PluginState.h"
#include "host/support/BuiltPlugin.h"
#include "support/CompatCorpus.h"

using namespace corvane::test;
using namespace corvane::test::compat;
namespace hosting = corvane::hosting;

namespace
{
hosting::PluginFormat formatOfContainer (const juce::File& f)
{
    return f.hasFileExtension (".lv2state") ? hosting::PluginFormat::lv2 : hosting::PluginFormat::vst3;
}

/** The plug-in's own state as the hosted instance saves it, parsed. */
std::unique_ptr<juce::XmlElement> ownState (juce::AudioPluginInstance& plugin)
{
    const auto block = hosting::getComponentState (plugin);
    return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
}

juce::AudioBuffer<float> render (juce::AudioPluginInstance& plugin)
{
    auto audio = renderInput();
    for (int start = 0; start + renderBlockSize <= audio.getNumSamples(); start += renderBlockSize)
    {
        juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), 2, start, renderBlockSize);
        juce::MidiBuffer midi;
        plugin.processBlock (block, midi);
    }
    return audio;
}

class ContainerCorpusTest : public ::testing::TestWithParam<std::string>
{
};
} // namespace

TEST_P (ContainerCorpusTest, RestoresThroughTheBuiltPlugin)
{
    const auto file = corpusRoot().getChildFile (GetParam());
    const auto e = readExpectations (file);
    ASSERT_TRUE (e.error.isEmpty()) << e.error;

    juce::MemoryBlock container;
    ASSERT_TRUE (file.loadFileAsData (container));
    auto plugin = loadBuiltPlugin (formatOfContainer (file), renderRate, renderBlockSize);
    ASSERT_NE (plugin, nullptr);
    plugin->setStateInformation (container.getData(), (int) container.getSize());

    auto xml = ownState (*plugin);
    ASSERT_NE (xml, nullptr);
    std::map<juce::String, float> held;
    for (auto* child : xml->getChildWithTagNameIterator ("PARAM"))
        held[child->getStringAttribute ("id")] = (float) child->getDoubleAttribute ("value");
    EXPECT_EQ (held.size(), e.parameters.size());
    for (const auto& [id, expected] : e.parameters)
        EXPECT_EQ (floatBits (held[id]), floatBits (expected)) << id << " holds " << held[id] << ", expected " << expected;

    if (e.presetName)
    {
        auto* metadata = xml->getChildByName ("Preset_Metadata");
        ASSERT_NE (metadata, nullptr);
        EXPECT_EQ (metadata->getStringAttribute ("Preset_Name"), *e.presetName);
    }

    if (e.midiMap)
    {
        std::vector<std::pair<juce::String, int>> map;
        if (auto* element = xml->getChildByName ("Corvane_MIDI_MAP"))
            for (auto* child : element->getChildIterator())
                map.emplace_back (child->getTagName(), child->getIntAttribute ("cc"));
        EXPECT_EQ (map, *e.midiMap);
    }

    if (e.render != juce::File())
    {
        const auto difference = compareWithStoredRender (render (*plugin), e.render);
        EXPECT_TRUE (difference.isEmpty()) << difference;
    }
    plugin->releaseResources();
}

INSTANTIATE_TEST_SUITE_P (Corpus, ContainerCorpusTest, ::testing::ValuesIn (corpusFiles ({ ".vst3state", ".lv2state" })),
                          [] (const auto& param) { return testNameFor (param.param); });

// Writes the containers of the corpus's own states as the hosts store them:
// each state restored into the built plug-in, then saved by the host. Run
// once per corpus folder, like the writer of the plug-in's own files.
TEST (CompatibilityCorpusWriter, DISABLED_HostContainers)
{
    const auto name = juce::SystemStats::getEnvironmentVariable ("CORVANE_COMPAT_WRITE_TO", {});
    if (name.isEmpty())
        GTEST_SKIP() << "set CORVANE_COMPAT_WRITE_TO to the name of the corpus folder";
    const auto folder = corpusRoot().getChildFile (name);

    for (const auto* stem : { "factory-preset-with-midi-map", "modulated-series", "every-parameter-moved" })
    {
        const auto own = folder.getChildFile ("states").getChildFile (juce::String (stem) + ".state");
        juce::MemoryBlock blob;
        ASSERT_TRUE (own.loadFileAsData (blob)) << own.getFullPathName();

        for (const auto format : { hosting::PluginFormat::vst3, hosting::PluginFormat::lv2 })
        {
            auto plugin = loadBuiltPlugin (format, renderRate, renderBlockSize);
            ASSERT_NE (plugin, nullptr);
            hosting::setComponentState (*plugin, blob);
            juce::MemoryBlock container;
            plugin->getStateInformation (container);
            plugin->releaseResources();

            const auto extension = format == hosting::PluginFormat::lv2 ? ".lv2state" : ".vst3state";
            const auto f = folder.getChildFile ("host-containers").getChildFile (juce::String (stem) + extension);
            f.getParentDirectory().createDirectory();
            ASSERT_TRUE (f.replaceWithData (container.getData(), container.getSize()));

            // What the state inside must give, render included: the own file's
            // expectations, pointing at its render.
            auto text = expectationsFileOf (own).loadFileAsString();
            text = "# " + hosting::formatName (format) + " host's container of ../states/" + own.getFileName() + "; it gives what that file gives.\n"
                 + text.replace ("\nrender ", "\nrender ../states/");
            ASSERT_TRUE (expectationsFileOf (f).replaceWithText (text));
        }
    }
}
