#include "modules/AudioEffectModule.h"

namespace velm
{

AudioEffectModule::AudioEffectModule (juce::String moduleName, int channels)
    : name (std::move (moduleName)), numChannels (channels)
{
}

void AudioEffectModule::createParameters (juce::AudioProcessorValueTreeState&) {}

void AudioEffectModule::updateFromParameters()
{
    refreshModulatedFlag();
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
