#include "processor/SignalRouter.h"

#include <algorithm>

namespace corvane
{

RoutingPlan RoutingPlan::make (std::array<bool, 3> bypassed, bool serial2, bool serial3, std::array<bool, 3> sendToFilter) noexcept
{
    RoutingPlan plan;
    plan.serial2 = serial2;
    plan.serial3 = serial3;

    for (size_t i = 0; i < 3; ++i)
    {
        plan.active[i] = ! bypassed[i];
        plan.reachesMix[i] = plan.active[i];
        plan.anyActive = plan.anyActive || plan.active[i];
    }

    // An output that a later active chain takes as its input in serial mode
    // does not reach the mix itself.
    if (plan.active[2] && serial3)
        plan.reachesMix = { false, false, true };
    else if (plan.active[0] && plan.active[1] && serial2)
        plan.reachesMix[0] = false;

    int numActive = 0;
    for (size_t i = 0; i < 3; ++i)
    {
        plan.toFilter[i] = plan.reachesMix[i] && sendToFilter[i];
        plan.anySent = plan.anySent || plan.toFilter[i];
        if (plan.active[i])
        {
            ++numActive;
            plan.soleChain = (int) i;
        }
    }
    if (numActive != 1)
        plan.soleChain = -1;

    return plan;
}

void SignalRouter::processFrames (const RoutingPlan& plan, const float* const* input, float* const* wet, int channelCount, int numFrames) noexcept
{
    const auto numChannels = (size_t) juce::jmin (channelCount, 2);
    const auto n = (size_t) numFrames;

    auto copy = [&] (const float* const* from, float* const* to)
    {
        for (size_t ch = 0; ch < numChannels; ++ch)
            std::copy_n (from[ch], n, to[ch]);
    };

    // Every sum below starts from zero and adds in the order process() adds.
    if (! plan.anyActive)
    {
        copy (input, wet);
        filter.processFrames (wet, (int) numChannels, numFrames);
        return;
    }

    if (plan.soleChain >= 0)
    {
        // The one chain runs in the wet buffer itself: nothing else reads
        // its output.
        copy (input, wet);
        chains[(size_t) plan.soleChain]->processFrames (wet, (int) numChannels, numFrames);
        // Added to zero as the chains' sum is on the other paths, so a -0
        // leaves as +0 here too.
        for (size_t ch = 0; ch < numChannels; ++ch)
            for (size_t s = 0; s < n; ++s)
                wet[ch][s] = 0.0f + wet[ch][s];

        if (plan.anySent)
            filter.processFrames (wet, (int) numChannels, numFrames);
        else
            filter.skipFrames (numFrames);
        return;
    }

    std::array<float*, 2> y[3];
    for (size_t i = 0; i < 3; ++i)
        y[i] = { chainOutputs[i][0].data(), chainOutputs[i][1].data() };

    if (plan.active[0])
    {
        copy (input, y[0].data());
        chains[0]->processFrames (y[0].data(), (int) numChannels, numFrames);
    }

    if (plan.active[1])
    {
        copy (plan.active[0] && plan.serial2 ? y[0].data() : input, y[1].data());
        chains[1]->processFrames (y[1].data(), (int) numChannels, numFrames);
    }

    if (plan.active[2])
    {
        if (plan.serial3 && plan.active[1] && ! plan.serial2)
        {
            // y[0] is 0 when chain 1 is off: the sum is then 0 + y[1], as in process().
            for (size_t ch = 0; ch < numChannels; ++ch)
                for (size_t s = 0; s < n; ++s)
                    y[2][ch][s] = (plan.active[0] ? y[0][ch][s] : 0.0f) + y[1][ch][s];
        }
        else
        {
            const float* const* from = input;
            if (plan.serial3)
            {
                if (plan.active[1])
                    from = y[1].data();
                else if (plan.active[0])
                    from = y[0].data();
            }
            copy (from, y[2].data());
        }
        chains[2]->processFrames (y[2].data(), (int) numChannels, numFrames);
    }

    for (size_t ch = 0; ch < numChannels; ++ch)
        std::fill_n (wet[ch], n, 0.0f);

    if (plan.anySent)
    {
        for (size_t i = 0; i < 3; ++i)
            if (plan.toFilter[i])
                for (size_t ch = 0; ch < numChannels; ++ch)
                    for (size_t s = 0; s < n; ++s)
                        wet[ch][s] += y[i][ch][s];
        filter.processFrames (wet, (int) numChannels, numFrames);
    }
    else
    {
        filter.skipFrames (numFrames);
    }

    for (size_t i = 0; i < 3; ++i)
        if (plan.reachesMix[i] && ! plan.toFilter[i])
            for (size_t ch = 0; ch < numChannels; ++ch)
                for (size_t s = 0; s < n; ++s)
                    wet[ch][s] += y[i][ch][s];
}

} // namespace corvane
