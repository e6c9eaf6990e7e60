// Every file of the compatibility corpus that the plug-in reads itself
// (session states, presets, MIDI maps, preferences) loads as it must: its
// parameter values bit for bit, its map, its preset name, and for states the
// audio of a short render within one 24-bit step. The hosts' containers of
// the same states are restored through the built plug-in in
// tests/host/HostedCompatibilityCorpusTest.cpp.

#include "editor/widgets/CCMapperUIManager.h"
#include "support/CompatCorpus.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace corvane::test;
using namespace corvane::test::compat;

namespace
{
juce::MemoryBlock stateOf (CorvaneAudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

void expectParameters (CorvaneAudioProcessor& p, const Expectations& e)
{
    for (const auto& [id, expected] : e.parameters)
    {
        auto* value = p.parameters.getRawParameterValue (id);
        ASSERT_NE (value, nullptr) << "no parameter " << id;
        EXPECT_EQ (floatBits (value->load()), floatBits (expected)) << id << " holds " << value->load() << ", expected " << expected;
    }
    EXPECT_EQ ((int) e.parameters.size(), p.getParameters().size()) << "the expectations do not cover every parameter";
}

void expectMap (CorvaneAudioProcessor& p, const Expectations& e)
{
    if (! e.midiMap)
        return;
    std::vector<std::pair<juce::String, int>> held;
    if (auto xml = p.ccMapper->createMapXml())
        for (auto* child : xml->getChildIterator())
            held.emplace_back (child->getTagName(), child->getIntAttribute ("cc"));
    EXPECT_EQ (held, *e.midiMap);
}

class CompatibilityCorpusTest : public ::testing::TestWithParam<std::string>
{
protected:
    void SetUp() override
    {
        file = corpusRoot().getChildFile (GetParam());
        expectations = readExpectations (file);
        ASSERT_TRUE (expectations.error.isEmpty()) << expectations.error;
    }

    juce::File file;
    Expectations expectations;
};

using StateCorpusTest = CompatibilityCorpusTest;
using PresetCorpusTest = CompatibilityCorpusTest;
using MidiMapCorpusTest = CompatibilityCorpusTest;
using PreferencesCorpusTest = CompatibilityCorpusTest;
} // namespace

TEST_P (StateCorpusTest, RestoresItsValuesMapNameAndSound)
{
    juce::MemoryBlock blob;
    ASSERT_TRUE (file.loadFileAsData (blob));

    // Prepared, then restored, as a host opening a session does.
    CorvaneAudioProcessor p;
    p.prepareToPlay (renderRate, renderBlockSize);
    const auto before = stateOf (p);
    p.setStateInformation (blob.getData(), (int) blob.getSize());

    if (expectations.rejected)
    {
        EXPECT_TRUE (stateOf (p) == before) << "a state this version refuses changed the instance";
        return;
    }

    expectParameters (p, expectations);
    expectMap (p, expectations);
    if (expectations.presetName)
    {
        EXPECT_EQ (p.currentPresetName, *expectations.presetName);
    }

    if (expectations.render != juce::File())
    {
        auto audio = renderInput();
        ASSERT_EQ (audio.getNumSamples(), renderLength);
        for (int start = 0; start < renderLength; start += renderBlockSize)
        {
            juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), 2, start, renderBlockSize);
            juce::MidiBuffer midi;
            p.processBlock (block, midi);
        }
        const auto difference = compareWithStoredRender (audio, expectations.render);
        EXPECT_TRUE (difference.isEmpty()) << difference;
    }
}

TEST_P (PresetCorpusTest, LoadsItsValues)
{
    CorvaneAudioProcessor p;
    const auto before = stateOf (p);
    const auto error = p.loadPresetFile (file);

    if (expectations.rejected)
    {
        EXPECT_EQ (error, "Invalid preset file supplied, could not load preset.");
        EXPECT_TRUE (stateOf (p) == before) << "a preset this version refuses changed the instance";
        return;
    }

    EXPECT_EQ (error, "");
    expectParameters (p, expectations);
}

TEST_P (MidiMapCorpusTest, LoadsItsMappings)
{
    CorvaneAudioProcessor p;
    const auto existing = juce::parseXML ("<Corvane_MIDI_MAP><Gainer_3_Gain cc=\"99\"/></Corvane_MIDI_MAP>");
    ASSERT_TRUE (p.ccMapper->loadMap (*existing));

    velm::CCMapperUIManager ui (p.ccMapper.get());
    const auto loaded = ui.readMapFile (file);

    if (expectations.rejected)
    {
        EXPECT_FALSE (loaded);
        EXPECT_EQ (p.ccMapper->createMapXml()->toString(), existing->toString());
        return;
    }

    EXPECT_TRUE (loaded);
    expectMap (p, expectations);
}

TEST_P (PreferencesCorpusTest, GiveTheirSettings)
{
    const auto prefs = juce::File (juce::String (std::getenv ("HOME"))).getChildFile ("Velmora").getChildFile ("Corvane.prefs");
    prefs.getParentDirectory().createDirectory();
    ASSERT_TRUE (file.copyFileTo (prefs));
    {
        CorvaneAudioProcessor p;
        for (const auto& [key, text] : expectations.preferences)
        {
            ASSERT_TRUE (p.preferences.hasProperty (key)) << key;
            const auto held = p.preferences[juce::Identifier (key)];
            // Numbers compare as numbers ("1" and "1.0" are the same setting).
            if (text.containsOnly ("0123456789.-+e"))
            {
                EXPECT_EQ ((double) held, text.getDoubleValue()) << key << " is " << held.toString().toStdString();
            }
            else
            {
                EXPECT_EQ (held.toString(), text) << key;
            }
        }
        if (expectations.uiScale)
        {
            EXPECT_EQ (floatBits (p.uiScale), floatBits (*expectations.uiScale));
        }
    }
    prefs.deleteFile();
}

INSTANTIATE_TEST_SUITE_P (Corpus, StateCorpusTest, ::testing::ValuesIn (corpusFiles ({ ".state" })),
                          [] (const auto& param) { return testNameFor (param.param); });
INSTANTIATE_TEST_SUITE_P (Corpus, PresetCorpusTest, ::testing::ValuesIn (corpusFiles ({ ".cvp" })),
                          [] (const auto& param) { return testNameFor (param.param); });
INSTANTIATE_TEST_SUITE_P (Corpus, MidiMapCorpusTest, ::testing::ValuesIn (corpusFiles ({ ".cvcc" })),
                          [] (const auto& param) { return testNameFor (param.param); });
INSTANTIATE_TEST_SUITE_P (Corpus, PreferencesCorpusTest, ::testing::ValuesIn (corpusFiles ({ ".prefs" })),
                          [] (const auto& param) { return testNameFor (param.param); });

// A corpus folder that lost its files, or a file added without what it must
// give, fails here rather than being silently skipped.
TEST (CompatibilityCorpus, EveryFileHasItsExpectationsAndTheFolderIsNotEmpty)
{
    const auto files = corpusFiles ({ ".state", ".cvp", ".cvcc", ".prefs", ".vst3state", ".lv2state" });
    EXPECT_GT (files.size(), 50u);
    for (const auto& f : files)
        EXPECT_TRUE (expectationsFileOf (corpusRoot().getChildFile (f)).existsAsFile()) << f;
}
