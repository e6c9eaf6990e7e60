#include "support/ExpectedParameters.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

using corvane::test::expectedParameterOrder;
using corvane::test::expectedTargetRows;
using corvane::test::get;

namespace
{
class ProcessorConstructionTest : public ::testing::Test
{
protected:
    CorvaneAudioProcessor processor;
};
} // namespace

TEST_F (ProcessorConstructionTest, ParameterTreeHoldsEveryParameterInOrder)
{
    const auto expected = expectedParameterOrder();
    const auto& parameters = processor.getParameters();
    ASSERT_EQ (parameters.size(), 333);
    ASSERT_EQ (expected.size(), 333);

    for (int i = 0; i < parameters.size(); ++i)
    {
        auto* withID = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameters[i]);
        ASSERT_NE (withID, nullptr);
        EXPECT_EQ (withID->getParameterID(), expected[i]) << "at index " << i;
    }
}

TEST_F (ProcessorConstructionTest, ProcessorParametersHaveTheirNamesRangesAndTexts)
{
    struct Expectation { const char* id; const char* name; const char* label; float defaultValue; float value; const char* text; };
    const Expectation table[] = {
        { "Global_Gain", "Amplitude", "dB", 0.0f, 0.0f, "+0.00 dB" },
        { "Global_Gain", "Amplitude", "dB", 0.0f, -6.0f, "-6.00 dB" },
        { "Dry_Wet", "Dry-Wet", "%", 100.0f, 100.0f, "100.00 %" },
        { "Dry_Wet", "Dry-Wet", "%", 100.0f, 12.5f, "12.50 %" },
        { "Chain_Bypass_0", "Chain_Bypass_0", "", 0.0f, 0.0f, nullptr },
        { "Chain2_Serial_Mode", "Chain 2 Serial Mode", "", 0.0f, 0.0f, nullptr },
        { "Chain3_Serial_Mode", "Chain 3 Serial Mode", "", 0.0f, 0.0f, nullptr },
        { "Chain_To_Filter_2", "Chain 2 to Filter", "", 1.0f, 1.0f, nullptr },
        { "Gainer_2_Gain", "Gainer_2 Gain", "dB", -6.0f, -70.0f, "-INF dB" },
        { "Panner_1_Pan", "Panner_1 Pan", "%", 50.0f, 25.0f, "25.00 %" },
        { "Modulations_Global_Scale", "Global Mod Scale", "%", 100.0f, 100.0f, "100.00 %" },
        { "Matrix_LFO_1_to_Delay_1_Time", "Matrix_LFO_1_to_Delay_1_Time", "%", 0.0f, -50.0f, "-50.00 %" },
        { "Matrix_Dry_Wet_Global_Scale", "Matrix_Dry_Wet_Global_Scale", "%", 100.0f, 100.0f, "100.00 %" },
    };

    for (const auto& e : table)
    {
        auto* parameter = processor.parameters.getParameter (e.id);
        ASSERT_NE (parameter, nullptr) << e.id;
        EXPECT_EQ (parameter->getName (100), juce::String (e.name)) << e.id;
        EXPECT_EQ (parameter->getLabel(), juce::String (e.label)) << e.id;
        EXPECT_FLOAT_EQ (parameter->convertFrom0to1 (parameter->getDefaultValue()), e.defaultValue) << e.id;
        EXPECT_TRUE (parameter->isAutomatable()) << e.id;
        // The switches (the rows without a text of their own) are boolean for
        // hosts; every other parameter here is continuous.
        EXPECT_EQ (parameter->isDiscrete(), e.text == nullptr) << e.id;
        EXPECT_EQ (parameter->isBoolean(), e.text == nullptr) << e.id;
        if (e.text != nullptr)
            EXPECT_EQ (parameter->getText (parameter->convertTo0to1 (e.value), 100), juce::String (e.text)) << e.id;
    }
}

TEST_F (ProcessorConstructionTest, FreshInstanceStartsWithChainOneAlone)
{
    EXPECT_EQ (processor.getNumChains(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (processor.getChain (i).getNumModules(), 4);

    EXPECT_EQ (get (processor, "Chain_Bypass_0"), 0.0f);
    EXPECT_EQ (get (processor, "Chain_Bypass_1"), 1.0f);
    EXPECT_EQ (get (processor, "Chain_Bypass_2"), 1.0f);
    EXPECT_EQ (processor.parameters.getParameter ("Chain_Bypass_3"), nullptr);
    EXPECT_EQ (processor.parameters.getParameter ("Chain1_Serial_Mode"), nullptr);
    EXPECT_EQ (get (processor, "Gainer_1_Gain"), 0.0f);
    EXPECT_EQ (get (processor, "Gainer_2_Gain"), -6.0f);
    EXPECT_EQ (get (processor, "Gainer_3_Gain"), -6.0f);
    EXPECT_EQ (get (processor, "Dry_Wet"), 100.0f);
    EXPECT_EQ (get (processor, "Global_Gain"), 0.0f);
    for (int n = 1; n <= 3; ++n)
        EXPECT_EQ (get (processor, "Chain_To_Filter_" + juce::String (n)), 1.0f);
    EXPECT_EQ (processor.currentPresetName, "INIT");
    EXPECT_TRUE (processor.currentPresetFile.isEmpty());
    EXPECT_EQ (processor.parameters.state.getType().toString(), "Corvane");
}

TEST_F (ProcessorConstructionTest, TargetsModsBufferAndDirectoryAgree)
{
    const auto rows = expectedTargetRows();
    EXPECT_EQ (processor.getModulationMatrix().getTargetIDs(), rows);

    ASSERT_EQ (processor.modsBuffer.getNumProperties(), rows.size());
    for (int i = 0; i < rows.size(); ++i)
        EXPECT_EQ (processor.modsBuffer.getPropertyName (i).toString(), rows[i]);
    EXPECT_EQ (processor.modsBuffer.getPropertyName (rows.size() - 1).toString(), "Dry_Wet");

    EXPECT_EQ (processor.delayParamIDs[1], juce::StringArray ({ "Delay_1_Synced_Time", "Delay_2_Synced_Time", "Delay_3_Synced_Time" }));
    EXPECT_EQ (processor.pitchShifterParamIDs[2][1], "Pitch_Shifter_2_Feedback");
    EXPECT_EQ (processor.lfoParamIDs[4][3], "LFO_4_High_Rate_Enable");
    EXPECT_EQ (processor.macroParamIDs, juce::StringArray ({ "Macro_1_Offset", "Macro_2_Offset", "Macro_3_Offset" }));
    EXPECT_EQ (processor.chainBypassIDs, juce::StringArray ({ "Chain_Bypass_0", "Chain_Bypass_1", "Chain_Bypass_2" }));
    EXPECT_EQ (processor.filterParamIDs, juce::StringArray ({ "Filter_Mode", "Filter_Cut", "Filter_Res" }));

    // Chain 2's delay time (the third modulatable parameter of chain 2).
    const auto& delay2Time = processor.chainMatrixIDs[6 + 2];
    ASSERT_EQ (delay2Time.size(), 8);
    EXPECT_EQ (delay2Time[0], "Matrix_LFO_1_to_Delay_2_Time");
    EXPECT_EQ (delay2Time[6], "Matrix_Macro_3_to_Delay_2_Time");
    EXPECT_EQ (delay2Time[7], "Matrix_Delay_2_Time_Global_Scale");
    for (const auto& ids : processor.chainMatrixIDs)
        EXPECT_EQ (ids.size(), 8);
}
