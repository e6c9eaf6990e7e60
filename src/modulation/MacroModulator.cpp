#include "modulation/MacroModulator.h"

#include "modulation/ModulationMatrix.h"
#include "modules/CompilerHints.h"
#include "modules/ParameterFactory.h"

namespace velm
{

void MacroModulator::createParameters (juce::AudioProcessorValueTreeState& tree)
{
    offsetParameter = addParameter (tree, { paramID ("_Offset"), name + " Offset", "%", 0.0f, offsetMaximum, 0.01f, 1.0f, 0.0f, percentText });
}

juce::String MacroModulator::getParameterID (int index) const
{
    return index == 0 ? paramID ("_Offset") : juce::String();
}

void MacroModulator::updateFromParameters()
{
    baseValue = offsetParameter->load (std::memory_order_relaxed) * 0.01f;
    Modulator::updateFromParameters();
}

void MacroModulator::advanceSample()
{
    if (isModulated)
        advanceModulated();

    value = baseValue;
}

void MacroModulator::advanceFrames (int numFrames, float* values) noexcept
{
    if (isModulated)
    {
        Modulator::advanceFrames (numFrames, values);
        return;
    }

    // Unmodulated, the knob's value holds for the block.
    value = baseValue;
    if (values != nullptr)
        std::fill_n (values, numFrames, value);
}

VELM_OUT_OF_LINE void MacroModulator::advanceModulated() noexcept
{
    const auto offset = offsetParameter->load (std::memory_order_relaxed);
    baseValue = (offset + modulationValue (0) * (offsetMaximum - offset)) * 0.01f;
}

} // namespace velm
