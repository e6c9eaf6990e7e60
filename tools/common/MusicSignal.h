#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace corvane::hosting
{

/** Length of the music-like signal: eight bars at 120 BPM. */
constexpr double musicSignalSeconds = 16.0;

/** A stereo signal with the balance of a small band, the same on every run
    for a given rate: kick, snare and hi-hat, a bass line, held chords and a
    plucked melody over an A minor - F - C - G progression at 120 BPM (the
    tempo a host reports when it reports none, so synced echoes land on the
    beat). Peaks stay below -3 dBFS. The demo signal is a few separate
    sounds; this one is a dense mix, as most material an effect meets. */
juce::AudioBuffer<float> makeMusicSignal (double sampleRate);

} // namespace corvane::hosting
