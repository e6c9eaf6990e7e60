// A preset or session state that names only some parameters: the others take
// their defaults, whatever the instance held before, so a preset sounds the
// same whatever was loaded before it.

#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

using namespace corvane::test;

namespace
{
// Defaults as the parameter tables give them, for the parameters the
// construction or the earlier settings below move away from them.
struct Expected
{
    const char* id;
    float value;
};

const Expected defaultsOfTheUnnamed[] = {
    { "Chain_Bypass_0", 0.0f },
    { "Chain_Bypass_1", 0.0f },
    { "Chain_Bypass_2", 0.0f },
    { "Gainer_1_Gain", -6.0f },
    { "Gainer_2_Gain", -6.0f },
    { "Delay_1_Feed", 0.0f },
    { "Delay_1_Synced_Time", 9.0f },
    { "Filter_Mode", 0.0f },
    { "Filter_Cut", 11000.0f },
    { "Chain_To_Filter_2", 1.0f },
    { "LFO_1_Rate", 1.0f },
    { "Global_Gain", 0.0f },
};

/** An instance moved away from the defaults above. */
std::unique_ptr<CorvaneAudioProcessor> somewhereElse()
{
    auto p = std::make_unique<CorvaneAudioProcessor>(); // chains 2 and 3 off, chain 1 at 0 dB
    set (*p, "Chain_Bypass_0", 1.0f);
    set (*p, "Gainer_2_Gain", -20.0f);
    set (*p, "Delay_1_Feed", 55.0f);
    set (*p, "Delay_1_Synced_Time", 3.0f);
    set (*p, "Filter_Mode", 3.0f);
    set (*p, "Filter_Cut", 500.0f);
    set (*p, "Chain_To_Filter_2", 0.0f);
    set (*p, "LFO_1_Rate", 7.0f);
    set (*p, "Global_Gain", 6.0f);
    set (*p, "Delay_1_Time", 900.0f);
    set (*p, "Dry_Wet", 10.0f);
    return p;
}

const juce::String partialDocument { "<Corvane><PARAM id=\"Delay_1_Time\" value=\"333\"/><PARAM id=\"Dry_Wet\" value=\"42\"/></Corvane>" };

void expectNamedAndDefaults (CorvaneAudioProcessor& p)
{
    EXPECT_EQ (get (p, "Delay_1_Time"), 333.0f);
    EXPECT_EQ (get (p, "Dry_Wet"), 42.0f);
    for (const auto& e : defaultsOfTheUnnamed)
        EXPECT_FLOAT_EQ (get (p, e.id), e.value) << e.id;

    // Every parameter at all: named, or its default.
    for (auto* parameter : p.getParameters())
    {
        const auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        if (ranged->paramID == "Delay_1_Time" || ranged->paramID == "Dry_Wet")
            continue;
        EXPECT_NEAR (ranged->getValue(), ranged->getDefaultValue(), 1e-6f) << ranged->paramID;
    }
}

juce::MemoryBlock stateOf (CorvaneAudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}
} // namespace

TEST (PartialStateTest, APresetNamingSomeParametersGivesTheRestTheirDefaults)
{
    const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getNonexistentChildFile ("corvane-partial-" + juce::String (juce::Time::getCurrentTime().toMilliseconds()), ".cvp", false);
    ASSERT_TRUE (file.replaceWithText (partialDocument));

    auto p = somewhereElse();
    EXPECT_EQ (p->loadPresetFile (file), "");
    file.deleteFile();
    expectNamedAndDefaults (*p);
}

TEST (PartialStateTest, AStateNamingSomeParametersGivesTheRestTheirDefaultsAndRestoresToItself)
{
    auto xml = juce::parseXML (partialDocument);
    xml->createNewChildElement ("Preset_Metadata")->setAttribute ("Preset_Name", "Partial");
    juce::MemoryBlock partial;
    juce::AudioProcessor::copyXmlToBinary (*xml, partial);

    auto p = somewhereElse();
    p->setStateInformation (partial.getData(), (int) partial.getSize());
    expectNamedAndDefaults (*p);
    EXPECT_EQ (p->currentPresetName, "Partial");

    // What it now saves holds every parameter and brings back the same instance.
    const auto saved = stateOf (*p);
    auto again = somewhereElse();
    again->setStateInformation (saved.getData(), (int) saved.getSize());
    expectNamedAndDefaults (*again);
    EXPECT_EQ (stateOf (*again), saved);
}
