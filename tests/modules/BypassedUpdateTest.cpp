// A bypassed chain's modules get updateWhileBypassed() instead of the full
// update every block. Whatever they leave for later must come out the same:
// after parameter moves during the bypass, a module updated the short way
// must sound exactly like one that got every full update.

#include "ModuleTestSupport.h"

#include "modules/GainerModule.h"
#include "modules/PannerModule.h"
#include "modules/PitchShifterModule.h"
#include "modules/SimpleDelayModule.h"

#include <gtest/gtest.h>

#include <functional>

namespace corvane::test
{
namespace
{
struct BypassCase
{
    const char* name;
    std::function<std::unique_ptr<velm::AudioEffectModule>()> make;
    std::vector<std::pair<const char*, float>> setUp;
    // Per bypassed block, the parameters moved before its update.
    std::vector<std::vector<std::pair<const char*, float>>> moves;
};

std::vector<BypassCase> cases()
{
    return {
        { "PitchShifter", [] { return std::make_unique<velm::PitchShifterModule> ("Pitch_Shifter_1", 2); },
          // A long circle read fast leaves the phase far in; the circle then
          // shrinks below it, grows and shrinks again: wrapping once at the
          // end would leave the phase elsewhere than wrapping as it came.
          { { "Pitch_Shifter_1_Size", 200.0f }, { "Pitch_Shifter_1_Pitch", 12.0f } },
          { { { "Pitch_Shifter_1_Size", 61.0f } }, { { "Pitch_Shifter_1_Size", 170.0f }, { "Pitch_Shifter_1_Pitch", 5.0f } },
            { { "Pitch_Shifter_1_Mix", 40.0f } }, { { "Pitch_Shifter_1_Feedback", 70.0f } },
            { { "Pitch_Shifter_1_Size", 90.0f } } } },
        { "Delay", [] { return std::make_unique<velm::SimpleDelayModule> ("Delay_1", 2); },
          { { "Delay_1_Mix", 50.0f }, { "Delay_1_Feed", 30.0f } },
          { { { "Delay_1_Time", 400.0f } }, { { "Delay_1_Mix", 70.0f }, { "Delay_1_Feed", 50.0f } },
            { { "Delay_1_Time", 35.0f }, { "Delay_1_PingPong", 1.0f } }, { { "Delay_1_Mix", 20.0f } } } },
        { "Gainer", [] { return std::make_unique<velm::GainerModule> ("Gainer_1", 2); },
          {},
          { { { "Gainer_1_Gain", -30.0f } }, { { "Gainer_1_Gain", -2.0f } }, { { "Gainer_1_Gain", -12.0f } } } },
        { "Panner", [] { return std::make_unique<velm::PannerModule> ("Panner_1", 2); },
          {},
          { { { "Panner_1_Pan", 10.0f } }, { { "Panner_1_Pan", 90.0f } }, { { "Panner_1_Pan", 65.0f } } } },
    };
}

TEST (BypassedUpdate, LeavesAModuleSoundingAsEveryFullUpdateWould)
{
    for (const auto& c : cases())
    {
        SCOPED_TRACE (c.name);
        TestProcessor fullTree, shortTree;
        auto full = c.make();
        auto skipped = c.make();
        full->createParameters (fullTree.tree);
        skipped->createParameters (shortTree.tree);
        full->prepare (48000.0, 256);
        skipped->prepare (48000.0, 256);

        const auto input = noise (6000, 0.4f, 5);
        auto slice = [&input] (size_t from, size_t to)
        {
            StereoSignal part (to - from);
            std::copy (input.left.begin() + (ptrdiff_t) from, input.left.begin() + (ptrdiff_t) to, part.left.begin());
            std::copy (input.right.begin() + (ptrdiff_t) from, input.right.begin() + (ptrdiff_t) to, part.right.begin());
            return part;
        };
        const auto start = slice (0, 3000);
        const auto rest = slice (3000, input.size());

        for (const auto& [id, value] : c.setUp)
        {
            setParameter (fullTree.tree, id, value);
            setParameter (shortTree.tree, id, value);
        }

        // Running first, so phases, lines and ramps stand somewhere.
        EXPECT_EQ (renderPerSample (*full, start, { 256 }).left, renderPerSample (*skipped, start, { 256 }).left);

        for (const auto& block : c.moves)
        {
            for (const auto& [id, value] : block)
            {
                setParameter (fullTree.tree, id, value);
                setParameter (shortTree.tree, id, value);
            }
            full->updateFromParameters();
            skipped->updateWhileBypassed();
        }

        const auto a = renderPerSample (*full, rest, { 256 });
        const auto b = renderPerSample (*skipped, rest, { 256 });
        EXPECT_EQ (a.left, b.left);
        EXPECT_EQ (a.right, b.right);
    }
}
} // namespace
} // namespace corvane::test
