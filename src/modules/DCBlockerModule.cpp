#include "modules/DCBlockerModule.h"

namespace velm
{

DCBlockerModule::DCBlockerModule (juce::String moduleName, int channels)
    : AudioEffectModule (std::move (moduleName), channels), states ((size_t) channels)
{
}

void DCBlockerModule::prepare (double newSampleRate, int)
{
    updateSampleRate (newSampleRate);
    for (auto& state : states)
        state = { 0.0, 0.0, 1.0 - 126.0 / sampleRate };
}

void DCBlockerModule::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&, int numSamples)
{
    const auto channels = juce::jmin (buffer.getNumChannels(), numChannels);
    for (int ch = 0; ch < channels; ++ch)
    {
        auto& state = states[(size_t) ch];
        auto* samples = buffer.getWritePointer (ch);
        for (int i = 0; i < numSamples; ++i)
            samples[i] = state.process (samples[i]);
    }
}

} // namespace velm
