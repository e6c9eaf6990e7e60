// A session state and a preset written by an earlier build (kept in
// tests/data/saved-files, never regenerated; made by the build of commit
// 95d18a1, before parameters told hosts their kinds, partial presets took
// defaults and the state named the current program) must restore to the
// values they hold and sound as they did then: the renders beside them were
// made by that same build from the same files, 9600 frames at 48 kHz in
// blocks of 256, interleaved left and right.

#include "support/ProcessorHarness.h"
#include "support/ReferenceConfigurations.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>

using namespace corvane::test;

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 256;
constexpr int renderFrames = 9600;

juce::File savedFile (const char* name)
{
    return juce::File (CORVANE_FACTORY_PRESETS).getParentDirectory().getParentDirectory()
        .getChildFile ("tests/data/saved-files").getChildFile (name);
}

std::vector<float> render (CorvaneAudioProcessor& processor)
{
    processor.prepareToPlay (rate, blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    std::array<reference::TestSignal, 2> signals { reference::TestSignal (rate, 0), reference::TestSignal (rate, 1) };
    std::vector<float> out;

    for (int start = 0; start < renderFrames; start += blockSize)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (ch, i, signals[(size_t) ch].next());

        processor.processBlock (buffer, midi);

        for (int i = 0; i < blockSize; ++i)
            for (int ch = 0; ch < 2; ++ch)
                out.push_back (buffer.getSample (ch, i));
    }
    return out;
}

std::vector<float> readFloats (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    std::vector<float> values (block.getSize() / sizeof (float));
    std::memcpy (values.data(), block.getData(), values.size() * sizeof (float));
    return values;
}

/** Every PARAM child's value, read from the document as text. */
std::map<juce::String, double> valuesIn (const juce::XmlElement& document)
{
    std::map<juce::String, double> values;
    for (auto* child : document.getChildWithTagNameIterator ("PARAM"))
        values[child->getStringAttribute ("id")] = child->getDoubleAttribute ("value");
    return values;
}

std::unique_ptr<juce::XmlElement> documentOfState (const juce::MemoryBlock& block)
{
    const auto* bytes = static_cast<const juce::uint8*> (block.getData());
    const auto count = (int) ((juce::uint32) bytes[4] | ((juce::uint32) bytes[5] << 8) | ((juce::uint32) bytes[6] << 16) | ((juce::uint32) bytes[7] << 24));
    return juce::parseXML (juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8, count));
}

void expectSameValues (CorvaneAudioProcessor& processor, const std::map<juce::String, double>& expected)
{
    ASSERT_EQ (expected.size(), (size_t) processor.getParameters().size());
    for (const auto& [id, value] : expected)
    {
        ASSERT_NE (processor.parameters.getRawParameterValue (id), nullptr) << id;
        EXPECT_FLOAT_EQ (get (processor, id), (float) value) << id;
    }
}

void expectSameAudio (const std::vector<float>& actual, const std::vector<float>& expected)
{
    ASSERT_EQ (actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i)
        ASSERT_NEAR (actual[i], expected[i], 1.0e-5) << "sample " << i / 2 << " channel " << i % 2;
}
} // namespace

TEST (SavedFilesTest, AnEarlierSessionStateRestoresToItsValuesMapNameAndSound)
{
    juce::MemoryBlock state;
    ASSERT_TRUE (savedFile ("session.state").loadFileAsData (state));
    const auto document = documentOfState (state);
    ASSERT_NE (document, nullptr);

    CorvaneAudioProcessor processor;
    processor.setStateInformation (state.getData(), (int) state.getSize());

    expectSameValues (processor, valuesIn (*document));
    EXPECT_EQ (processor.currentPresetName, "Saved_Session");
    const auto map = processor.ccMapper->createMapXml();
    ASSERT_NE (map, nullptr);
    EXPECT_TRUE (map->isEquivalentTo (document->getChildByName (velm::CCMapper::mapTag), false));

    expectSameAudio (render (processor), readFloats (savedFile ("session-render.f32")));
}

TEST (SavedFilesTest, AnEarlierPresetLoadsToItsValuesAndSound)
{
    const auto preset = savedFile ("preset.cvp");
    const auto document = juce::parseXML (preset);
    ASSERT_NE (document, nullptr);

    CorvaneAudioProcessor processor;
    ASSERT_EQ (processor.loadPresetFile (preset), "");

    expectSameValues (processor, valuesIn (*document));
    expectSameAudio (render (processor), readFloats (savedFile ("preset-render.f32")));
}
