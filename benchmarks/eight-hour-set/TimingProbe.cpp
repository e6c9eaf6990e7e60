#include "TimingProbe.h"

#include "common/HostedParameters.h"

#include <algorithm>
#include <cmath>

namespace corvane::endurance
{

namespace
{
    constexpr float clickLevel = 0.5f;
    constexpr float toneLevel = 0.25f;

    struct Setting
    {
        const char* id;
        double value;
    };

    // Chain 1 alone, straight to the output (the filter would take the tone
    // at half the sample rate away), its delay a plain echo with feedback.
    // LFO 4, which no factory preset uses, runs from the start but is routed
    // only for the LFO part.
    const Setting echoSettings[] = {
        { "Chain_Bypass_0", 0 },  { "Chain_Bypass_1", 1 },      { "Chain_Bypass_2", 1 },
        { "Chain_To_Filter_1", 0 }, { "Dry_Wet", 100 },           { "Global_Gain", 0 },
        { "Pitch_Shifter_1_Mix", 0 }, { "Delay_1_Sync", 0 },      { "Delay_1_PingPong", 0 },
        { "Delay_1_Time", TimingProbe::echoMilliseconds },       { "Delay_1_Feed", 50 },
        { "Delay_1_Mix", 50 },    { "Gainer_1_Gain", 0 },         { "Panner_1_Pan", 50 },
        { "LFO_4_Sync", 0 },      { "LFO_4_High_Rate_Enable", 0 }, { "LFO_4_Wave", 1 /* SQUARE */ },
        { "LFO_4_Rate", TimingProbe::lfoHertz },
    };

    // The tone unchanged but for the gain, which the LFO moves between
    // -12 dB and the top of its range (0 dB).
    const Setting lfoSettings[] = {
        { "Delay_1_Mix", 0 }, { "Delay_1_Feed", 0 }, { "Gainer_1_Gain", -12 },
        { "Matrix_LFO_4_to_Gainer_1_Gain", 100 },
    };

    template <std::size_t n>
    juce::String apply (juce::AudioProcessor& plugin, const Setting (&settings)[n])
    {
        for (const auto& setting : settings)
            if (auto error = hosting::setParameter (plugin, setting.id, setting.value); error.isNotEmpty())
                return error;
        return {};
    }

    juce::int64 samples (double seconds, double rate) { return (juce::int64) std::llround (seconds * rate); }
}

int ProbeResult::shortestCycle() const
{
    return lfoCycles.empty() ? 0 : *std::min_element (lfoCycles.begin(), lfoCycles.end());
}

int ProbeResult::longestCycle() const
{
    return lfoCycles.empty() ? 0 : *std::max_element (lfoCycles.begin(), lfoCycles.end());
}

juce::int64 ProbeResult::cyclesSpan() const
{
    juce::int64 span = 0;
    for (auto cycle : lfoCycles)
        span += cycle;
    return span;
}

TimingProbe::TimingProbe (double rate)
    : sampleRate (rate),
      length (samples (60.0, rate)),
      clickAt (samples (10.0, rate)),
      lfoFrom (samples (16.0, rate)),
      lfoMeasuredFrom (samples (20.0, rate)),
      output (2, (int) length)
{
    output.clear(); // resident from the start
}

juce::String TimingProbe::begin (juce::AudioProcessor& plugin)
{
    for (auto* parameter : plugin.getParameters())
        parameter->setValueNotifyingHost (parameter->getDefaultValue());

    lfoRouted = false;
    output.clear();
    return apply (plugin, echoSettings);
}

juce::String TimingProbe::prepareBlock (juce::AudioProcessor& plugin, juce::int64 offset, juce::AudioBuffer<float>& input)
{
    if (! lfoRouted && offset >= lfoFrom)
    {
        lfoRouted = true;
        if (auto error = apply (plugin, lfoSettings); error.isNotEmpty())
            return error;
    }

    for (int i = 0; i < input.getNumSamples(); ++i)
    {
        const auto position = offset + i;
        auto x = 0.0f;
        if (position == clickAt)
            x = clickLevel;
        else if (position >= lfoFrom)
            x = (position % 2 == 0) ? toneLevel : -toneLevel;

        for (int channel = 0; channel < input.getNumChannels(); ++channel)
            input.setSample (channel, i, x);
    }

    return {};
}

void TimingProbe::capture (juce::int64 offset, const juce::AudioBuffer<float>& block)
{
    const auto count = (int) std::min<juce::int64> (block.getNumSamples(), length - offset);
    for (int channel = 0; channel < 2; ++channel)
        output.copyFrom (channel, (int) offset, block, channel, 0, count);
}

ProbeResult TimingProbe::measure() const
{
    ProbeResult result;
    const auto* left = output.getReadPointer (0);
    const auto* right = output.getReadPointer (1);
    auto level = [&] (juce::int64 i) { return std::abs (left[i]) + std::abs (right[i]); };

    auto loudest = [&] (juce::int64 from, juce::int64 to)
    {
        auto best = from;
        for (auto i = from; i < to; ++i)
            if (level (i) > level (best))
                best = i;
        return best;
    };

    // The echoes: the dry click, then the two loudest peaks after it in the
    // four seconds before the LFO part (further echoes are halved each time).
    const auto guard = (juce::int64) 64; // the DC blocker's ring after each peak stays inside this
    const auto echoWindowEnd = clickAt + samples (4.0, sampleRate);
    result.clickPeak = loudest (clickAt - guard, clickAt + guard);
    const auto firstEcho = loudest (result.clickPeak + guard, echoWindowEnd);
    const auto secondEcho = loudest (firstEcho + guard, echoWindowEnd);
    result.echoLag = firstEcho - result.clickPeak;
    result.secondEchoLag = secondEcho - firstEcho;

    // The LFO: rising edges of the tone's level, past a threshold halfway
    // between its two levels, re-armed only once the level has fallen a
    // quarter of the way above the lower one, so that no ripple counts twice.
    auto low = level (lfoMeasuredFrom), high = low;
    for (auto i = lfoMeasuredFrom; i < length; ++i)
    {
        low = std::min (low, level (i));
        high = std::max (high, level (i));
    }

    if (! (high > 2.0f * low))
    {
        result.error = "the LFO did not move the probe tone's level (from " + juce::String (low) + " to "
                     + juce::String (high) + ")";
        return result;
    }

    const auto trigger = low + 0.5f * (high - low);
    const auto rearm = low + 0.25f * (high - low);
    bool armed = false;
    juce::int64 previousEdge = -1;

    for (auto i = lfoMeasuredFrom; i < length; ++i)
    {
        const auto x = level (i);
        if (x < rearm)
            armed = true;
        else if (armed && x >= trigger)
        {
            armed = false;
            if (previousEdge >= 0)
                result.lfoCycles.push_back ((int) (i - previousEdge));
            previousEdge = i;
        }
    }

    if (result.lfoCycles.size() < 2)
        result.error = "fewer than two whole LFO cycles found";

    return result;
}

} // namespace corvane::endurance
