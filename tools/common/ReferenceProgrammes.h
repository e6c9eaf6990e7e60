#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace corvane::hosting
{

/** The signals on which the factory presets' levels are matched to the dry
    input: the render tool's demo signal and the music-like signal, each
    followed by silence so an effect's tail is part of what is heard. */
struct ReferenceProgramme
{
    juce::String name;
    juce::AudioBuffer<float> audio; // the input, then the tail's silence
};

constexpr double referenceSampleRate = 48000.0;
constexpr double referenceTailSeconds = 2.0;

std::vector<ReferenceProgramme> makeReferenceProgrammes (double sampleRate = referenceSampleRate);

} // namespace corvane::hosting
