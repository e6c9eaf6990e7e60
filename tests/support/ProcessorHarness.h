#pragma once

#include "processor/CorvaneAudioProcessor.h"

#include <cmath>

namespace corvane::test
{

/** Sets a parameter of the processor to a real (unnormalised) value. */
inline void set (CorvaneAudioProcessor& p, const juce::String& id, float realValue)
{
    auto* parameter = p.parameters.getParameter (id);
    if (parameter == nullptr)
        throw std::runtime_error (("unknown parameter " + id).toStdString());
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (realValue));
}

inline float get (CorvaneAudioProcessor& p, const juce::String& id)
{
    return p.parameters.getRawParameterValue (id)->load();
}

/** A stereo sine block, continuing the phase from `startFrame`. */
inline void fillSine (juce::AudioBuffer<float>& buffer, double frequency, double rate, int startFrame, float amplitude)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (ch, i, amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * frequency * (startFrame + i) / rate));
}

/** A chain as a plain gain stage: no pitch-shift or delay signal, centre
    pan, not sent to the filter. */
inline void makeChainAGainStage (CorvaneAudioProcessor& p, int chain, float gainDb)
{
    const auto n = juce::String (chain);
    set (p, "Pitch_Shifter_" + n + "_Mix", 0.0f);
    set (p, "Delay_" + n + "_Mix", 0.0f);
    set (p, "Gainer_" + n + "_Gain", gainDb);
    set (p, "Panner_" + n + "_Pan", 50.0f);
    set (p, "Chain_To_Filter_" + n, 0.0f);
}

} // namespace corvane::test
