#include "common/AudioStatistics.h"

#include <algorithm>
#include <cmath>

namespace corvane::hosting
{

AudioStatistics measure (const juce::AudioBuffer<float>& audio)
{
    AudioStatistics result;
    double sumOfSquares = 0.0;
    juce::int64 count = 0;

    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
    {
        const auto* samples = audio.getReadPointer (channel);

        for (int i = 0; i < audio.getNumSamples(); ++i)
        {
            const auto x = samples[i];

            if (! std::isfinite (x))
            {
                ++result.nonFiniteSamples;
                continue;
            }

            result.peak = std::max (result.peak, std::abs (x));
            sumOfSquares += static_cast<double> (x) * x;
            ++count;
        }
    }

    if (count > 0)
        result.rms = static_cast<float> (std::sqrt (sumOfSquares / static_cast<double> (count)));

    return result;
}

juce::String toDBFS (float gain)
{
    if (! (gain > 0.0f))
        return "-inf dBFS";

    return juce::String (20.0 * std::log10 (static_cast<double> (gain)), 2) + " dBFS";
}

} // namespace corvane::hosting
