#include "modulation/ParameterRandomizer.h"

namespace velm
{

ParameterRandomizer::ParameterRandomizer (juce::AudioProcessorValueTreeState& t, bool skip)
    : tree (t), skipGestures (skip)
{
    random.setSeedRandomly();
}

void ParameterRandomizer::addToGroup (int group, const juce::String& parameterID)
{
    if (juce::isPositiveAndBelow (group, groupCount))
        groups[(size_t) group].add (parameterID);
}

void ParameterRandomizer::reseed()
{
    random.setSeedRandomly();
}

void ParameterRandomizer::setSeed (juce::int64 seed)
{
    random.setSeed (seed);
}

void ParameterRandomizer::randomizeParameter (const juce::String& parameterID, float randomAmount)
{
    auto* parameter = tree.getParameter (parameterID);
    if (parameter == nullptr)
        return;

    const auto range = parameter->getNormalisableRange();

    if (! skipGestures)
        parameter->beginChangeGesture();

    const auto current = range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, parameter->getValue()));

    // Always two draws per parameter, whichever way it goes, so a seed and a
    // group order give one sequence of results.
    const auto up = random.nextBool();
    const auto fraction = random.nextFloat(); // never 1: JUCE maps 1 to 1 - 2^-23

    const auto moved = up ? current + (range.end - current) * randomAmount * fraction
                          : current - (current - range.start) * randomAmount * fraction;

    // The unsnapped position is passed on; stepped parameters snap it themselves.
    parameter->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, range.convertTo0to1 (moved)));

    if (! skipGestures)
        parameter->endChangeGesture();
}

void ParameterRandomizer::randomizeGroup (int group, float randomAmount)
{
    if (! juce::isPositiveAndBelow (group, groupCount))
        return;

    for (const auto& id : groups[(size_t) group])
        randomizeParameter (id, randomAmount);
}

void ParameterRandomizer::randomizeUsedMatrix (float randomAmount)
{
    for (const auto& id : groups[(size_t) matrixGroup])
    {
        auto* parameter = tree.getParameter (id);
        if (parameter == nullptr || parameter->getValue() == parameter->getDefaultValue())
            continue;

        randomizeParameter (id, randomAmount);
    }
}

void ParameterRandomizer::randomizeAll (float randomAmount)
{
    randomizeGroup (0, randomAmount);
    randomizeGroup (1, randomAmount);
    randomizeUsedMatrix (randomAmount);
}

} // namespace velm
