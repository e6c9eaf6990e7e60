#include "common/BlockRenderer.h"

#include <algorithm>

namespace corvane::hosting
{

RenderTiming renderInBlocks (juce::AudioProcessor& processor,
                             juce::AudioBuffer<float>& audio,
                             int blockSize,
                             const std::vector<TimedMidiMessage>& midi,
                             const std::function<void (const RenderTiming&)>& afterBlock)
{
    jassert (blockSize > 0);

    std::vector<TimedMidiMessage> pending (midi);
    std::stable_sort (pending.begin(), pending.end(),
                      [] (const auto& a, const auto& b) { return a.samplePosition < b.samplePosition; });
    auto next = pending.cbegin();

    juce::MidiBuffer blockMidi;
    RenderTiming timing;
    const auto total = static_cast<juce::int64> (audio.getNumSamples());

    for (juce::int64 start = 0; start < total; start += blockSize)
    {
        const auto length = static_cast<int> (std::min<juce::int64> (blockSize, total - start));

        blockMidi.clear();

        for (; next != pending.cend() && next->samplePosition < start + length; ++next)
        {
            const auto offset = static_cast<int> (std::max<juce::int64> (0, next->samplePosition - start));
            blockMidi.addEvent (next->message, offset);
        }

        // A view onto the block's samples: the plug-in processes them in place.
        juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), audio.getNumChannels(),
                                        static_cast<int> (start), length);

        const auto before = juce::Time::getHighResolutionTicks();
        processor.processBlock (block, blockMidi);
        const auto after = juce::Time::getHighResolutionTicks();

        timing.secondsInProcessBlock += juce::Time::highResolutionTicksToSeconds (after - before);
        timing.samplesProcessed += length;

        if (afterBlock)
            afterBlock (timing);
    }

    return timing;
}

RenderTiming renderSilence (juce::AudioProcessor& processor, int numChannels, int numSamples, int blockSize)
{
    juce::AudioBuffer<float> silence (numChannels, numSamples);
    silence.clear();
    return renderInBlocks (processor, silence, blockSize);
}

} // namespace corvane::hosting
