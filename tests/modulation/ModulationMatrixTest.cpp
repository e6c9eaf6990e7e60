/*
 * Checks how the modulation matrix turns source values, routing amounts and scales into one value
 * per target row, and how it numbers rows and columns. The fixture tests set parameters through a
 * rig, give two sources fixed values and read rows back by index or ID, after update() where the
 * value is not live. A longer test drives seven sources frame by frame against a row sum worked
 * out in the test itself. Matrix parameters exist only after finish(), so sources and targets are
 * registered before it.
 */
#include "ModulationRig.h"

#include "modulation/LFOModulator.h"

#include <gtest/gtest.h>

namespace corvane::test
{
namespace
{

/** Two fixed sources and two targets: row 0 "Delay_1_Time", row 1 "Delay_1_Mix". */
class ModulationMatrixTest : public ::testing::Test
{
protected:
    // The sources are already in the matrix here: member initialisers run before this body in
    // declaration order, so LFO_1 is column 0 and LFO_2 column 1. That is also why the rig must be
    // declared above the two references. finish() comes last because it creates the parameters for
    // the sources and targets known by then.
    ModulationMatrixTest()
    {
        rig.matrix.addTarget ("Delay_1_Time");
        rig.matrix.addTarget ("Delay_1_Mix");
        rig.finish();
    }

    ModulationRig rig;
    FixedSource& first = rig.addSource<FixedSource> ("LFO_1");
    FixedSource& second = rig.addSource<FixedSource> ("LFO_2");
};

struct RowCase
{
    const char* label;
    float amountFirst, amountSecond; // percent
    float valueFirst, valueSecond;
    float rowScale, globalScale; // percent
    float expected;
};

// A positive amount adds amount * value, a negative one |amount| * (1 - value); the sum is then
// scaled and held within 0 to 1. For -50 % at 0.25 that is 0.5 * 0.75 = 0.375.
TEST_F (ModulationMatrixTest, RowValueArithmetic)
{
    const RowCase cases[] = {
        { "positive amount follows the source", 100.0f, 0.0f, 0.25f, 0.0f, 100.0f, 100.0f, 0.25f },
        { "negative amount inverts the source", -100.0f, 0.0f, 0.25f, 0.0f, 100.0f, 100.0f, 0.75f },
        { "half negative amount", -50.0f, 0.0f, 0.25f, 0.0f, 100.0f, 100.0f, 0.375f },
        { "opposite amounts add up", 100.0f, -100.0f, 0.5f, 0.5f, 100.0f, 100.0f, 1.0f },
        { "sum above one is clamped", 100.0f, 100.0f, 0.8f, 0.8f, 100.0f, 100.0f, 1.0f },
        { "row and global scale multiply", 100.0f, 0.0f, 1.0f, 0.0f, 50.0f, 50.0f, 0.25f },
        { "mixed signs below one", 30.0f, -20.0f, 0.5f, 0.25f, 100.0f, 100.0f, 0.3f }, // 0.15 + 0.2 * 0.75
        { "global scale zero", 100.0f, 100.0f, 1.0f, 1.0f, 100.0f, 0.0f, 0.0f },
        { "row scale zero", 100.0f, 100.0f, 1.0f, 1.0f, 0.0f, 100.0f, 0.0f },
        { "no routing", 0.0f, 0.0f, 1.0f, 1.0f, 100.0f, 100.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // All cases share one matrix, so each pass sets both amounts, both scales and both
        // sources; anything left out would carry over from the case before.
        rig.route ("LFO_1", "Delay_1_Time", c.amountFirst);
        rig.route ("LFO_2", "Delay_1_Time", c.amountSecond);
        rig.set ("Matrix_Delay_1_Time_Global_Scale", c.rowScale);
        rig.set ("Modulations_Global_Scale", c.globalScale);
        first.set (c.valueFirst);
        second.set (c.valueSecond);
        rig.matrix.update();

        EXPECT_NEAR (rig.matrix.value (0), c.expected, 1e-6f);
        EXPECT_NEAR (rig.matrix.valueOf ("Delay_1_Time"), c.expected, 1e-6f);
        EXPECT_EQ (rig.matrix.value (1), 0.0f) << "an unrouted row stays at 0";
    }
}

TEST_F (ModulationMatrixTest, GlobalScaleZeroSilencesEveryRow)
{
    // Without the global scale both rows would stand at 1: row 0 from 100 % of 1, row 1 from an
    // inverted 0. The zeros below therefore come from the scale alone.
    rig.route ("LFO_1", "Delay_1_Time", 100.0f);
    rig.route ("LFO_2", "Delay_1_Mix", -100.0f);
    rig.set ("Modulations_Global_Scale", 0.0f);
    first.set (1.0f);
    second.set (0.0f);
    rig.matrix.update();

    EXPECT_EQ (rig.matrix.value (0), 0.0f);
    EXPECT_EQ (rig.matrix.value (1), 0.0f);
    // The modulated flag ignores the global scale: the rows still carry routings.
    EXPECT_TRUE (rig.matrix.isRowModulated (0));
}

TEST_F (ModulationMatrixTest, ModulatedFlagFollowsAmountsAndRowScale)
{
    rig.matrix.update();
    EXPECT_FALSE (rig.matrix.isRowModulated (0)) << "untouched matrix";

    // Opposite amounts of equal size do not cancel for the flag: it asks whether amounts are
    // nonzero, not what they add up to.
    rig.route ("LFO_1", "Delay_1_Time", 100.0f);
    rig.route ("LFO_2", "Delay_1_Time", -100.0f);
    rig.matrix.update();
    EXPECT_TRUE (rig.matrix.isRowModulated (0));
    EXPECT_FALSE (rig.matrix.isRowModulated (1));

    rig.set ("Matrix_Delay_1_Time_Global_Scale", 0.0f);
    rig.matrix.update();
    EXPECT_FALSE (rig.matrix.isRowModulated (0)) << "a row scale of 0 switches the row off";
}

TEST_F (ModulationMatrixTest, OwnerFlagComesFromItsRows)
{
    ModulationRig own;
    auto& lfo = own.addSource<velm::LFOModulator> ("LFO_1");
    own.finish();

    own.matrix.update();
    EXPECT_FALSE (lfo.getIsModulated());

    // The LFO feeds its own Wave row, so it is both the source and the owner of the target.
    own.route ("LFO_1", "LFO_1_Wave", 10.0f);
    own.matrix.update();
    EXPECT_TRUE (lfo.getIsModulated()) << "update() refreshes the sources after the amounts";
}

// Each routing counts with its magnitude, since a negative one peaks when its source is at 0: 60 %
// and -30 % reach 0.6 + 0.3 = 0.9, and half the global scale leaves 0.45.
TEST_F (ModulationMatrixTest, DepthIsTheLargestReachableValue)
{
    rig.route ("LFO_1", "Delay_1_Time", 60.0f);
    rig.route ("LFO_2", "Delay_1_Time", -30.0f);
    // depth reads the live parameters: no update() needed.
    EXPECT_NEAR (rig.matrix.depth ("Delay_1_Time"), 0.9f, 1e-6f);

    rig.set ("Modulations_Global_Scale", 50.0f);
    EXPECT_NEAR (rig.matrix.depth ("Delay_1_Time"), 0.45f, 1e-6f);

    rig.route ("LFO_2", "Delay_1_Time", -100.0f);
    rig.set ("Modulations_Global_Scale", 100.0f);
    EXPECT_EQ (rig.matrix.depth ("Delay_1_Time"), 1.0f) << "clamped";

    rig.set ("Matrix_Delay_1_Time_Global_Scale", 0.0f);
    EXPECT_EQ (rig.matrix.depth ("Delay_1_Time"), 0.0f);

    EXPECT_EQ (rig.matrix.depth ("Delay_1_Mix"), 0.0f);
    EXPECT_EQ (rig.matrix.depth ("Not_A_Target"), 0.0f);
    EXPECT_EQ (rig.matrix.valueOf ("Not_A_Target"), 0.0f);
    EXPECT_EQ (rig.matrix.depth ("delay_1_time"), 0.0f) << "IDs compare exactly";
}

TEST_F (ModulationMatrixTest, ResetAllLeavesTheGlobalScaleAlone)
{
    rig.route ("LFO_1", "Delay_1_Time", 40.0f);
    rig.route ("LFO_2", "Delay_1_Mix", -75.5f);
    rig.set ("Matrix_Delay_1_Time_Global_Scale", 20.0f);
    rig.set ("Matrix_Delay_1_Mix_Global_Scale", 0.0f);
    rig.set ("Modulations_Global_Scale", 35.0f);

    rig.matrix.resetAll();

    // With two sources, columns 0 and 1 are routing amounts that go back to 0, and column 2 is the
    // row scale, which goes back to 100.
    for (int row = 0; row < 2; ++row)
    {
        for (int column = 0; column < 2; ++column)
            EXPECT_EQ (rig.get (rig.matrix.parameterID (row, column)), 0.0f) << row << "," << column;
        EXPECT_EQ (rig.get (rig.matrix.parameterID (row, 2)), 100.0f) << row;
    }
    EXPECT_EQ (rig.get ("Modulations_Global_Scale"), 35.0f);
}

TEST_F (ModulationMatrixTest, ParameterIDsAndTexts)
{
    // The column index runs over the sources and then the row's scale; outside that the ID is
    // empty.
    EXPECT_EQ (rig.matrix.parameterID (0, 0), "Matrix_LFO_1_to_Delay_1_Time");
    EXPECT_EQ (rig.matrix.parameterID (1, 1), "Matrix_LFO_2_to_Delay_1_Mix");
    EXPECT_EQ (rig.matrix.parameterID (0, 2), "Matrix_Delay_1_Time_Global_Scale");
    EXPECT_EQ (rig.matrix.parameterID (0, 3), "") << "past the scale column";
    EXPECT_EQ (rig.matrix.parameterID (2, 0), "") << "past the last row";
    EXPECT_EQ (rig.matrix.parameterID (-1, 0), "");
    EXPECT_EQ (rig.matrix.parameterID (0, -1), "");

    auto& amount = rig.parameter ("Matrix_LFO_1_to_Delay_1_Time");
    EXPECT_EQ (amount.getName (100), "Matrix_LFO_1_to_Delay_1_Time");
    EXPECT_EQ (amount.getLabel(), "%");
    EXPECT_EQ (amount.getNormalisableRange().start, -100.0f);
    EXPECT_EQ (amount.getCurrentValueAsText(), "0.00 %");

    auto& global = rig.parameter ("Modulations_Global_Scale");
    EXPECT_EQ (global.getName (100), "Global Mod Scale");
    EXPECT_EQ (global.getCurrentValueAsText(), "100.00 %");
}

/** A source that reads the row of its one target as it advances, as LFOs and
    macros do, then takes the next value of a fixed sequence. */
class ReadingSource : public velm::Modulator
{
public:
    using velm::Modulator::Modulator;

    juce::StringArray getModulatableParameterIDs() const override { return { getName() + "_Depth" }; }
    void prepare (double, int) override {}

    // Reads before it moves, so read[n] is the row as seen in frame n. The push comes first, so
    // the first call takes sequence[1]. The sequence must be filled by then, as its size is the
    // divisor.
    void advanceSample() override
    {
        read.push_back (modulationValue (0));
        value = sequence[read.size() % sequence.size()];
    }

    std::vector<float> sequence;
    std::vector<float> read;
};

// Rows read while the sources advance see the earlier sources at this frame's
// value and the later ones at the last frame's; the other rows, read after
// the frame's sources have all moved, see every source at this frame's value.
// Either way the row sum is taken term by term in source order.
TEST (ModulationMatrixSourceRows, EveryRowFollowsTheRowSumExactly)
{
    ModulationRig rig;
    constexpr int numModuleRows = 6;
    for (int t = 0; t < numModuleRows; ++t)
        rig.matrix.addTarget ("T" + juce::String (t + 1));
    std::vector<ReadingSource*> sources;
    for (int i = 0; i < 7; ++i)
    {
        auto& source = rig.addSource<ReadingSource> ("S" + juce::String (i + 1));
        juce::Random random (i + 11);
        // Lengths of 37 to 43 keep the sources from sharing a short cycle, and a fixed seed per
        // source makes a failure repeatable.
        for (int k = 0; k < 37 + i; ++k)
            source.sequence.push_back (random.nextFloat());
        source.read.reserve (400);
        sources.push_back (&source);
    }
    rig.finish();

    // Mixed signs, zeros and odd sizes; S7's row and T6 stay unrouted.
    juce::StringArray rows;
    for (int target = 0; target < 6; ++target)
        rows.add ("S" + juce::String (target + 1) + "_Depth");
    for (int target = 0; target < numModuleRows - 1; ++target)
        rows.add ("T" + juce::String (target + 1));

    for (int r = 0; r < rows.size(); ++r)
    {
        for (int source = 0; source < 7; ++source)
        {
            // Gives -5 to 5 times 13.37, so amounts lie within 66.85 % either way. Row 1 with
            // source 3 gives (7 + 9) % 11 - 5 = 0, an unrouted cell inside a routed row.
            const auto amount = (float) (((r * 7 + source * 3) % 11) - 5) * 13.37f;
            rig.route ("S" + juce::String (source + 1), rows[r], amount);
        }
        rig.set ("Matrix_" + rows[r] + "_Global_Scale", 40.0f + 5.5f * (float) r);
    }
    rig.set ("Modulations_Global_Scale", 85.0f);
    rig.matrix.update();

    // What each source last produced, starting at 0 before the first frame. expectedValue captures
    // it by reference, so each call sees the values as they stand at that moment.
    std::vector<float> values (7, 0.0f);
    auto expectedValue = [&] (const juce::String& row)
    {
        float sum = 0.0f;
        bool routed = false;
        for (size_t k = 0; k < 7; ++k)
        {
            const auto amount = rig.get ("Matrix_S" + juce::String ((int) k + 1) + "_to_" + row) * 0.01f;
            routed = routed || amount != 0.0f;
            // Float addition depends on order and the comparisons are exact, so the terms must be
            // added in source order, as the matrix does.
            sum += std::abs (amount) * (amount < 0.0f ? 1.0f - values[k] : values[k]);
        }
        const auto scale = rig.get ("Matrix_" + row + "_Global_Scale") * 0.01f;
        return routed ? juce::jlimit (0.0f, 1.0f, sum * scale * (rig.get ("Modulations_Global_Scale") * 0.01f)) : 0.0f;
    };

    for (int frame = 0; frame < 300; ++frame)
    {
        rig.matrix.advanceSources();

        for (size_t i = 0; i < 7; ++i)
        {
            const auto row = "S" + juce::String ((int) i + 1) + "_Depth";
            // While source i is checked, values holds this frame's results for the sources before
            // i and last frame's for i and those after it. The new value must therefore be stored
            // after the comparison.
            ASSERT_EQ (sources[i]->read[(size_t) frame], expectedValue (row)) << "source " << i + 1 << ", frame " << frame;
            values[i] = sources[i]->getValue();
        }

        for (int t = 0; t < numModuleRows; ++t)
        {
            const auto row = "T" + juce::String (t + 1);
            ASSERT_EQ (rig.matrix.value (rig.matrix.findRow (row)), expectedValue (row)) << row << ", frame " << frame;
        }
    }
}

TEST (ModulationMatrixRegistration, NewTargetsFollowTheExistingRows)
{
    ModulationRig rig;
    for (int i = 0; i < 5; ++i)
        rig.matrix.addTarget ("Target_" + juce::String (i));

    velm::LFOModulator lfo ("LFO_1");
    lfo.registerTargets (rig.matrix, lfo.getModulatableParameterIDs());

    // Rows 0 to 4 are taken, so the LFO's two parameters get 5 and 6 in the order of its ID list,
    // and the next target gets 7.
    EXPECT_EQ (lfo.getTargetRows(), (std::vector<int> { 5, 6 }));
    EXPECT_EQ (lfo.getMatrix(), &rig.matrix);
    EXPECT_EQ (rig.matrix.getTargetIDs()[5], "LFO_1_Rate");
    EXPECT_EQ (rig.matrix.getTargetIDs()[6], "LFO_1_Wave");
    EXPECT_EQ (rig.matrix.addTarget ("Dry_Wet"), 7);
}

} // namespace
} // namespace corvane::test
