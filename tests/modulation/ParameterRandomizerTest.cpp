/*
 * Tests the seeded randomizer by repeating its draws outside it. Each randomized parameter takes
 * two draws, a direction and a fraction, and the fixture makes the same draws from a second
 * juce::Random with the same seed to work out the expected value. Since the draws form one stream,
 * the checks also show which parameters were visited and in what order: a skipped or extra one
 * would shift the results after it. A listener records sets and gestures where the notifications
 * themselves matter.
 */
#include "ModulationRig.h"

#include "modulation/HostDetection.h"
#include "modulation/ParameterRandomizer.h"
#include "modules/ParameterFactory.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace corvane::test
{
namespace
{

/** Records value changes and gestures of parameters, in order. */
struct ParameterEvents : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged (int index, float) override { events.push_back ("set " + std::to_string (index)); }

    void parameterGestureChanged (int index, bool starting) override
    {
        events.push_back ((starting ? "begin " : "end ") + std::to_string (index));
    }

    std::vector<std::string> events;
};

/** Three plain parameters (continuous, stepped and skewed, fine-stepped) and a
    one-source, two-target matrix whose six parameters form the matrix group. */
class ParameterRandomizerTest : public ::testing::Test
{
protected:
    ParameterRandomizerTest()
    {
        rig.addSource<FixedSource> ("LFO_1");
        rig.matrix.addTarget ("Delay_1_Time");
        rig.matrix.addTarget ("Delay_1_Mix");
        rig.finish();

        velm::addParameter (rig.processor.tree, { "Free", "Free", {}, 0.0f, 100.0f, 0.0f, 1.0f, 50.0f, {} });
        velm::addParameter (rig.processor.tree, { "Time", "Time", "Ms", 1.0f, 1000.0f, 1.0f, 0.5f, 120.0f, {} });
        velm::addParameter (rig.processor.tree, { "Mix", "Mix", "%", 0.0f, 100.0f, 0.01f, 1.0f, 25.0f, {} });

        // With one source, column 0 is the routing amount and column 1 the row scale, which gives
        // four IDs, row by row; the global scale is not among them. The matrix tests rely on this
        // order for their draws.
        for (int row = 0; row < 2; ++row)
            for (int column = 0; column < 2; ++column)
                matrixIDs.add (rig.matrix.parameterID (row, column));
    }

    // The listener has to come off here, while it and the parameters both exist: events is
    // declared after the rig and so is destroyed before it, which would leave the parameters with
    // a dangling pointer.
    ~ParameterRandomizerTest() override
    {
        for (auto* p : observed)
            p->removeListener (&events);
    }

    void observe (const juce::StringArray& ids)
    {
        for (const auto& id : ids)
        {
            observed.push_back (&rig.parameter (id));
            observed.back()->addListener (&events);
        }
    }

    /** The parameter's own value. (The tree's raw value of a skewed, stepped
        parameter starts unsnapped, 120.000008 for 120, until it is first set.) */
    float valueOf (const juce::String& id) const
    {
        const auto& p = rig.parameter (id);
        return p.convertFrom0to1 (p.getValue());
    }

    std::map<juce::String, float> snapshot (const juce::StringArray& ids) const
    {
        std::map<juce::String, float> values;
        for (const auto& id : ids)
            values[id] = valueOf (id);
        return values;
    }

    /** What a parameter at `before` becomes, worked out from the same two
        draws of an independent generator. */
    float expectedAfter (juce::Random& reference, const juce::String& id, float before, float amount) const
    {
        const auto range = rig.parameter (id).getNormalisableRange();
        // The direction is drawn before the fraction, and both are drawn whatever the amount, so
        // each parameter uses up exactly two draws.
        const auto up = reference.nextBool();
        const auto fraction = reference.nextFloat();
        // The move is a share of the room left on the chosen side, so with an amount of at most 1
        // it stays in range. From 50 in 0 to 100, with amount 0.35 and fraction 0.5, going up
        // gives 50 + 50 * 0.35 * 0.5 = 58.75.
        const auto target = up ? before + (range.end - before) * amount * fraction
                               : before - (before - range.start) * amount * fraction;
        return range.snapToLegalValue (target);
    }

    // The IDs must be listed in the order the randomizer visits them, without those it skips,
    // because one generator serves them all.
    void expectIndependentResults (juce::int64 seed, const juce::StringArray& ids, const std::map<juce::String, float>& before, float amount)
    {
        juce::Random reference (seed);
        for (const auto& id : ids)
        {
            const auto range = rig.parameter (id).getNormalisableRange();
            // The tolerance is a hundred-thousandth of the range, about 0.01 for Time and 0.001
            // for Mix, so landing one step off still fails.
            EXPECT_NEAR (valueOf (id), expectedAfter (reference, id, before.at (id), amount), (range.end - range.start) * 1e-5f) << id;
        }
    }

    ModulationRig rig;
    juce::StringArray plainIDs { "Free", "Time", "Mix" };
    juce::StringArray matrixIDs;
    ParameterEvents events;
    std::vector<juce::RangedAudioParameter*> observed;
};

TEST_F (ParameterRandomizerTest, SameSeedAndOrderGiveTheSameIndependentlyComputedResults)
{
    velm::ParameterRandomizer randomizer (rig.processor.tree, false);
    for (const auto& id : plainIDs)
        randomizer.addToGroup (0, id);

    for (const auto amount : { 1.0f, 0.35f })
    {
        SCOPED_TRACE (amount);
        const auto defaults = snapshot (plainIDs);

        randomizer.setSeed (20240611);
        randomizer.randomizeGroup (0, amount);
        expectIndependentResults (20240611, plainIDs, defaults, amount);
        const auto first = snapshot (plainIDs);

        // The result depends on the value before, so the same seed is not enough: the parameters
        // must also return to their defaults before the second run.
        for (const auto& [id, v] : defaults)
            rig.set (id, v);
        randomizer.setSeed (20240611);
        randomizer.randomizeGroup (0, amount);
        EXPECT_EQ (snapshot (plainIDs), first);

        for (const auto& [id, v] : defaults)
            rig.set (id, v);
    }
}

TEST_F (ParameterRandomizerTest, AmountZeroKeepsValuesButStillSetsEveryParameter)
{
    observe (plainIDs);
    for (const auto skipGestures : { false, true })
    {
        SCOPED_TRACE (skipGestures ? "without gestures" : "with gestures");
        // The listener stays attached across both passes, so the first pass's events must go.
        events.events.clear();
        velm::ParameterRandomizer randomizer (rig.processor.tree, skipGestures);
        for (const auto& id : plainIDs)
            randomizer.addToGroup (1, id);

        const auto before = snapshot (plainIDs);
        randomizer.randomizeGroup (1, 0.0f);
        EXPECT_EQ (snapshot (plainIDs), before);

        // Each parameter's begin, set and end stay together before the next one starts; with
        // gestures skipped only the set remains.
        std::vector<std::string> expected;
        for (const auto& id : plainIDs)
        {
            const auto index = std::to_string (rig.parameter (id).getParameterIndex());
            if (! skipGestures)
                expected.push_back ("begin " + index);
            expected.push_back ("set " + index);
            if (! skipGestures)
                expected.push_back ("end " + index);
        }
        EXPECT_EQ (events.events, expected);
    }
}

TEST_F (ParameterRandomizerTest, AParameterAtTheTopOnlyMovesDown)
{
    velm::ParameterRandomizer randomizer (rig.processor.tree, false);
    randomizer.addToGroup (0, "Mix");

    // Counting both directions guards against seeds that all draw the same way, which would leave
    // one branch unchecked.
    int ups = 0, downs = 0;
    for (juce::int64 k = 1; k <= 16; ++k)
    {
        const auto seed = k * 1000003; // tiny seeds all start with the same first bool
        rig.set ("Mix", 100.0f);
        randomizer.setSeed (seed);
        randomizer.randomizeGroup (0, 1.0f);

        juce::Random reference (seed);
        if (reference.nextBool())
        {
            ++ups;
            // Going up from the top leaves no room, (100 - 100) * fraction = 0, so the value must
            // stay at exactly 100.
            EXPECT_EQ (valueOf ("Mix"), 100.0f) << "seed " << seed;
        }
        else
        {
            ++downs;
            const auto expected = (float) juce::roundToInt ((100.0f - 100.0f * reference.nextFloat()) * 100.0f) * 0.01f; // to the 0.01 step
            EXPECT_LT (valueOf ("Mix"), 100.0f) << "seed " << seed;
            EXPECT_NEAR (valueOf ("Mix"), expected, 1e-4f) << "seed " << seed;
        }
    }
    EXPECT_GT (ups, 0);
    EXPECT_GT (downs, 0);
}

TEST_F (ParameterRandomizerTest, UnknownIDsAreSkippedWithoutDrawing)
{
    velm::ParameterRandomizer randomizer (rig.processor.tree, false);
    // Stands before Time in the group: if it took draws, Time would get the third and fourth
    // instead of the first two, and the check below would fail.
    randomizer.addToGroup (0, "Not_A_Parameter");
    randomizer.addToGroup (0, "Time");
    randomizer.addToGroup (7, "Mix"); // no such group
    randomizer.addToGroup (-1, "Mix");

    const auto before = snapshot ({ "Time" });
    randomizer.setSeed (99);
    randomizer.randomizeGroup (0, 1.0f);
    randomizer.randomizeGroup (3, 1.0f); // no such group: nothing happens
    expectIndependentResults (99, { "Time" }, before, 1.0f);

    // The group keeps the unknown ID, as only randomizing skips it. Group numbers out of range are
    // dropped, not moved to the nearest group, so Mix turns up nowhere.
    EXPECT_EQ (randomizer.getGroup (0), (juce::StringArray { "Not_A_Parameter", "Time" }));
    EXPECT_TRUE (randomizer.getGroup (1).isEmpty());
    EXPECT_TRUE (randomizer.getGroup (2).isEmpty());
}

TEST_F (ParameterRandomizerTest, UntouchedMatrixDrawsNothingAndChangesNothing)
{
    velm::ParameterRandomizer randomizer (rig.processor.tree, false);
    for (const auto& id : matrixIDs)
        randomizer.addToGroup (velm::ParameterRandomizer::matrixGroup, id);
    randomizer.addToGroup (0, "Free");
    observe (matrixIDs);

    const auto matrixBefore = snapshot (matrixIDs);
    const auto freeBefore = snapshot ({ "Free" });
    randomizer.setSeed (77);
    // An amount of 0 and a row scale of 100 count as unused, so the whole group is passed over.
    randomizer.randomizeUsedMatrix (1.0f);

    EXPECT_EQ (snapshot (matrixIDs), matrixBefore);
    EXPECT_TRUE (events.events.empty()) << "no set and no gesture";

    // The generator has not moved: the next parameter takes the seed's first draws.
    randomizer.randomizeGroup (0, 1.0f);
    expectIndependentResults (77, { "Free" }, freeBefore, 1.0f);
}

TEST_F (ParameterRandomizerTest, OnlyMatrixParametersInUseChange)
{
    velm::ParameterRandomizer randomizer (rig.processor.tree, false);
    for (const auto& id : matrixIDs)
        randomizer.addToGroup (velm::ParameterRandomizer::matrixGroup, id);

    // Each parameter is judged by its own value: the 80 % scale counts as used though its row has
    // no routing, while the Time row's scale stays at 100 though that row has one.
    rig.set ("Matrix_LFO_1_to_Delay_1_Time", 40.0f);
    rig.set ("Matrix_Delay_1_Mix_Global_Scale", 80.0f);
    const auto before = snapshot (matrixIDs);

    randomizer.setSeed (5);
    randomizer.randomizeUsedMatrix (1.0f);

    expectIndependentResults (5, { "Matrix_LFO_1_to_Delay_1_Time", "Matrix_Delay_1_Mix_Global_Scale" }, before, 1.0f);
    EXPECT_EQ (valueOf ("Matrix_Delay_1_Time_Global_Scale"), 100.0f);
    EXPECT_EQ (valueOf ("Matrix_LFO_1_to_Delay_1_Mix"), 0.0f);
}

TEST_F (ParameterRandomizerTest, AllRunsEffectsThenLFOsThenTheUsedMatrix)
{
    velm::ParameterRandomizer randomizer (rig.processor.tree, true);
    randomizer.addToGroup (0, "Free");
    randomizer.addToGroup (1, "Time");
    randomizer.addToGroup (1, "Mix");
    for (const auto& id : matrixIDs)
        randomizer.addToGroup (velm::ParameterRandomizer::matrixGroup, id);

    rig.set ("Matrix_LFO_1_to_Delay_1_Mix", -60.0f);
    // One seed covers the whole run, so its eight draws must fall to these four IDs in this order:
    // group 0, group 1, then the one matrix parameter in use.
    const juce::StringArray order { "Free", "Time", "Mix", "Matrix_LFO_1_to_Delay_1_Mix" };
    const auto before = snapshot (order);

    randomizer.setSeed (31337);
    randomizer.randomizeAll (0.5f);
    expectIndependentResults (31337, order, before, 0.5f);
}

TEST (ParameterRandomizerBasics, AmountGroupsAndHost)
{
    TestProcessor processor;
    velm::ParameterRandomizer randomizer (processor.tree, false);

    EXPECT_EQ (velm::ParameterRandomizer::groupCount, 3);
    EXPECT_EQ (randomizer.getAmount(), 1.0f);
    randomizer.setAmount (0.25f);
    EXPECT_EQ (randomizer.getAmount(), 0.25f);
    // The setter clamps instead of refusing: 2 is stored as 1 and -1 as 0.
    randomizer.setAmount (2.0f);
    EXPECT_EQ (randomizer.getAmount(), 1.0f);
    randomizer.setAmount (-1.0f);
    EXPECT_EQ (randomizer.getAmount(), 0.0f);

    EXPECT_FALSE (velm::isHostAbletonLive()) << "the test runner is no such host";
}

} // namespace
} // namespace corvane::test
