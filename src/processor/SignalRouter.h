#pragma once

#include "modules/AudioEffectModule.h"

#include <array>

namespace corvane
{

/** Which chains run, how they feed each other and which outputs go through
    the shared filter; decided once per block. */
struct RoutingPlan
{
    std::array<bool, 3> active {};    // not bypassed
    std::array<bool, 3> reachesMix {};
    std::array<bool, 3> toFilter {};  // among those reaching the mix
    bool serial2 = false;
    bool serial3 = false;
    bool anyActive = false;
    bool anySent = false;
    int soleChain = -1; // the one active chain, when only one is

    static RoutingPlan make (std::array<bool, 3> bypassed, bool serial2, bool serial3, std::array<bool, 3> sendToFilter) noexcept;
};

/** Runs one sample of one channel through the three chains and the filter
    according to a plan and returns the wet sample. */
class SignalRouter
{
public:
    SignalRouter (std::array<velm::AudioEffectModule*, 3> chainModules, velm::AudioEffectModule& filterModule)
        : chains (chainModules), filter (filterModule) {}

    /** Steps the per-frame state of the active chains, then the filter. */
    void advanceFrame (const RoutingPlan& plan) noexcept
    {
        for (size_t i = 0; i < 3; ++i)
            if (plan.active[i])
                chains[i]->advanceSample();
        filter.advanceSample();
    }

    /** The most frames processFrames() takes at once. */
    static constexpr int maximumFrames = 128;

    /** advanceFrame() and process() for numFrames frames (at most
        maximumFrames) of up to two channels at once: every chain and the
        filter run over the whole block one after the other, and each frame
        comes out as process() would give it. */
    void processFrames (const RoutingPlan& plan, const float* const* input, float* const* wet, int channelCount, int numFrames) noexcept;

    float process (const RoutingPlan& plan, float x, int channel) noexcept
    {
        if (! plan.anyActive)
            return filter.processSample (x, channel);

        if (plan.soleChain >= 0)
        {
            // The general path below, with the two other chains' outputs out
            // of every sum: the same additions, starting from zero.
            const auto y = chains[(size_t) plan.soleChain]->processSample (x, channel);
            return plan.anySent ? filter.processSample (0.0f + y, channel) : 0.0f + y;
        }

        std::array<float, 3> y {};

        if (plan.active[0])
            y[0] = chains[0]->processSample (x, channel);

        if (plan.active[1])
            y[1] = chains[1]->processSample (plan.active[0] && plan.serial2 ? y[0] : x, channel);

        if (plan.active[2])
        {
            float input = x;
            if (plan.serial3)
            {
                if (plan.active[1])
                    input = plan.serial2 ? y[1] : y[0] + y[1];
                else if (plan.active[0])
                    input = y[0];
            }
            y[2] = chains[2]->processSample (input, channel);
        }

        float wet = 0.0f;
        if (plan.anySent)
        {
            float sent = 0.0f;
            for (size_t i = 0; i < 3; ++i)
                if (plan.toFilter[i])
                    sent += y[i];
            wet = filter.processSample (sent, channel);
        }

        for (size_t i = 0; i < 3; ++i)
            if (plan.reachesMix[i] && ! plan.toFilter[i])
                wet += y[i];

        return wet;
    }

private:
    using ChannelBuffer = std::array<float, maximumFrames>;
    using StereoBuffer = std::array<ChannelBuffer, 2>;

    std::array<velm::AudioEffectModule*, 3> chains;
    velm::AudioEffectModule& filter;

    // Each chain's output for processFrames().
    std::array<StereoBuffer, 3> chainOutputs {};
};

} // namespace corvane
