#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace corvane::hosting
{

/** Length of the demo signal. */
constexpr double demoSignalSeconds = 4.0;

/** A stereo test signal that exercises an effect the way music does, the same
    on every run for a given rate: four plucked strings (0 to 1.6 s), a held
    chord (1.8 to 2.8 s), a noise burst (at 3.0 s), then silence to 4 s so the
    effect's tails are heard. Peaks stay below -3 dBFS. */
juce::AudioBuffer<float> makeDemoSignal (double sampleRate);

} // namespace corvane::hosting
