#include "ModulationRig.h"

#include "modulation/MacroModulator.h"

#include <gtest/gtest.h>

namespace corvane::test
{
namespace
{

/** A fixed source "LFO_1" ahead of Macro_1, and one plain target "Dry_Wet". */
class MacroModulatorTest : public ::testing::Test
{
protected:
    MacroModulatorTest()
    {
        rig.matrix.addTarget ("Dry_Wet");
        rig.finish();
    }

    float valueAfterOneFrame (float sourceValue)
    {
        rig.matrix.update();
        source.set (sourceValue);
        rig.matrix.advanceSources();
        return macro.getValue();
    }

    ModulationRig rig;
    FixedSource& source = rig.addSource<FixedSource> ("LFO_1");
    velm::MacroModulator& macro = rig.addSource<velm::MacroModulator> ("Macro_1");
};

TEST_F (MacroModulatorTest, OffsetMovedTowardTheTop)
{
    const struct
    {
        float offset;
        float routing; // percent
        float sourceValue;
        float expected;
    } cases[] = {
        { 50.0f, 100.0f, 1.0f, 1.0f },
        { 50.0f, 100.0f, 0.0f, 0.5f },
        { 30.0f, 100.0f, 0.5f, 0.65f },  // (30 + 0.5 * 70) / 100
        { 30.0f, -100.0f, 0.5f, 0.65f }, // an inverted source at 0.5 is 0.5 as well
        { 30.0f, -100.0f, 1.0f, 0.3f },
        { 0.0f, 0.0f, 1.0f, 0.0f },
        { 50.0f, 0.0f, 1.0f, 0.5f },
        { 100.0f, 100.0f, 1.0f, 1.0f },
    };

    for (const auto& c : cases)
    {
        rig.set ("Macro_1_Offset", c.offset);
        rig.route ("LFO_1", "Macro_1_Offset", c.routing);
        EXPECT_NEAR (valueAfterOneFrame (c.sourceValue), c.expected, 1e-6f)
            << "offset " << c.offset << ", routing " << c.routing << ", source " << c.sourceValue;
    }
}

TEST_F (MacroModulatorTest, KnobChangesArriveAtTheNextBlockUnlessModulated)
{
    rig.set ("Macro_1_Offset", 40.0f);
    EXPECT_FLOAT_EQ (valueAfterOneFrame (0.0f), 0.4f);

    rig.set ("Macro_1_Offset", 60.0f);
    rig.matrix.advanceSources();
    EXPECT_FLOAT_EQ (macro.getValue(), 0.4f) << "unmodulated: the block's value holds";

    rig.route ("LFO_1", "Macro_1_Offset", 100.0f);
    rig.matrix.update();
    source.set (0.0f);
    rig.set ("Macro_1_Offset", 80.0f);
    rig.matrix.advanceSources();
    EXPECT_NEAR (macro.getValue(), 0.8f, 1e-6f) << "modulated: the raw knob value is read every frame";
}

TEST_F (MacroModulatorTest, ZeroMacroAddsNothingPositiveAndEverythingNegative)
{
    rig.set ("Macro_1_Offset", 0.0f);
    rig.route ("Macro_1", "Dry_Wet", 100.0f);
    valueAfterOneFrame (0.0f);
    EXPECT_EQ (macro.getValue(), 0.0f);
    EXPECT_EQ (rig.matrix.valueOf ("Dry_Wet"), 0.0f);

    rig.route ("Macro_1", "Dry_Wet", -100.0f);
    valueAfterOneFrame (0.0f);
    EXPECT_EQ (rig.matrix.valueOf ("Dry_Wet"), 1.0f);
}

TEST_F (MacroModulatorTest, Parameter)
{
    auto& offset = rig.parameter ("Macro_1_Offset");
    EXPECT_EQ (offset.getName (100), "Macro_1 Offset");
    EXPECT_EQ (offset.getLabel(), "%");
    EXPECT_EQ (offset.getCurrentValueAsText(), "0.00 %");
    rig.set ("Macro_1_Offset", 50.0f);
    EXPECT_EQ (offset.getCurrentValueAsText(), "50.00 %");

    EXPECT_EQ (macro.getParameterID (0), "Macro_1_Offset");
    EXPECT_EQ (macro.getParameterID (1), "");
    EXPECT_EQ (macro.getModulatableParameterIDs(), juce::StringArray ("Macro_1_Offset"));
}

} // namespace
} // namespace corvane::test
