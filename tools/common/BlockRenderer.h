#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <vector>

namespace corvane::hosting
{

/** A MIDI message due at a sample position of the rendered audio. */
struct TimedMidiMessage
{
    juce::int64 samplePosition = 0;
    juce::MidiMessage message;
};

struct RenderTiming
{
    juce::int64 samplesProcessed = 0;
    double secondsInProcessBlock = 0.0; // wall time spent inside processBlock only
};

/** Runs `audio` through the processor in place, in blocks of `blockSize`
    samples (the last one shorter), as a host's audio callback would.

    Each message goes into the block that holds its sample position, at the
    offset of that position within the block; messages with the same position
    keep their order. Positions before the start land at the start of the first
    block, positions past the end are not sent. `audio` needs at least as many
    channels as the processor uses; the processor must already be prepared for
    at least `blockSize` samples. `afterBlock`, if set, is called after each
    block with the timing so far (outside the timed part). */
RenderTiming renderInBlocks (juce::AudioProcessor& processor,
                             juce::AudioBuffer<float>& audio,
                             int blockSize,
                             const std::vector<TimedMidiMessage>& midi = {},
                             const std::function<void (const RenderTiming&)>& afterBlock = {});

/** Processes `numSamples` of silence and discards it: lets the plug-in's
    parameter smoothing reach the values set before rendering starts. */
RenderTiming renderSilence (juce::AudioProcessor& processor, int numChannels, int numSamples, int blockSize);

} // namespace corvane::hosting
