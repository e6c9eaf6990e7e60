#include "modules/GainerModule.h"

#include "modules/CompilerHints.h"
#include "modules/ParameterFactory.h"
#include "modulation/ModulationMatrix.h"

namespace velm
{

void GainerModule::createParameters (juce::AudioProcessorValueTreeState& tree)
{
    targetID = paramID ("_Gain");
    gain = addParameter (tree, { paramID ("_Gain"), name + " Gain", "dB", -70.0f, gainMaximum, 0.01f, 1.5f, gainDefault, decibelText });
}

juce::String GainerModule::getParameterID (int index) const
{
    return index == 0 ? paramID ("_Gain") : juce::String();
}

void GainerModule::prepare (double newSampleRate, int)
{
    updateSampleRate (newSampleRate);
    gainRampSteps = (int) (sampleRate * 0.001 * 30.0);
}

void GainerModule::resetCompletely()
{
    gainRamp.setTarget (gain->load (std::memory_order_relaxed), 0);
}

void GainerModule::updateFromParameters()
{
    gainRamp.setTarget (gain->load (std::memory_order_relaxed), gainRampSteps);
    if (gainRamp.current != rampDecibels)
    {
        rampDecibels = gainRamp.current;
        rampGain = decibelsToGain (rampDecibels);
    }
    gainLinear = rampGain;
    AudioEffectModule::updateFromParameters();
}

void GainerModule::advanceSample()
{
    gainRamp.advance();
    if (isModulated)
        advanceModulated (modulationValue (0));
}

VELM_OUT_OF_LINE void GainerModule::advanceModulated (float modulation) noexcept
{
    applyModulation (modulation);
}

forcedinline void GainerModule::applyModulation (float modulation) noexcept
{
    const auto decibels = gain->load (std::memory_order_relaxed);
    if (decibels != rawDecibels)
    {
        rawDecibels = decibels;
        rawGain = decibelsToGain (decibels);
    }
    gainLinear = modulation * (1.0f - rawGain) + rawGain;
}

void GainerModule::processFrames (float* const* channels, int channelCount, int numFrames)
{
    if (! isModulated)
    {
        gainRamp.advance (numFrames);
        const auto g = gainLinear;
        for (int ch = 0; ch < channelCount; ++ch)
            for (int s = 0; s < numFrames; ++s)
                channels[ch][s] *= g;
        return;
    }

    const auto* modulation = modulationBlock (0);
    if (numFrames <= 0)
        return;

    // applyModulation() frame by frame: the set level's conversion is the
    // same for every frame of the block, so it is made (when it moved) once,
    // and the gain stays in a local. The ramp only counts down here, and its
    // block advance takes the same steps as frame by frame.
    gainRamp.advance (numFrames);
    applyModulation (modulation[0]);
    const auto g = rawGain;
    auto linear = gainLinear;
    for (int s = 0; s < numFrames; ++s)
    {
        linear = modulation[s] * (1.0f - g) + g;
        for (int ch = 0; ch < channelCount; ++ch)
            channels[ch][s] *= linear;
    }
    gainLinear = linear;
}

void GainerModule::skipFrames (int numFrames)
{
    gainRamp.advance (numFrames);
    if (isModulated && numFrames > 0)
        applyModulation (modulationBlock (0)[numFrames - 1]);
}

void GainerModule::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&, int numSamples)
{
    const auto set = gain->load (std::memory_order_relaxed);
    gainRamp.setTarget (set, gainRampSteps);
    auto blockGain = decibelsToGain (gainRamp.current);
    if (isModulated && matrix != nullptr)
    {
        const auto g = decibelsToGain (set);
        blockGain = matrix->valueOf (targetID) * (1.0f - g) + g;
    }

    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        buffer.applyGain (ch, 0, numSamples, blockGain);

    gainRamp.advance (numSamples);
}

} // namespace velm
