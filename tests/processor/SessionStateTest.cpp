#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <cstring>

#include <map>
#include <optional>

using namespace corvane::test;

namespace
{
juce::MemoryBlock save (CorvaneAudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

void restore (CorvaneAudioProcessor& p, const juce::MemoryBlock& block)
{
    p.setStateInformation (block.getData(), (int) block.getSize());
}

juce::uint32 readCount (const juce::MemoryBlock& block)
{
    const auto* b = static_cast<const juce::uint8*> (block.getData());
    return (juce::uint32) b[4] | ((juce::uint32) b[5] << 8) | ((juce::uint32) b[6] << 16) | ((juce::uint32) b[7] << 24);
}

/** The document of a blob, read by hand from the wrapping's layout. */
std::unique_ptr<juce::XmlElement> documentOf (const juce::MemoryBlock& block)
{
    return juce::parseXML (juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8, (int) readCount (block)));
}

/** Wraps text as a state blob: "VC2!", a little-endian count (the text's
    length unless given), the text and a zero byte. */
juce::MemoryBlock wrap (const juce::String& text, std::optional<juce::uint32> count = {})
{
    const auto length = (juce::uint32) text.getNumBytesAsUTF8();
    const auto n = count.value_or (length);
    const juce::uint8 header[] = { 'V', 'C', '2', '!', (juce::uint8) n, (juce::uint8) (n >> 8), (juce::uint8) (n >> 16), (juce::uint8) (n >> 24) };

    juce::MemoryBlock block (header, sizeof (header));
    block.append (text.toRawUTF8(), length);
    block.append ("", 1);
    return block;
}

juce::String singleLine (const juce::XmlElement& xml)
{
    return xml.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
}

/** Everything a restore may change. */
struct Fingerprint
{
    std::vector<float> values;
    juce::String map;
    juce::String presetName;

    bool operator== (const Fingerprint&) const = default;
};

Fingerprint fingerprintOf (CorvaneAudioProcessor& p)
{
    Fingerprint f;
    for (auto* parameter : p.getParameters())
        f.values.push_back (parameter->getValue());
    f.map = singleLine (*p.ccMapper->createMapXml());
    f.presetName = p.currentPresetName;
    return f;
}

/** Values come back through their XML text, so they match to float precision. */
void expectSameValues (const Fingerprint& actual, const Fingerprint& expected)
{
    ASSERT_EQ (actual.values.size(), expected.values.size());
    for (size_t i = 0; i < expected.values.size(); ++i)
        EXPECT_FLOAT_EQ (actual.values[i], expected.values[i]) << "parameter " << i;
}

void sendCC (CorvaneAudioProcessor& p, int controller, int value)
{
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (1, controller, value), 0);
    p.ccMapper->processMidi (midi);
}

/** Gives every parameter a value of its own, maps three of them and names the preset. */
void makeDistinctive (CorvaneAudioProcessor& p, float seed, const juce::String& name)
{
    const auto& all = p.getParameters();
    for (int i = 0; i < all.size(); ++i)
        all[i]->setValueNotifyingHost (std::fmod (seed + 0.37f * (float) i, 1.0f));

    for (const auto& [id, controller] : { std::pair<const char*, int> { "Delay_1_Time", 74 }, { "Panner_2_Pan", 21 }, { "Dry_Wet", 74 } })
    {
        sendCC (p, controller, 0);
        p.ccMapper->assignLastCC (id);
    }
    p.currentPresetName = name;
}

class SessionStateTest : public ::testing::Test
{
protected:
    CorvaneAudioProcessor source;
    CorvaneAudioProcessor target;
};
} // namespace

TEST_F (SessionStateTest, RestoringIntoAFreshInstanceReproducesValuesMapAndName)
{
    makeDistinctive (source, 0.11f, "Glass Echo");
    source.currentPresetFile = "/somewhere/Glass Echo.cvp";

    restore (target, save (source));

    const auto expected = fingerprintOf (source);
    const auto restored = fingerprintOf (target);
    expectSameValues (restored, expected);
    EXPECT_EQ (restored.map, expected.map);
    EXPECT_EQ (target.currentPresetName, "Glass Echo");
    EXPECT_TRUE (target.currentPresetFile.isEmpty());

    // The restored map drives the restored instance.
    sendCC (target, 21, 127);
    EXPECT_EQ (get (target, "Panner_2_Pan"), 100.0f);
}

TEST_F (SessionStateTest, DocumentListsParametersThenTheMapThenTheMetadata)
{
    makeDistinctive (source, 0.5f, "Layout");
    const auto xml = documentOf (save (source));
    ASSERT_NE (xml, nullptr);

    EXPECT_EQ (xml->getTagName(), "Corvane");
    const auto numParameters = source.getParameters().size();
    ASSERT_EQ (xml->getNumChildElements(), numParameters + 2);

    juce::StringArray ids;
    for (int i = 0; i < numParameters; ++i)
    {
        const auto* child = xml->getChildElement (i);
        EXPECT_EQ (child->getTagName(), "PARAM");
        EXPECT_TRUE (child->hasAttribute ("value"));
        ids.add (child->getStringAttribute ("id"));
    }
    for (auto* parameter : source.getParameters())
        EXPECT_TRUE (ids.contains (dynamic_cast<juce::RangedAudioParameter*> (parameter)->paramID));

    const auto* map = xml->getChildElement (numParameters);
    EXPECT_EQ (singleLine (*map), R"(<Corvane_MIDI_MAP><Delay_1_Time cc="74"/><Panner_2_Pan cc="21"/><Dry_Wet cc="74"/></Corvane_MIDI_MAP>)");

    const auto* metadata = xml->getChildElement (numParameters + 1);
    // The current program beside the name, so a host choosing it again after a
    // restore finds it current.
    EXPECT_EQ (singleLine (*metadata), R"(<Preset_Metadata Preset_Name="Layout" Program="0"/>)");
}

TEST_F (SessionStateTest, BlobIsMagicCountTextAndZero)
{
    const auto block = save (source);
    const auto* bytes = static_cast<const juce::uint8*> (block.getData());
    ASSERT_GT (block.getSize(), 9u);

    EXPECT_EQ (juce::String::fromUTF8 (reinterpret_cast<const char*> (bytes), 4), "VC2!");
    EXPECT_EQ (readCount (block), block.getSize() - 9);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    const juce::String text = juce::String::fromUTF8 (reinterpret_cast<const char*> (bytes) + 8, (int) readCount (block));
    EXPECT_EQ (text.length(), (int) readCount (block)); // ASCII, no zero inside
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));
    EXPECT_TRUE (text.trimEnd().endsWith ("</Corvane>"));
}

TEST_F (SessionStateTest, AnEmptyMapIsSavedAndClearsTheMapOnRestore)
{
    const auto block = save (source);
    const auto xml = documentOf (block);
    const auto* map = xml->getChildByName ("Corvane_MIDI_MAP");
    ASSERT_NE (map, nullptr);
    EXPECT_EQ (map->getNumChildElements(), 0);

    sendCC (target, 21, 0);
    target.ccMapper->assignLastCC ("Panner_2_Pan");
    restore (target, block);

    EXPECT_EQ (target.ccMapper->getMapTree().getNumChildren(), 0);
    sendCC (target, 21, 127);
    EXPECT_EQ (get (target, "Panner_2_Pan"), 50.0f);
}

TEST_F (SessionStateTest, StatesWithoutMetadataOrMapKeepTheCurrentOnes)
{
    makeDistinctive (source, 0.3f, "Source");
    makeDistinctive (target, 0.8f, "Keep Me");
    const auto targetMap = fingerprintOf (target).map;

    auto xml = documentOf (save (source));
    xml->removeChildElement (xml->getChildByName ("Preset_Metadata"), true);
    xml->removeChildElement (xml->getChildByName ("Corvane_MIDI_MAP"), true);
    restore (target, wrap (singleLine (*xml)));

    EXPECT_EQ (target.currentPresetName, "Keep Me");
    EXPECT_EQ (fingerprintOf (target).map, targetMap);
    expectSameValues (fingerprintOf (target), fingerprintOf (source));
}

TEST_F (SessionStateTest, BadDataChangesNothing)
{
    makeDistinctive (source, 0.6f, "Other");
    makeDistinctive (target, 0.2f, "Untouched");
    const auto baselineState = save (target);
    restore (target, baselineState);
    const auto baseline = fingerprintOf (target);

    // Each case starts from the same state, so one failure does not hide behind another.
    auto changesNothing = [&] (const void* data, int size)
    {
        restore (target, baselineState);
        target.setStateInformation (data, size);
        return fingerprintOf (target) == baseline;
    };

    const auto good = save (source);
    const auto goodText = singleLine (*documentOf (good));
    const auto length = (juce::uint32) goodText.getNumBytesAsUTF8();

    auto withByte = [] (juce::MemoryBlock block, size_t index, char value)
    {
        block[index] = value;
        return block;
    };
    auto firstBytes = [&good] (size_t n) { return juce::MemoryBlock (good.getData(), n); };

    juce::String deeplyNested;
    {
        juce::MemoryOutputStream out;
        out << "<Corvane>";
        for (int i = 0; i < 100000; ++i)
            out << "<a>";
        for (int i = 0; i < 100000; ++i)
            out << "</a>";
        out << "</Corvane>";
        deeplyNested = out.toString();
    }

    // Text that is not UTF-8: a character cut off after its first byte at
    // the very end (the reader would step over the end of the text), and a
    // stray continuation byte inside a value.
    auto withRawBytes = [] (const juce::String& before, const char* raw, const juce::String& after)
    {
        juce::MemoryBlock text;
        text.append (before.toRawUTF8(), before.getNumBytesAsUTF8());
        text.append (raw, std::strlen (raw));
        text.append (after.toRawUTF8(), after.getNumBytesAsUTF8());
        const auto n = (juce::uint32) text.getSize();
        const juce::uint8 header[] = { 'V', 'C', '2', '!', (juce::uint8) n, (juce::uint8) (n >> 8), (juce::uint8) (n >> 16), (juce::uint8) (n >> 24) };
        juce::MemoryBlock block (header, sizeof (header));
        block.append (text.getData(), text.getSize());
        return block;
    };

    const std::pair<const char*, juce::MemoryBlock> cases[] = {
        { "a cut-off character at the end", withRawBytes (goodText, "\xe1", {}) },
        { "a stray continuation byte", withRawBytes ("<Corvane><PARAM id=\"Dry_Wet\" value=\"3", "\x9e", "\"/></Corvane>") },
        { "nothing", {} },
        { "one byte", firstBytes (1) },
        { "the header alone", firstBytes (8) },
        { "wrong magic", withByte (good, 0, 'W') },
        { "truncated in the middle", firstBytes (good.getSize() / 2) },
        { "truncated by one character", firstBytes (good.getSize() - 2) },
        { "count larger than the data", wrap (goodText, length + 40) },
        { "count covering the terminating zero", wrap (goodText, length + 1) },
        { "count one larger than the data", wrap (goodText, length + 2) },
        { "count one short of the text", wrap (goodText, length - 1) },
        { "count half the text", wrap (goodText, length / 2) },
        { "count zero", wrap (goodText, 0) },
        { "count negative", wrap (goodText, 0xffffffffu) },
        { "not XML", wrap ("Corvane state") },
        { "unclosed root", wrap ("<Corvane><PARAM id=\"Dry_Wet\" value=\"3\"/>") },
        { "elements nested 100000 deep", wrap (deeplyNested) },
        { "an instruction followed by text inside the root", wrap ("<Corvane><PARAM id=\"Dry_Wet\" value=\"3\"/><?xml?>/</Corvane>") },
        { "an entity declaration", wrap ("<!DOCTYPE c [<!ENTITY a \"&a;\">]><Corvane><PARAM id=\"Dry_Wet\" value=\"3\"/>&a;</Corvane>") },
    };

    for (const auto& [name, blob] : cases)
        EXPECT_TRUE (changesNothing (blob.getData(), (int) blob.getSize())) << name;

    EXPECT_TRUE (changesNothing (nullptr, 100)) << "null data";

    // Random blobs: some wholly random, some behind a valid magic number,
    // some with a count that matches the random text.
    juce::Random random (0x5eed);
    for (int i = 0; i < 300; ++i)
    {
        juce::MemoryBlock blob ((size_t) random.nextInt (600));
        random.fillBitsRandomly (blob.getData(), blob.getSize());
        if (i % 2 == 0 && blob.getSize() >= 8)
        {
            blob.copyFrom ("VC2!", 0, 4);
            if (i % 4 == 0)
            {
                const auto n = (juce::uint32) blob.getSize() - 8;
                const juce::uint8 count[] = { (juce::uint8) n, (juce::uint8) (n >> 8), 0, 0 };
                blob.copyFrom (count, 4, 4);
            }
        }

        EXPECT_TRUE (changesNothing (blob.getData(), (int) blob.getSize())) << "random blob " << i;
    }
}

TEST_F (SessionStateTest, BlobsMissingTheZeroOrWithBytesAfterItStillRestore)
{
    makeDistinctive (source, 0.45f, "Variant");
    const auto good = save (source);

    auto withTrailingBytes = good;
    withTrailingBytes.append ("\x7f\x01\x02", 3);
    const std::pair<const char*, juce::MemoryBlock> cases[] = {
        { "without the terminating zero", juce::MemoryBlock (good.getData(), good.getSize() - 1) },
        { "with bytes after the zero", withTrailingBytes },
    };

    for (const auto& [name, blob] : cases)
    {
        CorvaneAudioProcessor fresh;
        restore (fresh, blob);
        EXPECT_EQ (fresh.currentPresetName, "Variant") << name;
        EXPECT_EQ (fingerprintOf (fresh).map, fingerprintOf (source).map) << name;
        expectSameValues (fingerprintOf (fresh), fingerprintOf (source));
    }
}

TEST_F (SessionStateTest, RestoredValuesAreSavedAsTheParametersHoldThem)
{
    // Texts a damaged or foreign state may carry, and what each parameter can
    // hold instead: clamped to its range, snapped to its step, its default
    // where the text is not a number.
    struct Case
    {
        const char* id;
        const char* text;
        float held;
    };
    const Case cases[] = {
        // on/off: 0..1 in steps of 1
        { "LFO_2_High_Rate_Enable", "100.0", 1.0f },
        { "LFO_1_High_Rate_Enable", "0.7", 1.0f },
        { "LFO_3_High_Rate_Enable", "0.3", 0.0f },
        { "Delay_1_PingPong", "-3", 0.0f },
        { "Chain3_Serial_Mode", "nan", 0.0f },
        // index: filter mode 0..3, wave 0..6, tempo division
        { "Filter_Mode", "2.6", 3.0f },
        { "LFO_1_Wave", "42", 6.0f },
        { "LFO_2_Wave", "-1", 0.0f },
        { "Delay_2_Synced_Time", "4.4", 4.0f },
        // continuous: 0..100 in hundredths, 1..1000 ms in whole ms, -12..12 dB skewed
        { "Dry_Wet", "250", 100.0f },
        { "Panner_1_Pan", "33.3333", 33.33f },
        { "Panner_2_Pan", "-inf", 0.0f },
        { "Panner_3_Pan", "inf", 100.0f },
        { "Delay_1_Time", "1e9", 1000.0f },
        { "Delay_3_Time", "120.4", 120.0f },
        { "Global_Gain", "nan", 0.0f },
        { "Global_Gain_unused", "5", 0.0f }, // not a parameter: left as it is
    };

    auto document = documentOf (save (source));
    ASSERT_NE (document, nullptr);
    for (const auto& c : cases)
    {
        auto* child = document->getChildByAttribute ("id", c.id);
        if (child == nullptr)
            child = document->createNewChildElement ("PARAM");
        child->setAttribute ("id", c.id);
        child->setAttribute ("value", c.text);
    }
    // Two children for one parameter: the last one counts.
    document->createNewChildElement ("PARAM")->setAttribute ("id", "Macro_1_Offset");
    document->getChildElement (document->getNumChildElements() - 1)->setAttribute ("value", "12.5");
    document->getChildByAttribute ("id", "Macro_1_Offset")->setAttribute ("value", "99");

    restore (target, wrap (singleLine (*document)));

    for (const auto& c : cases)
        if (target.parameters.getParameter (c.id) != nullptr)
            EXPECT_NEAR (get (target, c.id), c.held, 1e-4f) << c.id << " = " << c.text;
    EXPECT_NEAR (get (target, "Macro_1_Offset"), 12.5f, 1e-4f);

    // The saved state says what every parameter holds, with one child each.
    const auto saved = save (target);
    const auto savedDocument = documentOf (saved);
    ASSERT_NE (savedDocument, nullptr);
    std::map<juce::String, int> children;
    for (auto* child : savedDocument->getChildWithTagNameIterator ("PARAM"))
    {
        const auto id = child->getStringAttribute ("id");
        ++children[id];
        if (target.parameters.getParameter (id) != nullptr)
            EXPECT_EQ ((float) child->getDoubleAttribute ("value"), get (target, id)) << id;
    }
    for (auto* parameter : target.getParameters())
        EXPECT_EQ (children[dynamic_cast<juce::RangedAudioParameter*> (parameter)->paramID], 1);
    EXPECT_EQ (savedDocument->getChildByAttribute ("id", "Global_Gain_unused")->getStringAttribute ("value"), "5");

    // ... and restores to itself, in the same instance and in a fresh one.
    restore (target, saved);
    EXPECT_EQ (save (target), saved);

    CorvaneAudioProcessor fresh;
    restore (fresh, saved);
    EXPECT_EQ (save (fresh), saved);
    expectSameValues (fingerprintOf (fresh), fingerprintOf (target));
}

TEST_F (SessionStateTest, AStateWithAnAttributeGivenTwiceChangesNothing)
{
    // A fuzzer's finding: a second child for "LFO_2_High_Rate_Enable" whose
    // "value" is given twice, "0.x" and then "100.0". The tree would read
    // the first and save the last, so the state would not restore to itself;
    // as XML it is malformed, and ignored like any other malformed state.
    const auto finding = juce::File (CORVANE_FUZZ_REGRESSIONS).getChildFile ("session_state/session-state-out-of-range-value");
    juce::MemoryBlock blob;
    ASSERT_TRUE (finding.loadFileAsData (blob));

    makeDistinctive (target, 0.7f, "Kept");
    const auto before = save (target);
    restore (target, blob);
    EXPECT_EQ (save (target), before);
}

TEST_F (SessionStateTest, OfSeveralMapsAndMetadataTheFirstCountsAndTheStateRestoresToItself)
{
    // A fuzzer's finding: a second map left among the parameters was saved
    // back ahead of the real one, and the next restore read it instead.
    makeDistinctive (source, 0.2f, "First");
    auto xml = documentOf (save (source));
    auto* extraMap = new juce::XmlElement ("Corvane_MIDI_MAP");
    extraMap->createNewChildElement ("Dry_Wet")->setAttribute ("cc", 5);
    xml->addChildElement (extraMap);
    xml->createNewChildElement ("Preset_Metadata")->setAttribute ("Preset_Name", "Second");
    restore (target, wrap (singleLine (*xml)));

    EXPECT_EQ (target.currentPresetName, "First");
    EXPECT_EQ (fingerprintOf (target).map, fingerprintOf (source).map);
    const auto saved = save (target);
    EXPECT_EQ (documentOf (saved)->getChildByName ("Corvane_MIDI_MAP")->getNextElementWithTagName ("Corvane_MIDI_MAP"), nullptr);

    CorvaneAudioProcessor again;
    restore (again, saved);
    EXPECT_EQ (save (again), saved);

    // The fuzzer's own input (text, which it wraps as a host's blob), whose
    // maps hold nothing but text.
    const auto finding = juce::File (CORVANE_FUZZ_REGRESSIONS).getChildFile ("session_state/a-second-map-and-metadata");
    ASSERT_TRUE (finding.existsAsFile());
    restore (target, wrap (finding.loadFileAsString()));
    const auto first = save (target);
    restore (again, first);
    EXPECT_EQ (save (again), first);
}
