#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <limits>

namespace corvane::hosting
{

/** Loudness figures of a stereo buffer after ITU-R BS.1770 (K-weighted,
    gated), measured with libebur128. */
struct Loudness
{
    double integratedLufs = -std::numeric_limits<double>::infinity(); // -inf when every block is gated away
    double truePeakDbtp = -std::numeric_limits<double>::infinity();   // the larger channel, 4x oversampled at 48 kHz
    bool valid = false;                // false if the meter refused the buffer
};

/** Measures the first two channels of `audio` (a mono buffer counts as one
    channel) at `sampleRate`. */
Loudness measureLoudness (const juce::AudioBuffer<float>& audio, double sampleRate);

} // namespace corvane::hosting
