#include "modulation/Modulator.h"

namespace velm
{

void Modulator::processBlock (juce::AudioBuffer<float>& buffer)
{
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        advanceSample();
}

} // namespace velm
