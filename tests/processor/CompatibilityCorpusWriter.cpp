// Writes the plug-in's own files of the compatibility corpus as this build
// writes them, with their expectations. Disabled: it runs once per format or
// default change, into a new folder, and its files are never rewritten (see
// tests/compat/README.md, which also says how to run it).
//
// The expected values are worked out from each file's own text and from the
// parameters' defaults as their tables declare them (written out below), not
// by loading the file.

#include "editor/widgets/CCMapperUIManager.h"
#include "support/CompatCorpus.h"
#include "support/ExpectedParameters.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace corvane::test;
using namespace corvane::test::compat;

namespace
{
/** The defaults the parameter tables declare, from the ID alone. */
float declaredDefault (const juce::String& id)
{
    if (id.startsWith ("Matrix_"))
        return id.endsWith ("_Global_Scale") ? 100.0f : 0.0f;
    if (id == "Modulations_Global_Scale" || id == "Dry_Wet")
        return 100.0f;
    if (id == "Global_Gain" || id.startsWith ("Chain_Bypass_") || id.endsWith ("_Serial_Mode"))
        return 0.0f;
    if (id.startsWith ("Chain_To_Filter_"))
        return 1.0f;
    if (id.startsWith ("Pitch_Shifter_"))
        return id.endsWith ("_Size") ? 30.0f : id.endsWith ("_Mix") ? 100.0f : 0.0f; // pitch, feedback 0
    if (id.startsWith ("Delay_"))
        return id.endsWith ("_Synced_Time") ? 9.0f : id.endsWith ("_Time") ? 120.0f : 0.0f; // sync, feed, mix, ping-pong 0
    if (id.startsWith ("LFO_"))
    {
        // The rate's default, 1 Hz, on its 0.001 Hz grid counted from 0.001:
        // 0.001 + 999 steps of 0.001, which in float arithmetic lands one
        // float step above 1.
        if (id.endsWith ("_Rate") && ! id.endsWith ("_Synced_Rate") && ! id.endsWith ("_High_Rate"))
            return 0.001f + 0.001f * 999.0f;
        return id.endsWith ("_Synced_Rate") ? 3.0f : id.endsWith ("_High_Rate") ? 60.0f : 0.0f;
    }
    if (id.startsWith ("Macro_"))
        return 0.0f;
    if (id.startsWith ("Gainer_"))
        return -6.0f;
    if (id.startsWith ("Panner_"))
        return 50.0f;
    if (id == "Filter_Mode" || id == "Filter_Res")
        return 0.0f;
    if (id == "Filter_Cut")
        return 11000.0f;
    ADD_FAILURE() << "no declared default for " << id;
    return 0.0f;
}

juce::String paramLine (const juce::String& id, float value)
{
    return "param " + id + " " + floatBits (value) + " " + juce::String (value, 9, false) + "\n";
}

/** The number a value text begins with, as C reads it: "0.x" is 0, "nan" not a number. */
float valueFromText (const juce::String& text) { return (float) std::strtod (text.toRawUTF8(), nullptr); }

/** The parameters an XML document names, with the values it gives them: any
    child with an "id" naming a parameter (the parameter tree links children
    by ID alone), the last one winning. */
std::map<juce::String, float> namedValues (const juce::XmlElement& root)
{
    const auto ids = expectedParameterOrder();
    std::map<juce::String, float> values;
    for (auto* child : root.getChildIterator())
    {
        const auto id = child->getStringAttribute ("id");
        if (! ids.contains (id))
            continue;
        values[id] = child->hasAttribute ("value") ? valueFromText (child->getStringAttribute ("value")) : declaredDefault (id);
    }
    return values;
}

struct Writer
{
    juce::File folder;

    juce::File file (const juce::String& path) const
    {
        const auto f = folder.getChildFile (path);
        f.getParentDirectory().createDirectory();
        return f;
    }

    void expectations (const juce::File& corpusFile, const juce::String& comment, const juce::String& body) const
    {
        juce::String text;
        for (const auto& line : juce::StringArray::fromLines (comment))
            text << "# " << line << "\n";
        text << body;
        ASSERT_TRUE (expectationsFileOf (corpusFile).replaceWithText (text));
    }

    static juce::String parametersBody (const std::map<juce::String, float>& values)
    {
        juce::String body ("parameters\n");
        for (const auto& id : expectedParameterOrder())
            if (const auto it = values.find (id); it != values.end())
                body << paramLine (id, it->second);
        return body;
    }

    static juce::String mapBody (const juce::XmlElement* map)
    {
        if (map == nullptr || map->getNumChildElements() == 0)
            return "map-empty\n";
        juce::String body;
        for (auto* child : map->getChildIterator())
            body << "map " << child->getTagName() << " " << child->getIntAttribute ("cc") << "\n";
        return body;
    }
};

juce::MemoryBlock stateOf (CorvaneAudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

/** What a fresh instance plays after restoring `state`, with the corpus's
    input: prepared first, then restored, as a host opening a session does. */
juce::AudioBuffer<float> renderState (const juce::MemoryBlock& state, const juce::AudioBuffer<float>& input)
{
    CorvaneAudioProcessor p;
    p.prepareToPlay (renderRate, renderBlockSize);
    p.setStateInformation (state.getData(), (int) state.getSize());
    juce::AudioBuffer<float> audio (input);
    for (int start = 0; start < audio.getNumSamples(); start += renderBlockSize)
    {
        juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), 2, start, renderBlockSize);
        juce::MidiBuffer midi;
        p.processBlock (block, midi);
    }
    return audio;
}

/** The input every state is rendered with: plucked notes on the left, a
    chord and a noise burst on the right, well below full scale. */
juce::AudioBuffer<float> makeRenderInput()
{
    juce::AudioBuffer<float> audio (2, renderLength);
    juce::Random random (22);
    const auto twoPi = juce::MathConstants<double>::twoPi;
    for (int i = 0; i < renderLength; ++i)
    {
        const auto t = i / renderRate;
        auto pluck = [&] (double start, double frequency) {
            return t < start ? 0.0 : std::exp (-(t - start) * 18.0) * std::sin (twoPi * frequency * (t - start));
        };
        const auto left = 0.3 * pluck (0.0, 220.0) + 0.25 * pluck (0.06, 329.6) + 0.2 * pluck (0.12, 440.0);
        auto right = 0.1 * (std::sin (twoPi * 261.6 * t) + std::sin (twoPi * 329.6 * t) + std::sin (twoPi * 392.0 * t));
        const auto noise = random.nextDouble() * 2.0 - 1.0;
        if (t >= 0.16 && t < 0.2)
            right += 0.3 * noise;
        audio.setSample (0, i, (float) left);
        audio.setSample (1, i, (float) right);
    }
    return audio;
}

/** Moves every parameter to a value drawn at random over its whole range. */
void moveEveryParameter (CorvaneAudioProcessor& p, juce::int64 seed)
{
    juce::Random random (seed);
    for (auto* parameter : p.getParameters())
        parameter->setValueNotifyingHost (random.nextFloat());
}

/** Chains on, in series, modulated, synced delays, into a band-pass. */
void makeModulatedSeries (CorvaneAudioProcessor& p)
{
    set (p, "Chain_Bypass_1", 0.0f);
    set (p, "Chain_Bypass_2", 0.0f);
    set (p, "Chain2_Serial_Mode", 1.0f);
    set (p, "Chain3_Serial_Mode", 1.0f);
    set (p, "Pitch_Shifter_1_Pitch", 7.0f);
    set (p, "Pitch_Shifter_1_Mix", 40.0f);
    set (p, "Pitch_Shifter_2_Pitch", -12.0f);
    set (p, "Pitch_Shifter_2_Size", 80.0f);
    set (p, "Pitch_Shifter_2_Feedback", 25.0f);
    set (p, "Delay_1_Time", 37.0f);
    set (p, "Delay_1_Mix", 35.0f);
    set (p, "Delay_1_Feed", 60.0f);
    set (p, "Delay_2_Sync", 1.0f);
    set (p, "Delay_2_Synced_Time", 14.0f);
    set (p, "Delay_2_Mix", 50.0f);
    set (p, "Delay_2_PingPong", 1.0f);
    set (p, "Delay_3_Time", 11.0f);
    set (p, "Delay_3_Mix", 30.0f);
    set (p, "Gainer_2_Gain", -9.5f);
    set (p, "Panner_3_Pan", 20.0f);
    set (p, "Chain_To_Filter_2", 0.0f);
    set (p, "Filter_Mode", 2.0f);
    set (p, "Filter_Cut", 1800.0f);
    set (p, "Filter_Res", 45.0f);
    set (p, "Dry_Wet", 70.0f);
    set (p, "Global_Gain", -3.0f);
    set (p, "LFO_1_Rate", 9.0f);
    set (p, "LFO_1_Wave", 2.0f);
    set (p, "LFO_2_High_Rate_Enable", 1.0f);
    set (p, "LFO_2_High_Rate", 140.0f);
    set (p, "LFO_3_Sync", 1.0f);
    set (p, "LFO_3_Synced_Rate", 12.0f);
    set (p, "LFO_3_Wave", 4.0f);
    set (p, "Macro_1_Offset", 30.0f);
    set (p, "Matrix_LFO_1_to_Filter_Cut", 60.0f);
    set (p, "Matrix_LFO_2_to_Panner_1_Pan", -40.0f);
    set (p, "Matrix_LFO_3_to_Delay_1_Time", 25.0f);
    set (p, "Matrix_Macro_1_to_Pitch_Shifter_1_Mix", 80.0f);
    set (p, "Matrix_Filter_Cut_Global_Scale", 75.0f);
    set (p, "Modulations_Global_Scale", 90.0f);
}

const juce::String threeMappings { "<Corvane_MIDI_MAP><Delay_1_Time cc=\"74\"/><Panner_2_Pan cc=\"21\"/><Dry_Wet cc=\"74\"/></Corvane_MIDI_MAP>" };

class CompatibilityCorpusWriter : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const auto name = juce::SystemStats::getEnvironmentVariable ("CORVANE_COMPAT_WRITE_TO", {});
        if (name.isEmpty())
            GTEST_SKIP() << "set CORVANE_COMPAT_WRITE_TO to the name of the new corpus folder";
        writer.folder = corpusRoot().getChildFile (name);
        writer.folder.createDirectory();
        input = renderInput();
    }

    /** Writes a state blob with its expectations and render. */
    void writeState (const juce::String& path, const juce::MemoryBlock& blob, const juce::String& comment, bool render = true,
                     const std::map<juce::String, float>& overrides = {})
    {
        const auto f = writer.file (path);
        ASSERT_TRUE (f.replaceWithData (blob.getData(), blob.getSize()));

        auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
        ASSERT_NE (xml, nullptr) << path;
        auto values = namedValues (*xml);
        for (const auto& [id, value] : overrides)
            values[id] = value;

        juce::String body = Writer::parametersBody (values);
        if (auto* metadata = xml->getChildByName ("Preset_Metadata"))
            body << "name " << metadata->getStringAttribute ("Preset_Name") << "\n";
        else
            body << "name INIT\n"; // a fresh instance's, kept
        body << Writer::mapBody (xml->getChildByName ("Corvane_MIDI_MAP"));

        if (render)
        {
            const auto audio = renderState (blob, input);
            EXPECT_LT (audio.getMagnitude (0, audio.getNumSamples()), 0.99f) << path << " would clip in a 24-bit file";
            const auto again = renderState (blob, input);
            for (int ch = 0; ch < 2; ++ch)
                EXPECT_EQ (std::memcmp (audio.getReadPointer (ch), again.getReadPointer (ch), sizeof (float) * (size_t) renderLength), 0)
                    << path << " does not render the same twice";
            const auto wav = f.getSiblingFile (f.getFileName() + ".wav");
            ASSERT_TRUE (writeWav24 (wav, audio));
            body << "render " << wav.getFileName() << "\n";
        }
        writer.expectations (f, comment, body);
    }

    void writePreset (const juce::String& path, const juce::String& text, const juce::String& comment,
                      const std::map<juce::String, float>& overrides = {})
    {
        const auto f = writer.file (path);
        ASSERT_TRUE (f.replaceWithData (text.toRawUTF8(), text.getNumBytesAsUTF8()));
        auto xml = juce::parseXML (text);
        ASSERT_NE (xml, nullptr) << path;
        auto values = namedValues (*xml);
        for (const auto& [id, value] : overrides)
            values[id] = value;
        writer.expectations (f, comment, Writer::parametersBody (values));
    }

    void writeRejected (const juce::String& path, const void* data, size_t size, const juce::String& comment)
    {
        const auto f = writer.file (path);
        ASSERT_TRUE (f.replaceWithData (data, size));
        writer.expectations (f, comment, "rejected\n");
    }

    Writer writer;
    juce::AudioBuffer<float> input;
};

juce::MemoryBlock wrapText (const juce::String& text)
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt ((int) text.getNumBytesAsUTF8());
    out.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
    out.writeByte (0);
    return out.getMemoryBlock();
}
} // namespace

TEST_F (CompatibilityCorpusWriter, DISABLED_Defaults)
{
    // The defaults as the tables declare them, and what a parameter holds for
    // its default: a difference means the held default is not the declared one.
    CorvaneAudioProcessor p;
    juce::String text ("# Every parameter's default as its table declares it.\n");
    for (const auto& id : expectedParameterOrder())
    {
        const auto value = declaredDefault (id);
        auto* parameter = p.parameters.getParameter (id);
        ASSERT_NE (parameter, nullptr) << id;
        const auto held = parameter->convertFrom0to1 (parameter->getDefaultValue());
        EXPECT_EQ (floatBits (held), floatBits (value)) << id << " holds " << held << " for its default " << value;
        text << paramLine (id, value);
    }
    ASSERT_TRUE (writer.folder.getChildFile ("defaults.expected").replaceWithText (text));
}

TEST_F (CompatibilityCorpusWriter, DISABLED_RenderInput)
{
    const auto f = corpusRoot().getChildFile ("render-input.wav");
    ASSERT_FALSE (f.exists()) << "the render input is shared by every corpus folder and never rewritten";
    ASSERT_TRUE (writeWav24 (f, makeRenderInput()));
}

TEST_F (CompatibilityCorpusWriter, DISABLED_States)
{
    ASSERT_EQ (input.getNumSamples(), renderLength) << "write render-input.wav first";
    {
        CorvaneAudioProcessor p;
        writeState ("states/fresh-instance.state", stateOf (p),
                    "A fresh instance's state: chains 2 and 3 off, chain 1's gain at 0 dB, no map, INIT.");
    }
    {
        CorvaneAudioProcessor p;
        const auto preset = juce::File (CORVANE_FACTORY_PRESETS).getChildFile ("Echoes/Ping_Pong_Eighths.cvp");
        ASSERT_EQ (p.loadPresetFile (preset), "");
        p.currentPresetName = "Ping_Pong_Eighths";
        p.ccMapper->loadMap (*juce::parseXML (threeMappings));
        writeState ("states/factory-preset-with-midi-map.state", stateOf (p),
                    "A factory preset loaded, three controllers mapped (two parameters share CC 74).");
    }
    {
        CorvaneAudioProcessor p;
        makeModulatedSeries (p);
        p.currentPresetName = "Series Wash";
        writeState ("states/modulated-series.state", stateOf (p),
                    "Every chain on and in series, LFOs (free, high rate, synced) and a macro modulating, synced ping-pong delay, band-pass.");
    }
    {
        CorvaneAudioProcessor p;
        moveEveryParameter (p, 2222);
        // Kept audible and unclipped: the random draw may mute or overdrive the output.
        set (p, "Global_Gain", -12.0f);
        set (p, "Dry_Wet", 50.0f);
        for (int n = 1; n <= 3; ++n)
        {
            set (p, "Delay_" + juce::String (n) + "_Feed", 40.0f);
            set (p, "Pitch_Shifter_" + juce::String (n) + "_Feedback", 40.0f);
        }
        // Random waves draw from a generator seeded per instance, so they
        // would not render the same twice; nor may modulation reach them.
        for (int n = 1; n <= 4; ++n)
        {
            set (p, "LFO_" + juce::String (n) + "_Wave", (float) (n - 1));
            set (p, "Matrix_LFO_" + juce::String (n) + "_Wave_Global_Scale", 0.0f);
        }
        p.currentPresetName = juce::CharPointer_UTF8 ("Ünïcødé & <odd> \"name\"");
        writeState ("states/every-parameter-moved.state", stateOf (p),
                    "Every parameter at a random value over its whole range (then gain, dry/wet and feedbacks tamed), a name with markup characters and non-ASCII letters.");
    }
    {
        // As an earlier version with fewer parameters would have written it.
        writeState ("states/partial.state",
                    wrapText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<Corvane><PARAM id=\"Delay_1_Time\" value=\"333.0\"/>"
                              "<PARAM id=\"Delay_1_Mix\" value=\"42.5\"/><PARAM id=\"Chain_Bypass_1\" value=\"0.0\"/>"
                              "<Corvane_MIDI_MAP><Delay_1_Mix cc=\"7\"/></Corvane_MIDI_MAP><Preset_Metadata Preset_Name=\"Partial\"/></Corvane>"),
                    "A state naming three parameters: every other parameter takes its default.");
    }
    {
        CorvaneAudioProcessor p;
        makeModulatedSeries (p);
        auto xml = juce::AudioProcessor::getXmlFromBinary (stateOf (p).getData(), (int) stateOf (p).getSize());
        auto* unknown = new juce::XmlElement ("PARAM");
        unknown->setAttribute ("id", "Chain_Bypass_3");
        unknown->setAttribute ("value", 1.0);
        xml->insertChildElement (unknown, 3);
        xml->createNewChildElement ("PARAM")->setAttribute ("id", "Reverb_1_Size");
        xml->createNewChildElement ("Future_Section")->setAttribute ("Something", "else");
        xml->setAttribute ("version", "9");
        juce::MemoryBlock blob;
        juce::AudioProcessor::copyXmlToBinary (*xml, blob);
        writeState ("states/extra-and-unknown.state", blob,
                    "The modulated-series state with parameters this version does not have, an unknown element and an attribute on the root.");
    }
}

TEST_F (CompatibilityCorpusWriter, DISABLED_Presets)
{
    CorvaneAudioProcessor p;
    makeModulatedSeries (p);
    const auto full = writer.file ("presets/full-crlf.cvp");
    ASSERT_EQ (p.savePresetFile (p.parameters.copyState(), full), "");
    const auto crlf = full.loadFileAsString();
    ASSERT_TRUE (crlf.contains ("\r\n"));
    writePreset ("presets/full-crlf.cvp", crlf, "Every parameter, as this version saves a preset (CR LF line ends).");
    writePreset ("presets/full-lf.cvp", crlf.replace ("\r\n", "\n"), "The same preset with LF line ends.");

    const juce::String partial ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n \r\n<Corvane>\r\n  <PARAM id=\"Delay_1_Time\" value=\"250.0\"/>\r\n"
                                "  <PARAM id=\"Delay_1_Feed\" value=\"55.0\"/>\r\n  <PARAM id=\"Chain_Bypass_2\" value=\"0.0\"/>\r\n"
                                "  <PARAM id=\"Filter_Mode\" value=\"3.0\"/>\r\n</Corvane>\r\n");
    writePreset ("presets/partial-crlf.cvp", partial, "A preset naming four parameters: every other parameter takes its default.");
    writePreset ("presets/partial-lf.cvp", partial.replace ("\r\n", "\n"), "The same with LF line ends.");

    auto xml = juce::parseXML (crlf);
    ASSERT_NE (xml, nullptr);
    auto* unknown = new juce::XmlElement ("PARAM");
    unknown->setAttribute ("id", "Delay_4_Time");
    unknown->setAttribute ("value", 500.0);
    xml->insertChildElement (unknown, 0);
    xml->createNewChildElement ("PARAM")->setAttribute ("id", "Matrix_LFO_5_to_Dry_Wet");
    xml->getChildElement (5)->setAttribute ("comment", "an attribute no version reads");
    xml->createNewChildElement ("Corvane_Tags")->addTextElement ("guitar, wide");
    juce::XmlElement::TextFormat format;
    format.dtd = " ";
    format.customEncoding = "UTF-8";
    format.lineWrapLength = 60;
    writePreset ("presets/extra-and-unknown.cvp", xml->toString (format),
                 "The full preset with parameters this version does not have, an unknown element and an unknown attribute.");

    // What the factory bank holds today.
    const juce::File factory (CORVANE_FACTORY_PRESETS);
    for (const auto& entry : juce::RangedDirectoryIterator (factory, true, "*.cvp", juce::File::findFiles))
        writePreset ("factory/" + entry.getFile().getRelativePathFrom (factory), entry.getFile().loadFileAsString(),
                     "A factory preset as the bank held it.");
}

TEST_F (CompatibilityCorpusWriter, DISABLED_EdgeFiles)
{
    // Hand-edited presets and broken files the persistence tests use. Values
    // a parameter cannot take are worked out from the parameter tables:
    // clamped to the range, snapped to the step, not a number gives the default.
    writePreset ("edge/values-a-parameter-cannot-take.cvp",
                 "<Corvane><PARAM id=\"Dry_Wet\" value=\"250\"/><PARAM id=\"Filter_Mode\" value=\"1.4\"/>"
                 "<PARAM id=\"Delay_1_Time\" value=\"nan\"/><PARAM id=\"Gainer_3_Gain\" value=\"-1e9\"/>"
                 "<PARAM id=\"Pitch_Shifter_1_Pitch\" value=\"3.6\"/></Corvane>",
                 "Hand-edited: out of range, between steps, not a number.",
                 { { "Dry_Wet", 100.0f }, { "Filter_Mode", 1.0f }, { "Delay_1_Time", 120.0f }, { "Gainer_3_Gain", -70.0f }, { "Pitch_Shifter_1_Pitch", 4.0f } });
    writePreset ("edge/same-parameter-twice.cvp",
                 "<Corvane><PARAM id=\"Delay_2_Mix\" value=\"10\"/><PARAM id=\"Delay_2_Mix\" value=\"20\"/><OTHER id=\"Dry_Wet\" value=\"30\"/></Corvane>",
                 "A parameter named twice (the last counts) and one named by an element of another tag (linked by its ID).");

    const juce::String broken[][2] = {
        { "edge/not-xml.cvp", "this is not xml at all" },
        { "edge/instruction-then-text.cvp", "<Corvane><PARAM id=\"Delay_1_Time\" value=\"20\"/><?x?>text</Corvane>" },
        { "edge/recursive-entity.cvp", "<!DOCTYPE c [<!ENTITY a \"&a;&a;\">]><Corvane><PARAM id=\"Delay_1_Time\" value=\"20\"/>&a;</Corvane>" },
    };
    for (const auto& [path, text] : broken)
        writeRejected (path, text.toRawUTF8(), text.getNumBytesAsUTF8(), "Not a preset this version loads: loading it changes nothing.");

    const auto unclosed = wrapText ("<Corvane><PARAM id=\"Dry_Wet\" value=\"3\"/>");
    writeRejected ("edge/unclosed-root.state", unclosed.getData(), unclosed.getSize(), "A state whose root is never closed: it changes nothing.");
    writeRejected ("edge/eight-bytes.state", "VC2!\x05\0\0\0", 8, "Eight bytes: it changes nothing.");
    const auto noMagic = wrapText ("<Corvane><PARAM id=\"Dry_Wet\" value=\"3\"/></Corvane>");
    juce::MemoryBlock badMagic (noMagic);
    badMagic[0] = 'X';
    writeRejected ("edge/without-the-magic-number.state", badMagic.getData(), badMagic.getSize(), "A state without the magic number: it changes nothing.");

    // The session-state fuzzer's past findings, as the fuzzer hands them over
    // (text without the magic number is wrapped).
    const juce::File regressions (CORVANE_FUZZ_REGRESSIONS);
    auto asBlob = [] (const juce::File& f) {
        juce::MemoryBlock data;
        f.loadFileAsData (data);
        if (data.getSize() >= 4 && std::memcmp (data.getData(), "VC2!", 4) == 0)
            return data;
        return wrapText (juce::String::fromUTF8 ((const char*) data.getData(), (int) data.getSize()));
    };
    {
        const auto blob = asBlob (regressions.getChildFile ("session_state/cut-off-utf8-character"));
        writeRejected ("edge/fuzz-cut-off-utf8-character.state", blob.getData(), blob.getSize(), "A text cut inside a UTF-8 character: it changes nothing.");
    }
    {
        const auto blob = asBlob (regressions.getChildFile ("session_state/instruction-then-text-inside-an-element"));
        writeRejected ("edge/fuzz-instruction-then-text.state", blob.getData(), blob.getSize(), "An instruction followed by text inside an element: it changes nothing.");
    }
    {
        const auto blob = asBlob (regressions.getChildFile ("session_state/session-state-out-of-range-value"));
        writeRejected ("edge/fuzz-attribute-given-twice.state", blob.getData(), blob.getSize(),
                       "A full state in which one element gives the attribute \"value\" twice (\"0.x\", then \"100.0\"): it changes nothing.");
    }
}

TEST_F (CompatibilityCorpusWriter, DISABLED_MidiMaps)
{
    auto write = [this] (const juce::String& path, const juce::String& mapXml, const juce::String& comment) {
        CorvaneAudioProcessor p;
        ASSERT_TRUE (p.ccMapper->loadMap (*juce::parseXML (mapXml)));
        const auto f = writer.file (path);
        velm::CCMapperUIManager ui (p.ccMapper.get());
        ASSERT_TRUE (ui.writeMapFile (f));
        auto xml = juce::parseXML (f);
        ASSERT_NE (xml, nullptr);
        writer.expectations (f, comment, Writer::mapBody (xml.get()));
    };
    write ("midi-maps/three-controls.cvcc", threeMappings, "Three mappings as the editor saves them; two parameters share CC 74.");
    write ("midi-maps/empty.cvcc", "<Corvane_MIDI_MAP/>", "An empty map: loading it clears every mapping.");
    write ("midi-maps/unknown-parameter.cvcc", "<Corvane_MIDI_MAP><Reverb_1_Size cc=\"20\"/><Filter_Cut cc=\"1\"/></Corvane_MIDI_MAP>",
           "A mapping for a parameter this version does not have: kept in the map, never applied.");

    const juce::String wrongTag ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<MIDI_MAP><Filter_Cut cc=\"1\"/></MIDI_MAP>\n");
    writeRejected ("midi-maps/wrong-root.cvcc", wrongTag.toRawUTF8(), wrongTag.getNumBytesAsUTF8(), "Not a map: loading it changes nothing.");
}

TEST_F (CompatibilityCorpusWriter, DISABLED_Preferences)
{
    const auto home = juce::File (juce::String (std::getenv ("HOME")));
    const auto prefs = home.getChildFile ("Velmora").getChildFile ("Corvane.prefs");
    prefs.deleteFile();
    {
        CorvaneAudioProcessor p;
        p.preferences.setProperty ("UI_Scale", 1.5, nullptr);
        p.preferences.setProperty ("Scope_Colour", 3, nullptr);
        p.preferences.setProperty ("Scope_Enabled", false, nullptr);
    }
    ASSERT_TRUE (prefs.existsAsFile());
    const auto written = writer.file ("preferences/written-by-this-version.prefs");
    ASSERT_TRUE (prefs.copyFileTo (written));
    prefs.deleteFile();
    writer.expectations (written, "Scale 1.5, colour 3, scope off, as this version writes them.",
                         "pref UI_Scale 1.5\npref Scope_Colour 3\npref Scope_Enabled 0\nui-scale " + floatBits (1.5f) + "\n");

    auto writeText = [this] (const juce::String& path, const juce::String& text, const juce::String& comment, const juce::String& body) {
        const auto f = writer.file (path);
        ASSERT_TRUE (f.replaceWithData (text.toRawUTF8(), text.getNumBytesAsUTF8()));
        writer.expectations (f, comment, body);
    };
    auto propertiesFile = [] (const char* version, const char* scale, const char* colour, const char* enabled) {
        return juce::String ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n  <VALUE name=\"Version\" val=\"") + version
             + "\"/>\n  <VALUE name=\"UI_Scale\" val=\"" + scale + "\"/>\n  <VALUE name=\"Scope_Colour\" val=\"" + colour
             + "\"/>\n  <VALUE name=\"Scope_Enabled\" val=\"" + enabled + "\"/>\n</PROPERTIES>\n";
    };
    writeText ("preferences/older-version.prefs", propertiesFile ("v 1.3.0", "1.25", "5", "0"),
               "A file an older version wrote: its settings are kept.",
               "pref UI_Scale 1.25\npref Scope_Colour 5\npref Scope_Enabled 0\nui-scale " + floatBits (1.25f) + "\n");
    writeText ("preferences/odd-values.prefs", propertiesFile ("v 1.4.0", "0.1", "abc", "true"),
               "Hand-edited: a scale below the smallest the editor takes (held at 0.25, the file's number kept), a colour that is not a number (0), the switch as a word.",
               "pref UI_Scale 0.1\npref Scope_Colour 0\npref Scope_Enabled 1\nui-scale " + floatBits (0.25f) + "\n");
    writeText ("preferences/not-a-number-scale.prefs", propertiesFile ("v 1.4.0", "nan", "4", "0.0"),
               "Hand-edited: a scale that is not a number (1), the switch as 0.0 (off).",
               "pref Scope_Colour 4\npref Scope_Enabled 0\nui-scale " + floatBits (1.0f) + "\n");
    writeText ("preferences/truncated.prefs", "<PROPERTIES><VALUE name=\"UI_Scale\" val=\"2",
               "Cut short: the defaults.", "pref UI_Scale 1.0\npref Scope_Colour 0\npref Scope_Enabled 1\nui-scale " + floatBits (1.0f) + "\n");
}
