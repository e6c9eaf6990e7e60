#include "modules/ParameterFactory.h"
#include "support/TestProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace corvane::test;

namespace
{
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();

class ParameterFactoryTest : public ::testing::Test
{
protected:
    TestProcessor processor;

    // A delay-time-like parameter: 1..1000 in steps of 1, skew 0.5, default 120.
    std::atomic<float>* raw = velm::addParameter (processor.tree, { "Time", "Time", "Ms", 1.0f, 1000.0f, 1.0f, 0.5f, 120.0f,
                                                                   velm::roundedText ("Ms") });
    juce::RangedAudioParameter& parameter = *processor.tree.getParameter ("Time");
};
} // namespace

TEST_F (ParameterFactoryTest, SkewedMappingAndStepsAreJucesOwn)
{
    // start + (end - start) * p^(1 / skew), snapped to the step.
    parameter.setValueNotifyingHost (0.25f);
    EXPECT_EQ (raw->load(), 63.0f); // 1 + 999 * 0.0625 = 63.44
    // 250.75 snaps to 251 first: sqrt (250 / 999).
    EXPECT_NEAR (parameter.convertTo0to1 (250.75f), 0.5002502f, 1e-6f);
    EXPECT_EQ (parameter.getNumSteps(), 1000);
    EXPECT_EQ (parameter.getText (0.5f, 100), "251 Ms");
}

TEST_F (ParameterFactoryTest, NotANumberGivesTheDefaultWhereverItComesFrom)
{
    parameter.setValueNotifyingHost (0.9f);

    // A host's automation.
    parameter.setValueNotifyingHost (notANumber);
    EXPECT_EQ (raw->load(), 120.0f);
    EXPECT_EQ (parameter.getValue(), parameter.convertTo0to1 (120.0f));

    // A host's text field.
    EXPECT_EQ (parameter.getValueForText ("nan"), parameter.convertTo0to1 (120.0f));
    EXPECT_EQ (parameter.getValueForText ("-nan Ms"), parameter.convertTo0to1 (120.0f));

    // A saved state or preset: the tree's value goes through the same mapping.
    processor.tree.state = juce::ValueTree ("State");
    parameter.setValueNotifyingHost (0.9f);
    auto state = processor.tree.copyState();
    state.getChildWithProperty ("id", "Time").setProperty ("value", "nan", nullptr);
    processor.tree.replaceState (state);
    EXPECT_EQ (raw->load(), 120.0f);

    // Infinities were already brought to the ends of the range.
    EXPECT_EQ (parameter.getValueForText ("inf"), 1.0f);
    EXPECT_EQ (parameter.getValueForText ("-inf"), 0.0f);
}
