#include "processor/SignalRouter.h"

#include <gtest/gtest.h>

namespace
{
/** A module that multiplies by a fixed factor and counts its calls. */
class ScaleModule : public velm::AudioEffectModule
{
public:
    explicit ScaleModule (float f) : AudioEffectModule ("Scale", 2), factor (f) {}
    void prepare (double, int) override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&, int) override {}
    void advanceSample() override { ++advances; }
    float processSample (float x, int) override
    {
        ++processed;
        return x * factor;
    }

    float factor;
    int advances = 0;
    int processed = 0;
};

struct RoutingCase
{
    const char* description;
    std::array<bool, 3> bypassed;
    bool serial2;
    bool serial3;
    std::array<bool, 3> toFilter;
    float expected; // wet output for input 1 with chain gains 2, 3, 5 and filter gain 7
    int filterCalls;
};

class SignalRouterTest : public ::testing::TestWithParam<RoutingCase>
{
protected:
    ScaleModule chain1 { 2.0f }, chain2 { 3.0f }, chain3 { 5.0f }, filter { 7.0f };
    corvane::SignalRouter router { { &chain1, &chain2, &chain3 }, filter };
};

TEST_P (SignalRouterTest, WetSampleFollowsTheRouting)
{
    const auto& c = GetParam();
    const auto plan = corvane::RoutingPlan::make (c.bypassed, c.serial2, c.serial3, c.toFilter);

    router.advanceFrame (plan);
    EXPECT_FLOAT_EQ (router.process (plan, 1.0f, 0), c.expected) << c.description;
    EXPECT_EQ (filter.processed, c.filterCalls) << c.description;

    // The filter is stepped every frame, bypassed chains never.
    EXPECT_EQ (filter.advances, 1);
    EXPECT_EQ (chain1.advances, c.bypassed[0] ? 0 : 1);
    EXPECT_EQ (chain2.advances, c.bypassed[1] ? 0 : 1);
    EXPECT_EQ (chain3.advances, c.bypassed[2] ? 0 : 1);
    EXPECT_EQ (chain1.processed, c.bypassed[0] ? 0 : 1);
}

constexpr std::array<bool, 3> none { false, false, false };

INSTANTIATE_TEST_SUITE_P (Examples, SignalRouterTest, ::testing::Values (
    RoutingCase { "chain 1 alone", { false, true, true }, false, false, none, 2.0f, 0 },
    RoutingCase { "chain 1 alone, sent", { false, true, true }, false, false, { true, false, false }, 14.0f, 1 },
    RoutingCase { "all parallel, chain 2 sent", { false, false, false }, false, false, { false, true, false }, 21.0f + 2.0f + 5.0f, 1 },
    RoutingCase { "chain 2 serial, chain 3 parallel, nothing sent", { false, false, false }, true, false, none, 6.0f + 5.0f, 0 },
    RoutingCase { "chain 3 serial on the parallel sum, sent", { false, false, false }, false, true, { true, true, true }, 7.0f * 5.0f * 5.0f, 1 },
    RoutingCase { "chain 3 serial, other sends ignored", { false, false, false }, false, true, { true, true, false }, 25.0f, 0 },
    RoutingCase { "chains 2 and 3 serial", { false, false, false }, true, true, none, 30.0f, 0 },
    RoutingCase { "chain 3 serial after chain 1 only", { false, true, false }, false, true, none, 10.0f, 0 },
    RoutingCase { "chain 3 serial with nothing before it", { true, true, false }, true, true, none, 5.0f, 0 },
    RoutingCase { "all bypassed: the filter takes the input", { true, true, true }, false, false, none, 7.0f, 1 },
    RoutingCase { "only chain 2, sent", { true, false, true }, false, false, { true, true, true }, 21.0f, 1 },
    RoutingCase { "only chain 3, not sent", { true, true, false }, false, false, none, 5.0f, 0 },
    RoutingCase { "chain 2 serial while chain 1 is bypassed takes the input", { true, false, true }, true, false, none, 3.0f, 0 },
    RoutingCase { "serial chain 1 does not reach the mix, so its send is idle", { false, false, true }, true, false, { true, false, false }, 6.0f, 0 },
    RoutingCase { "chains 1 and 3 sent together", { false, true, false }, false, false, { true, false, true }, 49.0f, 1 }));

TEST (RoutingPlanTest, SerialOutputsDoNotReachTheMix)
{
    const auto chain3Serial = corvane::RoutingPlan::make ({ false, false, false }, false, true, { true, true, true });
    EXPECT_EQ (chain3Serial.reachesMix, (std::array<bool, 3> { false, false, true }));

    const auto chain2Serial = corvane::RoutingPlan::make ({ false, false, false }, true, false, { true, true, true });
    EXPECT_EQ (chain2Serial.reachesMix, (std::array<bool, 3> { false, true, true }));

    // Serial mode of chain 3 means nothing while chain 3 is bypassed.
    const auto chain3Off = corvane::RoutingPlan::make ({ false, false, true }, false, true, none);
    EXPECT_EQ (chain3Off.reachesMix, (std::array<bool, 3> { true, true, false }));
}
} // namespace
