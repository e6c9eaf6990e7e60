// Writes the factory preset bank. Every preset is made by the plug-in's own
// processor and saved by its own preset writer, so the files are exactly what
// a user's "save" would produce.

#include "processor/CorvaneAudioProcessor.h"

#include <cstdlib>
#include <iostream>
#include <utility>
#include <vector>

namespace
{
struct FactoryPreset
{
    const char* name;
    bool inMidiFolder;
    std::vector<std::pair<const char*, float>> values; // on top of a fresh instance
};

// Chain 1 as a plain delay: no pitch-shifted signal.
#define PLAIN_CHAIN_1 { "Pitch_Shifter_1_Mix", 0.0f }

const std::vector<FactoryPreset> bank {
    { "Simple_Delay_BPF", false, {
        PLAIN_CHAIN_1, { "Delay_1_Time", 375.0f }, { "Delay_1_Feed", 35.0f }, { "Delay_1_Mix", 45.0f },
        { "Filter_Mode", 2.0f }, { "Filter_Cut", 1800.0f }, { "Filter_Res", 30.0f }, { "Dry_Wet", 55.0f } } },
    { "Ping_Pong_Eighths", false, {
        PLAIN_CHAIN_1, { "Delay_1_Sync", 1.0f }, { "Delay_1_Synced_Time", 9.0f }, { "Delay_1_Feed", 45.0f },
        { "Delay_1_Mix", 35.0f }, { "Delay_1_PingPong", 1.0f }, { "Chain_To_Filter_1", 0.0f } } },
    { "Dotted_Quarter_Echo", false, {
        PLAIN_CHAIN_1, { "Delay_1_Sync", 1.0f }, { "Delay_1_Synced_Time", 6.0f }, { "Delay_1_Feed", 50.0f },
        { "Delay_1_Mix", 30.0f }, { "Filter_Cut", 6000.0f } } },
    { "Rhythmic_Sixteenths", false, {
        PLAIN_CHAIN_1, { "Delay_1_Sync", 1.0f }, { "Delay_1_Synced_Time", 11.0f }, { "Delay_1_Feed", 60.0f },
        { "Delay_1_Mix", 35.0f }, { "Delay_1_PingPong", 1.0f }, { "Filter_Mode", 1.0f }, { "Filter_Cut", 400.0f } } },
    { "Octave_Shimmer", false, {
        { "Pitch_Shifter_1_Pitch", 12.0f }, { "Pitch_Shifter_1_Size", 80.0f }, { "Pitch_Shifter_1_Feedback", 55.0f },
        { "Delay_1_Time", 320.0f }, { "Delay_1_Feed", 40.0f }, { "Delay_1_Mix", 50.0f },
        { "Filter_Cut", 9000.0f }, { "Dry_Wet", 45.0f } } },
    { "Detune_Spread", false, {
        { "Chain_Bypass_1", 0.0f }, { "Gainer_2_Gain", 0.0f },
        { "Pitch_Shifter_1_Pitch", 1.0f }, { "Pitch_Shifter_1_Mix", 35.0f }, { "Panner_1_Pan", 15.0f },
        { "Pitch_Shifter_2_Pitch", -1.0f }, { "Pitch_Shifter_2_Mix", 35.0f }, { "Panner_2_Pan", 85.0f },
        { "Delay_1_Time", 23.0f }, { "Delay_1_Mix", 25.0f }, { "Delay_2_Time", 31.0f }, { "Delay_2_Mix", 25.0f },
        { "Chain_To_Filter_1", 0.0f }, { "Chain_To_Filter_2", 0.0f }, { "Global_Gain", -3.0f } } },
    { "Subharmonic", false, {
        { "Pitch_Shifter_1_Pitch", -12.0f }, { "Pitch_Shifter_1_Mix", 60.0f }, { "Pitch_Shifter_1_Size", 120.0f },
        { "Filter_Cut", 2000.0f }, { "Filter_Res", 20.0f } } },
    { "Serial_Chains", false, {
        { "Chain_Bypass_1", 0.0f }, { "Chain_Bypass_2", 0.0f }, { "Chain2_Serial_Mode", 1.0f }, { "Chain3_Serial_Mode", 1.0f },
        { "Gainer_2_Gain", 0.0f }, { "Gainer_3_Gain", 0.0f },
        { "Pitch_Shifter_1_Pitch", -12.0f }, { "Pitch_Shifter_1_Mix", 50.0f },
        { "Pitch_Shifter_2_Mix", 0.0f }, { "Delay_2_Time", 500.0f }, { "Delay_2_Feed", 40.0f }, { "Delay_2_Mix", 40.0f },
        { "Pitch_Shifter_3_Pitch", 7.0f }, { "Pitch_Shifter_3_Mix", 40.0f }, { "Filter_Cut", 7000.0f } } },
    { "LFO_Filter_Sweep", false, {
        PLAIN_CHAIN_1, { "Delay_1_Time", 250.0f }, { "Delay_1_Mix", 25.0f }, { "Delay_1_Feed", 30.0f },
        { "Filter_Cut", 500.0f }, { "Filter_Res", 65.0f }, { "LFO_1_Rate", 0.25f },
        { "Matrix_LFO_1_to_Filter_Cut", 80.0f } } },
    { "Notch_Phaser", false, {
        PLAIN_CHAIN_1, { "Filter_Mode", 3.0f }, { "Filter_Cut", 300.0f }, { "Filter_Res", 50.0f },
        { "LFO_2_Wave", 4.0f }, { "LFO_2_Rate", 0.3f }, { "Matrix_LFO_2_to_Filter_Cut", 60.0f }, { "Dry_Wet", 70.0f } } },
    { "Tape_Wobble", false, {
        PLAIN_CHAIN_1, { "Delay_1_Time", 250.0f }, { "Delay_1_Feed", 30.0f }, { "Delay_1_Mix", 50.0f },
        { "LFO_1_Wave", 6.0f }, { "LFO_1_Rate", 0.8f }, { "Matrix_LFO_1_to_Delay_1_Time", 12.0f }, { "Filter_Cut", 5000.0f } } },
    { "Random_Glitch", false, {
        { "Pitch_Shifter_1_Mix", 70.0f }, { "LFO_1_Wave", 5.0f }, { "LFO_1_Sync", 1.0f }, { "LFO_1_Synced_Rate", 11.0f },
        { "Matrix_LFO_1_to_Pitch_Shifter_1_Pitch", 40.0f }, { "Delay_1_Sync", 1.0f }, { "Delay_1_Synced_Time", 11.0f },
        { "Delay_1_Feed", 35.0f }, { "Delay_1_Mix", 30.0f }, { "Chain_To_Filter_1", 0.0f } } },
    { "Macro_Morph", false, {
        PLAIN_CHAIN_1, { "Delay_1_Time", 420.0f }, { "Delay_1_Feed", 45.0f },
        { "Matrix_Macro_1_to_Delay_1_Mix", 60.0f }, { "Matrix_Macro_1_to_Pitch_Shifter_1_Mix", 40.0f },
        { "Matrix_Macro_1_to_Filter_Cut", -50.0f }, { "Matrix_Macro_2_to_Filter_Res", 80.0f },
        { "Filter_Cut", 1200.0f } } },
    // The first program changes reach these.
    { "01_Clean_Slapback", true, {
        PLAIN_CHAIN_1, { "Delay_1_Time", 110.0f }, { "Delay_1_Mix", 30.0f }, { "Chain_To_Filter_1", 0.0f } } },
    { "02_Ping_Pong_Quarters", true, {
        PLAIN_CHAIN_1, { "Delay_1_Sync", 1.0f }, { "Delay_1_Synced_Time", 7.0f }, { "Delay_1_Feed", 50.0f },
        { "Delay_1_Mix", 35.0f }, { "Delay_1_PingPong", 1.0f }, { "Chain_To_Filter_1", 0.0f } } },
    { "03_Shimmer_Wash", true, {
        { "Pitch_Shifter_1_Pitch", 12.0f }, { "Pitch_Shifter_1_Feedback", 60.0f }, { "Pitch_Shifter_1_Size", 100.0f },
        { "Delay_1_Time", 600.0f }, { "Delay_1_Feed", 55.0f }, { "Delay_1_Mix", 55.0f }, { "Dry_Wet", 50.0f } } },
    { "04_Filter_Sweep", true, {
        PLAIN_CHAIN_1, { "Filter_Cut", 700.0f }, { "Filter_Res", 60.0f }, { "LFO_1_Rate", 0.5f },
        { "Matrix_LFO_1_to_Filter_Cut", 75.0f } } },
};
#undef PLAIN_CHAIN_1
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: corvane-make-presets OUTPUT_FOLDER\n";
        return 2;
    }

    const auto output = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);

    // A private home, so the user's own presets and preferences play no part.
    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("corvane-presets-home", {}, false);
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

    int failures = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        for (const auto& preset : bank)
        {
            CorvaneAudioProcessor processor;
            for (const auto& [id, value] : preset.values)
            {
                auto* parameter = processor.parameters.getParameter (id);
                if (parameter == nullptr)
                {
                    std::cerr << preset.name << ": unknown parameter " << id << "\n";
                    ++failures;
                    continue;
                }
                parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
            }

            const auto folder = preset.inMidiFolder ? output.getChildFile ("MIDI") : output;
            folder.createDirectory();
            const auto file = folder.getChildFile (juce::String (preset.name) + CorvaneAudioProcessor::presetExtension);
            const auto error = CorvaneAudioProcessor::savePresetFile (processor.parameters.copyState(), file);
            if (error.isNotEmpty())
            {
                std::cerr << file.getFullPathName() << ": " << error << "\n";
                ++failures;
            }
        }
    }

    home.deleteRecursively();
    std::cout << "Wrote " << bank.size() << " presets to " << output.getFullPathName() << "\n";
    return failures == 0 ? 0 : 1;
}
