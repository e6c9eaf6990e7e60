#include "common/Loudness.h"

#include <ebur128.h>

#include <cmath>
#include <memory>
#include <vector>

namespace corvane::hosting
{

Loudness measureLoudness (const juce::AudioBuffer<float>& audio, double sampleRate)
{
    Loudness result;
    const auto channels = static_cast<unsigned> (juce::jmin (2, audio.getNumChannels()));
    if (channels == 0 || sampleRate <= 0.0)
        return result;

    const auto destroy = [] (ebur128_state* state) { ebur128_destroy (&state); };
    std::unique_ptr<ebur128_state, decltype (destroy)> meter (
        ebur128_init (channels, static_cast<unsigned long> (std::lround (sampleRate)), EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK),
        destroy);
    if (meter == nullptr)
        return result;

    // The meter takes interleaved frames; a second at a time keeps the copy small.
    const auto chunk = juce::jmax (1, static_cast<int> (sampleRate));
    std::vector<float> interleaved (static_cast<size_t> (chunk) * channels);

    for (int start = 0; start < audio.getNumSamples(); start += chunk)
    {
        const auto frames = juce::jmin (chunk, audio.getNumSamples() - start);
        for (int i = 0; i < frames; ++i)
            for (unsigned ch = 0; ch < channels; ++ch)
                interleaved[static_cast<size_t> (i) * channels + ch] = audio.getSample (static_cast<int> (ch), start + i);

        if (ebur128_add_frames_float (meter.get(), interleaved.data(), static_cast<size_t> (frames)) != EBUR128_SUCCESS)
            return result;
    }

    if (ebur128_loudness_global (meter.get(), &result.integratedLufs) != EBUR128_SUCCESS)
        return result;

    double peak = 0.0;
    for (unsigned ch = 0; ch < channels; ++ch)
    {
        double channelPeak = 0.0;
        if (ebur128_true_peak (meter.get(), ch, &channelPeak) != EBUR128_SUCCESS)
            return result;
        peak = juce::jmax (peak, channelPeak);
    }

    result.truePeakDbtp = peak > 0.0 ? 20.0 * std::log10 (peak) : -std::numeric_limits<double>::infinity();
    result.valid = true;
    return result;
}

} // namespace corvane::hosting
