#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

using namespace corvane::test;

namespace
{
/** A "MIDI" folder of presets that differ in three parameters, each program
    number's values worked out from its number. */
class ProgramsTest : public ::testing::Test
{
protected:
    static constexpr int count = 3;

    static float timeOf (int program) { return 100.0f + 50.0f * (float) program; }
    static float modeOf (int program) { return (float) (program + 1); }
    static float pitchOf (int program) { return -3.0f * (float) program; }

    void SetUp() override
    {
        CorvaneAudioProcessor::getPresetsDirectory().deleteRecursively();
        CorvaneAudioProcessor::getMidiPresetsDirectory().createDirectory();

        // Written out of order: the list is in natural order of the names.
        for (int program : { 2, 0, 1 })
        {
            CorvaneAudioProcessor source;
            set (source, "Delay_1_Time", timeOf (program));
            set (source, "Filter_Mode", modeOf (program));
            set (source, "Pitch_Shifter_1_Pitch", pitchOf (program));
            const auto name = juce::StringArray { "Slap 2", "Slap 10", "wide" }[program];
            ASSERT_EQ (CorvaneAudioProcessor::savePresetFile (source.parameters.copyState(),
                                                             CorvaneAudioProcessor::getMidiPresetsDirectory().getChildFile (name + ".cvp")), "");
        }
    }

    void TearDown() override { CorvaneAudioProcessor::getPresetsDirectory().deleteRecursively(); }

    static void expectProgram (CorvaneAudioProcessor& p, int program)
    {
        EXPECT_EQ (get (p, "Delay_1_Time"), timeOf (program));
        EXPECT_EQ (get (p, "Filter_Mode"), modeOf (program));
        EXPECT_EQ (get (p, "Pitch_Shifter_1_Pitch"), pitchOf (program));
    }

    static void sendProgramChange (CorvaneAudioProcessor& p, int program)
    {
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::programChange (1, program), 0);
        juce::AudioBuffer<float> buffer (2, 64);
        buffer.clear();
        p.processBlock (buffer, midi);
    }
};
} // namespace

TEST_F (ProgramsTest, TheMidiFolderPresetsAreTheProgramsByName)
{
    CorvaneAudioProcessor processor;
    ASSERT_EQ (processor.getNumPrograms(), count);
    EXPECT_EQ (processor.getProgramName (0), "Slap 2");
    EXPECT_EQ (processor.getProgramName (1), "Slap 10");
    EXPECT_EQ (processor.getProgramName (2), "wide");
    EXPECT_EQ (processor.getProgramName (3), "");
    EXPECT_EQ (processor.getProgramName (-1), "");
    EXPECT_EQ (processor.getCurrentProgram(), 0);
}

TEST_F (ProgramsTest, ChoosingAProgramLoadsWhatAProgramChangeLoads)
{
    // Program 0 too: a new instance lists it as current before anything
    // was chosen, and choosing it must still load it.
    for (int program : { 2, 1, 0 })
    {
        CorvaneAudioProcessor chosen, changed;
        chosen.prepareToPlay (44100.0, 64);
        changed.prepareToPlay (44100.0, 64);

        chosen.setCurrentProgram (program);
        sendProgramChange (changed, program);

        expectProgram (chosen, program);
        EXPECT_EQ (chosen.getCurrentProgram(), program);
        EXPECT_EQ (changed.getCurrentProgram(), program);
        for (auto* parameter : chosen.getParameters())
        {
            const auto id = dynamic_cast<juce::RangedAudioParameter*> (parameter)->paramID;
            EXPECT_EQ (get (chosen, id), get (changed, id)) << id << " of program " << program;
        }
        EXPECT_EQ (chosen.currentPresetName, (juce::StringArray { "Slap 2", "Slap 10", "wide" }[program]));
    }
}

TEST_F (ProgramsTest, ChoosingTheCurrentProgramAgainAfterARestoreKeepsTheEdits)
{
    juce::MemoryBlock state;
    {
        CorvaneAudioProcessor first;
        first.setCurrentProgram (2);
        set (first, "Delay_1_Time", 777.0f); // an edit after the program change
        first.getStateInformation (state);
    }

    CorvaneAudioProcessor fresh;
    fresh.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (fresh.getCurrentProgram(), 2);

    fresh.setCurrentProgram (2); // as a VST3 host does with the program it saved
    EXPECT_EQ (get (fresh, "Delay_1_Time"), 777.0f);
    EXPECT_EQ (get (fresh, "Filter_Mode"), modeOf (2));

    fresh.setCurrentProgram (1); // another one still loads
    expectProgram (fresh, 1);
}

TEST_F (ProgramsTest, AnOlderStateLeavesTheCurrentProgram)
{
    CorvaneAudioProcessor processor;
    processor.setCurrentProgram (1);

    juce::MemoryBlock state;
    CorvaneAudioProcessor other;
    other.getStateInformation (state);
    auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    ASSERT_NE (xml, nullptr);
    auto* metadata = xml->getChildByName ("Preset_Metadata");
    ASSERT_NE (metadata, nullptr);
    EXPECT_EQ (metadata->getIntAttribute ("Program", -1), 0);
    metadata->removeAttribute ("Program");
    juce::AudioProcessor::copyXmlToBinary (*xml, state);

    processor.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (processor.getCurrentProgram(), 1);
}

TEST_F (ProgramsTest, AnEmptyFolderLeavesOneNamedProgramThatLoadsNothing)
{
    CorvaneAudioProcessor::getMidiPresetsDirectory().deleteRecursively();
    CorvaneAudioProcessor processor;
    set (processor, "Delay_1_Time", 555.0f);

    ASSERT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getProgramName (0), "No MIDI Presets");
    processor.setCurrentProgram (0);
    processor.setCurrentProgram (1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (get (processor, "Delay_1_Time"), 555.0f);
}

TEST_F (ProgramsTest, NamesFollowTheFolderTheCountStays)
{
    CorvaneAudioProcessor processor;
    CorvaneAudioProcessor::getMidiPresetsDirectory().getChildFile ("Slap 10.cvp")
        .moveFileTo (CorvaneAudioProcessor::getMidiPresetsDirectory().getChildFile ("Slap 3.cvp"));
    processor.refreshMidiPresetFiles();

    EXPECT_EQ (processor.getNumPrograms(), count);
    EXPECT_EQ (processor.getProgramName (0), "Slap 2");
    EXPECT_EQ (processor.getProgramName (1), "Slap 3");

    CorvaneAudioProcessor next; // a new instance finds the folder as it is
    EXPECT_EQ (next.getProgramName (1), "Slap 3");
}
