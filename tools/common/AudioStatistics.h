#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace corvane::hosting
{

/** Levels over all channels and samples of a buffer. */
struct AudioStatistics
{
    float peak = 0.0f;           // largest absolute sample value
    float rms = 0.0f;            // root mean square of every sample of every channel
    int nonFiniteSamples = 0;    // NaN or infinite samples, left out of peak and rms
};

AudioStatistics measure (const juce::AudioBuffer<float>& audio);

/** A gain as decibels relative to full scale, "-inf dBFS" for silence. */
juce::String toDBFS (float gain);

} // namespace corvane::hosting
