#include "modules/AudioEffectModulesChain.h"

namespace velm
{

AudioEffectModulesChain::~AudioEffectModulesChain()
{
    while (! modules.empty())
        modules.pop_back(); // last first
}

AudioEffectModule& AudioEffectModulesChain::addModule (std::unique_ptr<AudioEffectModule> module)
{
    if (module->updatesWhileBypassed())
        updatedWhileBypassed.push_back (module.get());
    modules.push_back (std::move (module));
    return *modules.back();
}

void AudioEffectModulesChain::prepare (double newSampleRate, int maximumBlockSize)
{
    updateSampleRate (newSampleRate);
    for (auto& m : modules)
        m->prepare (newSampleRate, maximumBlockSize);
}

void AudioEffectModulesChain::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, int numSamples)
{
    for (auto& m : modules)
        m->processBlock (buffer, midi, numSamples);
}

void AudioEffectModulesChain::updateFromParameters()
{
    for (auto& m : modules)
        m->updateFromParameters();
}

void AudioEffectModulesChain::updateWhileBypassed()
{
    for (auto* m : updatedWhileBypassed)
        m->updateWhileBypassed();
}

void AudioEffectModulesChain::advanceSample()
{
    for (auto& m : modules)
        m->advanceSample();
}

// A chain is never one of its own modules, but GCC, seeing no other
// processSample in this file, guesses every module might be a chain and
// unrolls that guess several levels deep into every call: a long prologue
// and a type test per module for nothing.
#if defined(__GNUC__) && ! defined(__clang__)
__attribute__ ((optimize ("no-devirtualize-speculatively")))
#endif
float AudioEffectModulesChain::processSample (float input, int channel)
{
    for (auto& m : modules)
        input = m->processSample (input, channel);
    return input;
}

void AudioEffectModulesChain::processFrames (float* const* channels, int channelCount, int numFrames)
{
    for (auto& m : modules)
        m->processFrames (channels, channelCount, numFrames);
}

void AudioEffectModulesChain::skipFrames (int numFrames)
{
    for (auto& m : modules)
        m->skipFrames (numFrames);
}

void AudioEffectModulesChain::reset()
{
    for (auto& m : modules)
        m->reset();
}

void AudioEffectModulesChain::resetCompletely()
{
    for (auto& m : modules)
        m->resetCompletely();
}

} // namespace velm
