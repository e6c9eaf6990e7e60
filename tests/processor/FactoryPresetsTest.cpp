#include "support/ProcessorHarness.h"
#include "support/ScratchFile.h"

#include <gtest/gtest.h>

using namespace corvane::test;

namespace
{
juce::Array<juce::File> factoryPresets()
{
    return juce::File (CORVANE_FACTORY_PRESETS).findChildFiles (juce::File::findFiles, true, "*.cvp");
}
} // namespace

TEST (FactoryPresetsTest, EveryPresetLoadsAndIsWrittenExactlyAsTheProcessorWritesIt)
{
    const auto presets = factoryPresets();
    ASSERT_GE (presets.size(), 12);

    const auto scratch = corvane::test::scratchFile ("corvane-factory", ".cvp");
    for (const auto& file : presets)
    {
        CorvaneAudioProcessor processor;
        EXPECT_EQ (processor.loadPresetFile (file), "") << file.getFileName();
        ASSERT_EQ (CorvaneAudioProcessor::savePresetFile (processor.parameters.copyState(), scratch), "");

        juce::MemoryBlock original, rewritten;
        file.loadFileAsData (original);
        scratch.loadFileAsData (rewritten);
        EXPECT_EQ (original, rewritten) << file.getFileName();
    }
    scratch.deleteFile();
}

TEST (FactoryPresetsTest, StartUpPresetIsABandPassedDelay)
{
    CorvaneAudioProcessor processor;
    ASSERT_EQ (processor.loadPresetFile (juce::File (CORVANE_FACTORY_PRESETS).getChildFile ("Simple_Delay_BPF.cvp")), "");
    EXPECT_EQ (get (processor, "Filter_Mode"), 2.0f);
    EXPECT_GT (get (processor, "Delay_1_Mix"), 0.0f);
    EXPECT_EQ (get (processor, "Chain_To_Filter_1"), 1.0f);
    EXPECT_EQ (get (processor, "Chain_Bypass_0"), 0.0f);

    // A few presets sit in the "MIDI" folder, so program changes reach them.
    EXPECT_GE (juce::File (CORVANE_FACTORY_PRESETS).getChildFile ("MIDI").getNumberOfChildFiles (juce::File::findFiles, "*.cvp"), 3);
}
