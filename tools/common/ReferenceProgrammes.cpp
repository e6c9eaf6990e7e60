#include "common/ReferenceProgrammes.h"

#include "common/DemoSignal.h"
#include "common/MusicSignal.h"

namespace corvane::hosting
{

namespace
{
    juce::AudioBuffer<float> withTail (const juce::AudioBuffer<float>& input, double sampleRate)
    {
        const auto tail = juce::roundToInt (referenceTailSeconds * sampleRate);
        juce::AudioBuffer<float> audio (2, input.getNumSamples() + tail);
        audio.clear();
        for (int ch = 0; ch < 2; ++ch)
            audio.copyFrom (ch, 0, input, juce::jmin (ch, input.getNumChannels() - 1), 0, input.getNumSamples());
        return audio;
    }
} // namespace

std::vector<ReferenceProgramme> makeReferenceProgrammes (double sampleRate)
{
    std::vector<ReferenceProgramme> programmes;
    programmes.push_back ({ "demo", withTail (makeDemoSignal (sampleRate), sampleRate) });
    programmes.push_back ({ "music", withTail (makeMusicSignal (sampleRate), sampleRate) });
    return programmes;
}

} // namespace corvane::hosting
