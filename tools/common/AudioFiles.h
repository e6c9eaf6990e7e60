#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

namespace corvane::hosting
{

struct StereoAudio
{
    juce::AudioBuffer<float> audio; // always two channels
    double sampleRate = 0.0;
    int sourceChannels = 0;         // channel count of the file it came from
    juce::String error;             // empty on success
};

/** Reads a WAV file as stereo: a mono file is duplicated to both sides, a
    file with more than two channels gives its first two. */
StereoAudio readStereoWav (const juce::File& file);

/** Returns an error text if `file` cannot be written as an output (missing
    folder, a folder in its place, no permission), empty otherwise. Nothing is
    left behind by the check. */
juce::String checkWritable (const juce::File& file);

/** Writes a 24-bit WAV through a temporary file in the target folder that is
    moved into place only once complete, so a failure never leaves a partial
    file under the target name. Returns an error text, empty on success. */
juce::String writeWav24 (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate);

} // namespace corvane::hosting
