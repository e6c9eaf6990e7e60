#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace corvane::hosting
{

/** The sample rates the tools render at, from a file or --rate. */
constexpr double lowestSampleRate = 8000.0, highestSampleRate = 384000.0;

struct StereoAudio
{
    juce::AudioBuffer<float> audio; // always two channels
    double sampleRate = 0.0;
    int sourceChannels = 0;         // channel count of the file it came from
    juce::int64 claimedLength = 0;  // samples the file's header claims; more than it holds when cut short
    juce::String error;             // empty on success
};

/** Reads a WAV file as stereo: a mono file is duplicated to both sides, a
    file with more than two channels gives its first two. A file cut short
    (its header claims more samples than follow it) gives the samples it
    holds; a rate outside lowestSampleRate..highestSampleRate is refused. */
StereoAudio readStereoWav (const juce::File& file);

/** The same from a stream holding a whole WAV file; `path` names it in
    messages. */
StereoAudio readStereoWav (std::unique_ptr<juce::InputStream> stream, const juce::String& path);

/** Returns an error text if `file` cannot be written as an output (missing
    folder, a folder in its place, no permission), empty otherwise. Nothing is
    left behind by the check. */
juce::String checkWritable (const juce::File& file);

/** Writes a 24-bit WAV through a temporary file in the target folder that is
    moved into place only once complete, so a failure never leaves a partial
    file under the target name. Returns an error text, empty on success. */
juce::String writeWav24 (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate);

} // namespace corvane::hosting
