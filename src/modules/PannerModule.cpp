#include "modules/PannerModule.h"

#include "modules/CompilerHints.h"
#include "modules/ParameterFactory.h"
#include "modulation/ModulationMatrix.h"

#include <tuple>

namespace velm
{

void PannerModule::createParameters (juce::AudioProcessorValueTreeState& tree)
{
    targetID = paramID ("_Pan");
    pan = addParameter (tree, { paramID ("_Pan"), name + " Pan", "%", 0.0f, 100.0f, 0.01f, 1.0f, 50.0f, percentText });
}

juce::String PannerModule::getParameterID (int index) const
{
    return index == 0 ? paramID ("_Pan") : juce::String();
}

void PannerModule::prepare (double newSampleRate, int)
{
    updateSampleRate (newSampleRate);
    panRampSteps = (int) (sampleRate * 0.001 * 30.0);
}

void PannerModule::applyPanLaw (float p) noexcept
{
    std::tie (leftGain, rightGain) = panLawGains (p);
}

void PannerModule::resetCompletely()
{
    panRamp.setTarget (pan->load (std::memory_order_relaxed), 0);
    applyPanLaw (panRamp.current * 0.01f);
}

void PannerModule::updateFromParameters()
{
    panRamp.setTarget (pan->load (std::memory_order_relaxed), panRampSteps);
    applyPanLaw (panRamp.current * 0.01f);
    AudioEffectModule::updateFromParameters();
}

void PannerModule::advanceSample()
{
    panRamp.advance();
    if (isModulated)
        advanceModulated (modulationValue (0));
}

VELM_OUT_OF_LINE void PannerModule::advanceModulated (float modulation) noexcept
{
    applyModulation (modulation);
}

forcedinline void PannerModule::applyModulation (float modulation) noexcept
{
    const auto p = pan->load (std::memory_order_relaxed);
    applyPanLaw ((modulation * (100.0f - p) + p) * 0.01f);
}

void PannerModule::processFrames (float* const* channels, int channelCount, int numFrames)
{
    if (! isModulated)
    {
        panRamp.advance (numFrames);
        for (int ch = 0; ch < channelCount; ++ch)
        {
            const auto g = ch == 0 ? leftGain : rightGain;
            for (int s = 0; s < numFrames; ++s)
                channels[ch][s] *= g;
        }
        return;
    }

    const auto* modulation = modulationBlock (0);
    if (channelCount == 2 && numFrames > 0)
    {
        // applyModulation() and applyPanLaw() frame by frame with the gains
        // in locals (the samples are floats, like the gains, so written
        // through a pointer they would send the compiler back to the
        // members every frame). The ramp only counts down here, and its
        // block advance takes the same steps as frame by frame.
        panRamp.advance (numFrames);
        const auto set = pan->load (std::memory_order_relaxed);
        auto* left = channels[0];
        auto* right = channels[1];
        float l = leftGain, r = rightGain;
        for (int s = 0; s < numFrames; ++s)
        {
            std::tie (l, r) = panLawGains ((modulation[s] * (100.0f - set) + set) * 0.01f);
            left[s] *= l;
            right[s] *= r;
        }
        leftGain = l;
        rightGain = r;
        return;
    }

    for (int s = 0; s < numFrames; ++s)
    {
        panRamp.advance();
        applyModulation (modulation[s]);
        for (int ch = 0; ch < channelCount; ++ch)
            channels[ch][s] *= ch == 0 ? leftGain : rightGain;
    }
}

void PannerModule::skipFrames (int numFrames)
{
    panRamp.advance (numFrames);
    if (isModulated && numFrames > 0)
        applyModulation (modulationBlock (0)[numFrames - 1]);
}

void PannerModule::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&, int numSamples)
{
    const auto p = pan->load (std::memory_order_relaxed);
    panRamp.setTarget (p, panRampSteps);
    if (isModulated && matrix != nullptr)
        applyPanLaw ((matrix->valueOf (targetID) * (100.0f - p) + p) * 0.01f);
    else
        applyPanLaw (panRamp.current * 0.01f);

    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        buffer.applyGain (ch, 0, numSamples, ch == 0 ? leftGain : rightGain);

    panRamp.advance (numSamples);
}

} // namespace velm
