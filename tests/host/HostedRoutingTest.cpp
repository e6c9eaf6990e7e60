#include "host/support/HostedPlugin.h"

namespace
{
using corvane::test::HostedPluginTest;

// Chains made of plain gain stages (0, -6 and -12 dB) so their outputs can be
// told apart by level; the filter as a high-pass at 18 kHz removes anything
// sent to it from a 200 Hz test tone.
const double g1 = 1.0, g2 = std::pow (10.0, -6.0 / 20.0), g3 = std::pow (10.0, -12.0 / 20.0);
constexpr double halfPi = 1.5707963267948966;
double polynomial (double t) { return 1.0 + t * t * (0.03705 * t * t - 0.4967); }

struct RoutingCase
{
    const char* description;
    std::array<bool, 3> bypassed;
    bool serial2, serial3;
    std::array<bool, 3> toFilter;
    double expectedWet;
};

class HostedRoutingTest : public HostedPluginTest,
                          public ::testing::WithParamInterface<RoutingCase>
{
protected:
    void configure (const RoutingCase& c)
    {
        const double gains[] = { 0.0, -6.0, -12.0 };
        for (int n = 1; n <= 3; ++n)
        {
            const auto i = juce::String (n);
            set ("Pitch_Shifter_" + i + "_Mix", 0.0);
            set ("Delay_" + i + "_Mix", 0.0);
            set ("Gainer_" + i + "_Gain", gains[n - 1]);
            set ("Chain_Bypass_" + juce::String (n - 1), c.bypassed[(size_t) n - 1] ? 1.0 : 0.0);
            set ("Chain_To_Filter_" + i, c.toFilter[(size_t) n - 1] ? 1.0 : 0.0);
        }
        set ("Chain2_Serial_Mode", c.serial2 ? 1.0 : 0.0);
        set ("Chain3_Serial_Mode", c.serial3 ? 1.0 : 0.0);
        set ("Filter_Mode", 1.0);
        set ("Filter_Cut", 18000.0);
    }
};
} // namespace

TEST_P (HostedRoutingTest, OutputLevelShowsTheRouting)
{
    const auto& c = GetParam();
    configure (c);
    const auto expected = (c.expectedWet + polynomial (halfPi)) * dcBlockerMagnitude (200.0);
    EXPECT_NEAR (steadyGain (200.0), expected, 0.003) << c.description;
}

constexpr std::array<bool, 3> none { false, false, false };

INSTANTIATE_TEST_SUITE_P (Examples, HostedRoutingTest, ::testing::Values (
    RoutingCase { "chain 1 alone", { false, true, true }, false, false, none, g1 },
    RoutingCase { "chain 1 alone, sent", { false, true, true }, false, false, { true, false, false }, 0.0 },
    RoutingCase { "all parallel, only chain 2 sent", { false, false, false }, false, false, { false, true, false }, g1 + g3 },
    RoutingCase { "chain 2 serial, chain 3 parallel", { false, false, false }, true, false, none, g1 * g2 + g3 },
    RoutingCase { "chain 3 serial on the parallel sum", { false, false, false }, false, true, none, (g1 + g2) * g3 },
    RoutingCase { "chains 2 and 3 serial", { false, false, false }, true, true, none, g1 * g2 * g3 },
    RoutingCase { "all bypassed, high-pass", { true, true, true }, false, false, none, 0.0 },
    RoutingCase { "only chain 2, sent", { true, false, true }, false, false, { false, true, false }, 0.0 },
    RoutingCase { "only chain 3, not sent", { true, true, false }, false, false, none, g3 },
    RoutingCase { "chain 2 serial with chain 1 bypassed takes the input", { true, false, true }, true, false, none, g2 }));

TEST_F (HostedPluginTest, AllChainsBypassedRunTheInputThroughTheFilter)
{
    for (int n = 0; n < 3; ++n)
        set ("Chain_Bypass_" + juce::String (n), 1.0);
    set ("Filter_Mode", 0.0); // low-pass at 11 kHz passes a 200 Hz tone

    const auto wet = steadyGain (200.0) / dcBlockerMagnitude (200.0);
    EXPECT_NEAR (wet, 1.0, 0.01);
}

TEST_F (HostedPluginTest, DryWetGivesEqualPowerFigures)
{
    // Chain 1 alone as a unity gain stage, so dry and wet are the same tone.
    set ("Pitch_Shifter_1_Mix", 0.0);
    set ("Delay_1_Mix", 0.0);
    set ("Chain_To_Filter_1", 0.0);

    struct Case { double dryWet; double gain; };
    const Case cases[] = {
        { 0.0, 1.0 + polynomial (halfPi) },
        { 50.0, 2.0 * 0.7077 },
        { 100.0, polynomial (halfPi) + 1.0 },
    };

    for (const auto& c : cases)
    {
        set ("Dry_Wet", c.dryWet);
        EXPECT_NEAR (steadyGain (200.0) / dcBlockerMagnitude (200.0), c.gain, 0.002) << c.dryWet;
    }
}
