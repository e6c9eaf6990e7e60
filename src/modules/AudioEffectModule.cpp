#include "modules/AudioEffectModule.h"

namespace velm
{

AudioEffectModule::AudioEffectModule (juce::String moduleName, int channels)
    : name (std::move (moduleName)), numChannels (channels)
{
}

void AudioEffectModule::createParameters (juce::AudioProcessorValueTreeState&) {}

void AudioEffectModule::processFrames (float* const* channels, int channelCount, int numFrames)
{
    for (int s = 0; s < numFrames; ++s)
    {
        advanceSample();
        for (int ch = 0; ch < channelCount; ++ch)
            channels[ch][s] = processSample (channels[ch][s], ch);
    }
}

void AudioEffectModule::skipFrames (int numFrames)
{
    for (int s = 0; s < numFrames; ++s)
        advanceSample();
}

juce::String AudioEffectModule::getParameterID (int) const
{
    return {};
}

void AudioEffectModule::updateSampleRate (double newSampleRate) noexcept
{
    if (newSampleRate != sampleRate)
    {
        sampleRate = newSampleRate;
        samplePeriod = 1.0 / newSampleRate;
    }
}

juce::String makeModuleName (const juce::String& prefix, int chainIndex)
{
    return prefix + "_" + juce::String (chainIndex + 1);
}

} // namespace velm
