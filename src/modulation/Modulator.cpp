#include "modulation/Modulator.h"

namespace velm
{

void Modulator::processBlock (juce::AudioBuffer<float>& buffer)
{
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        advanceSample();
}

void Modulator::advanceFrames (int numFrames, float* values) noexcept
{
    for (int i = 0; i < numFrames; ++i)
    {
        advanceSample();
        if (values != nullptr)
            values[i] = value;
    }
}

} // namespace velm
