#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

using namespace corvane::test;

namespace
{
/** Gives each test an empty presets folder under the test run's own home. */
class PresetsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CorvaneAudioProcessor::getPresetsDirectory().deleteRecursively();
        CorvaneAudioProcessor::getMidiPresetsDirectory().createDirectory();
    }

    void TearDown() override { CorvaneAudioProcessor::getPresetsDirectory().deleteRecursively(); }

    /** Writes a preset whose "Delay_1_Time" is the given value. */
    static void writePreset (const juce::File& file, float delayTime)
    {
        CorvaneAudioProcessor source;
        set (source, "Delay_1_Time", delayTime);
        ASSERT_EQ (CorvaneAudioProcessor::savePresetFile (source.parameters.copyState(), file), "");
    }

    static juce::File presetFile (const juce::String& name)
    {
        return CorvaneAudioProcessor::getPresetsDirectory().getChildFile (name + ".cvp");
    }

    static juce::File midiPresetFile (const juce::String& name)
    {
        return CorvaneAudioProcessor::getMidiPresetsDirectory().getChildFile (name + ".cvp");
    }
};
} // namespace

TEST_F (PresetsTest, PresetsLiveInTheMakersFolder)
{
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    EXPECT_EQ (CorvaneAudioProcessor::getPresetsDirectory(), home.getChildFile (".config/Velmora/Presets/Corvane"));
    EXPECT_EQ (CorvaneAudioProcessor::getUserDefaultPresetFile().getFileName(), "User_Default.cvp");

    CorvaneAudioProcessor::getPresetsDirectory().deleteRecursively();
    CorvaneAudioProcessor processor; // creates both folders
    EXPECT_TRUE (CorvaneAudioProcessor::getMidiPresetsDirectory().isDirectory());
}

TEST_F (PresetsTest, StartUpPrefersUserDefaultThenNamedPresetThenInit)
{
    {
        CorvaneAudioProcessor processor;
        EXPECT_EQ (processor.currentPresetName, "INIT");
        EXPECT_NEAR (get (processor, "Delay_1_Time"), 120.0f, 1e-3f);
    }

    writePreset (presetFile ("Simple_Delay_BPF"), 300.0f);
    {
        CorvaneAudioProcessor processor;
        EXPECT_EQ (processor.currentPresetName, "Simple_Delay_BPF");
        EXPECT_EQ (processor.currentPresetFile, presetFile ("Simple_Delay_BPF").getFullPathName());
        EXPECT_EQ (get (processor, "Delay_1_Time"), 300.0f);
    }

    // A folder named like the user default does not count.
    CorvaneAudioProcessor::getUserDefaultPresetFile().createDirectory();
    {
        CorvaneAudioProcessor processor;
        EXPECT_EQ (processor.currentPresetName, "Simple_Delay_BPF");
    }

    CorvaneAudioProcessor::getUserDefaultPresetFile().deleteRecursively();
    writePreset (CorvaneAudioProcessor::getUserDefaultPresetFile(), 700.0f);
    {
        CorvaneAudioProcessor processor;
        EXPECT_EQ (processor.currentPresetName, "User_Default");
        EXPECT_EQ (get (processor, "Delay_1_Time"), 700.0f);
    }
}

TEST_F (PresetsTest, SavedFileHasTheDeclarationEmptyLineAndOneSpaceLine)
{
    CorvaneAudioProcessor processor;
    const auto file = presetFile ("Layout");
    ASSERT_EQ (CorvaneAudioProcessor::savePresetFile (processor.parameters.copyState(), file), "");

    const auto text = file.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n \r\n<Corvane>")) << text.substring (0, 80);
    EXPECT_TRUE (text.contains ("<PARAM id=\"Delay_1_Time\""));

    // Lines are wrapped at 60 characters where attributes allow it.
    juce::StringArray lines;
    lines.addTokens (text, "\n", {});
    for (const auto& line : lines)
        EXPECT_TRUE (line.endsWith ("\r") || line.isEmpty());
}

TEST_F (PresetsTest, LoadingReplacesTheParametersAndReportsBadFiles)
{
    CorvaneAudioProcessor processor;
    writePreset (presetFile ("Slow"), 800.0f);
    EXPECT_EQ (processor.loadPresetFile (presetFile ("Slow")), "");
    EXPECT_EQ (get (processor, "Delay_1_Time"), 800.0f);
    EXPECT_EQ (processor.currentPresetName, "INIT"); // callers keep the record

    const juce::String loadError ("Invalid preset file supplied, could not load preset.");
    const auto notXml = presetFile ("Broken");
    notXml.replaceWithText ("this is not xml at all");
    EXPECT_EQ (processor.loadPresetFile (notXml), loadError);
    EXPECT_EQ (processor.loadPresetFile (presetFile ("Missing")), loadError);
    EXPECT_EQ (get (processor, "Delay_1_Time"), 800.0f);

    // Files that would hang the XML reader, or make it recurse without end,
    // are refused before it sees them.
    const auto hanging = presetFile ("Hanging");
    hanging.replaceWithText ("<Corvane><PARAM id=\"Delay_1_Time\" value=\"20\"/><?x?>text</Corvane>");
    EXPECT_EQ (processor.loadPresetFile (hanging), loadError);
    const auto entities = presetFile ("Entities");
    entities.replaceWithText ("<!DOCTYPE c [<!ENTITY a \"&a;&a;\">]><Corvane><PARAM id=\"Delay_1_Time\" value=\"20\"/>&a;</Corvane>");
    EXPECT_EQ (processor.loadPresetFile (entities), loadError);
    EXPECT_EQ (get (processor, "Delay_1_Time"), 800.0f);

    EXPECT_EQ (CorvaneAudioProcessor::savePresetFile (processor.parameters.copyState(),
                                                      juce::File ("/proc/corvane-cannot-write-here.cvp")),
               "Could not write preset to file.");
    EXPECT_EQ (CorvaneAudioProcessor::savePresetFile (juce::ValueTree(), presetFile ("Empty")),
               "Invalid preset data supplied, failed to save preset.");
}

TEST_F (PresetsTest, ValuesAParameterCannotTakeAreKeptAsItHoldsThem)
{
    // A hand-edited preset: out of range, between steps, not a number.
    CorvaneAudioProcessor processor;
    const auto edited = presetFile ("Edited");
    edited.replaceWithText ("<Corvane><PARAM id=\"Dry_Wet\" value=\"250\"/><PARAM id=\"Filter_Mode\" value=\"1.4\"/>"
                            "<PARAM id=\"Delay_1_Time\" value=\"nan\"/><PARAM id=\"Delay_1_Mix\" value=\"1e3900011920929\"/>"
                            "<PARAM id=\"Delay_2_Mix\" value=\"-1e99999\"/></Corvane>");
    EXPECT_EQ (processor.loadPresetFile (edited), "");

    const auto state = processor.parameters.copyState();
    const std::pair<const char*, float> held[] = { { "Dry_Wet", 100.0f }, { "Filter_Mode", 1.0f }, { "Delay_1_Time", 120.0f },
                                                   { "Delay_1_Mix", 100.0f }, { "Delay_2_Mix", 0.0f } };
    for (const auto& [id, value] : held)
    {
        EXPECT_EQ (get (processor, id), value) << id;
        EXPECT_EQ ((float) state.getChildWithProperty ("id", id).getProperty ("value"), value) << id;
    }
}

TEST_F (PresetsTest, MidiListIsInNaturalOrderIgnoringCase)
{
    for (auto* name : { "b", "A", "a10", "a2" })
        midiPresetFile (name).replaceWithText ("<Corvane/>");
    CorvaneAudioProcessor::getMidiPresetsDirectory().getChildFile ("notes.txt").replaceWithText ("x");
    CorvaneAudioProcessor::getMidiPresetsDirectory().getChildFile ("folder.cvp").createDirectory();

    EXPECT_EQ (CorvaneAudioProcessor::listMidiPresetFiles(), juce::StringArray ({ "A.cvp", "a2.cvp", "a10.cvp", "b.cvp" }));

    CorvaneAudioProcessor processor;
    EXPECT_EQ (processor.getMidiPresetFile (1).getFileName(), "a2.cvp");
    EXPECT_EQ (processor.getMidiPresetFile (-1), juce::File());
    EXPECT_EQ (processor.getMidiPresetFile (5), juce::File());
    EXPECT_TRUE (processor.getMidiPresetFile (4).isDirectory()); // the folder itself, never loaded
}

namespace
{
class ProgramChangeTest : public PresetsTest
{
protected:
    void SetUp() override
    {
        PresetsTest::SetUp();
        const float times[] = { 100.0f, 200.0f, 300.0f, 400.0f };
        for (int i = 0; i < 4; ++i)
            writePreset (midiPresetFile ("Program " + juce::String (i + 1)), times[i]);

        processor = std::make_unique<CorvaneAudioProcessor>();
        processor->prepareToPlay (44100.0, 256);
    }

    void sendPrograms (std::initializer_list<int> programs)
    {
        juce::MidiBuffer midi;
        int offset = 0;
        for (auto p : programs)
        {
            midi.addEvent (juce::MidiMessage::programChange (1 + offset % 16, p), offset);
            ++offset;
        }
        juce::AudioBuffer<float> buffer (2, 256);
        buffer.clear();
        processor->processBlock (buffer, midi);
    }

    std::unique_ptr<CorvaneAudioProcessor> processor;
};
} // namespace

TEST_F (ProgramChangeTest, WithoutEditorLoadsAtOnceAndKeepsTheName)
{
    sendPrograms ({ 3 });
    EXPECT_EQ (get (*processor, "Delay_1_Time"), 400.0f);
    EXPECT_EQ (processor->currentPresetName, "INIT");
    EXPECT_FALSE (processor->pendingProgramChange.load());

    sendPrograms ({ 0, 2 }); // only the last counts
    EXPECT_EQ (get (*processor, "Delay_1_Time"), 300.0f);

    sendPrograms ({ 4 }); // no fifth file
    sendPrograms ({ 127 });
    EXPECT_EQ (get (*processor, "Delay_1_Time"), 300.0f);
}

TEST_F (ProgramChangeTest, WithEditorWaitsForTheEditorsTimer)
{
    processor->setEditorOpen (true);
    sendPrograms ({ 1 });
    sendPrograms ({ 2 }); // a second one overwrites the first
    EXPECT_TRUE (processor->pendingProgramChange.load());
    EXPECT_EQ (processor->pendingProgram.load(), 2);
    EXPECT_NEAR (get (*processor, "Delay_1_Time"), 120.0f, 1e-3f);

    processor->completePendingProgramChange();
    EXPECT_EQ (get (*processor, "Delay_1_Time"), 300.0f);
    EXPECT_EQ (processor->currentPresetName, "Program 3");
    EXPECT_EQ (processor->currentPresetFile, midiPresetFile ("Program 3").getFullPathName());
    EXPECT_FALSE (processor->pendingProgramChange.load());

    sendPrograms ({ 9 }); // nothing there: the flag is still cleared
    processor->completePendingProgramChange();
    EXPECT_FALSE (processor->pendingProgramChange.load());
    EXPECT_EQ (processor->currentPresetName, "Program 3");
}
