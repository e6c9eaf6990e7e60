#include "modulation/ModulationMatrix.h"

#include "modules/ParameterFactory.h"

#include <cmath>

namespace velm
{

ModulationMatrix::ModulationMatrix (juce::AudioProcessorValueTreeState& t, HostTempoInfo& tempo, bool skip)
    : tree (t), hostTempo (tempo), skipGestures (skip)
{
}

ModulationMatrix::~ModulationMatrix()
{
    while (! sources.empty())
        sources.pop_back(); // last first
}

int ModulationMatrix::addTarget (const juce::String& id)
{
    targetIDs.add (id);
    return targetIDs.size() - 1;
}

Modulator& ModulationMatrix::addSource (std::unique_ptr<Modulator> source)
{
    sources.push_back (std::move (source));
    sourcePointers.push_back (sources.back().get());
    return *sources.back();
}

juce::String ModulationMatrix::parameterID (int row, int column) const
{
    if (! juce::isPositiveAndBelow (row, targetIDs.size()) || ! juce::isPositiveAndBelow (column, columns()))
        return {};

    if (column < (int) sources.size())
        return "Matrix_" + sources[(size_t) column]->getName() + "_to_" + targetIDs[row];

    return "Matrix_" + targetIDs[row] + "_Global_Scale";
}

void ModulationMatrix::createParameters()
{
    const auto numRows = targetIDs.size();
    const auto numColumns = columns();
    const auto numSources = (int) sources.size();

    amountPointers.assign ((size_t) (numRows * numColumns), nullptr);
    amounts.assign (amountPointers.size(), 0.0f);
    absAmounts.assign (amountPointers.size(), 0.0f);
    active.assign ((size_t) numRows, 0);

    for (int row = 0; row < numRows; ++row)
    {
        for (int column = 0; column < numColumns; ++column)
        {
            const auto id = parameterID (row, column);
            const auto isScale = column == numSources;
            amountPointers[(size_t) (row * numColumns + column)] = addParameter (tree, { id, id, "%",
                                                                                        isScale ? 0.0f : -100.0f, 100.0f, 0.01f, 1.0f,
                                                                                        isScale ? 100.0f : 0.0f, percentText });
        }
    }

    globalScalePointer = addParameter (tree, { globalScaleID, "Global Mod Scale", "%", 0.0f, 100.0f, 0.01f, 1.0f, 100.0f, percentText });
}

void ModulationMatrix::update() noexcept
{
    globalScale = globalScalePointer->load (std::memory_order_relaxed) * 0.01f;
    const auto numColumns = columns();
    const auto numSources = numColumns - 1;
    const auto numRows = targetIDs.size();

    for (int row = 0; row < numRows; ++row)
    {
        const auto base = (size_t) (row * numColumns);
        bool anyRouting = false;

        for (int column = 0; column < numColumns; ++column)
        {
            const auto amount = amountPointers[base + (size_t) column]->load (std::memory_order_relaxed) * 0.01f;
            amounts[base + (size_t) column] = amount;
            absAmounts[base + (size_t) column] = std::abs (amount);
            if (column < numSources && amount != 0.0f)
                anyRouting = true;
        }

        active[(size_t) row] = globalScale > 0.0f && anyRouting && amounts[base + (size_t) numSources] != 0.0f;
    }

    for (auto* source : sourcePointers)
        source->updateFromParameters();
}

float ModulationMatrix::value (int row) const noexcept
{
    if (! active[(size_t) row])
        return 0.0f;

    const auto numSources = sourcePointers.size();
    const auto* rowAmounts = amounts.data() + (size_t) row * (numSources + 1);
    float sum = 0.0f;

    for (size_t i = 0; i < numSources; ++i)
    {
        const auto a = rowAmounts[i];
        const auto v = sourcePointers[i]->getValue();
        if (a > 0.0f)
            sum += a * v;
        else if (a < 0.0f)
            sum += -a * (1.0f - v); // a negative amount inverts the source instead of subtracting
    }

    return juce::jlimit (0.0f, 1.0f, sum * rowAmounts[numSources] * globalScale);
}

float ModulationMatrix::valueOf (const juce::String& id) const noexcept
{
    const auto row = findRow (id);
    return row < 0 ? 0.0f : value (row);
}

bool ModulationMatrix::isRowModulated (int row) const noexcept
{
    const auto numSources = sourcePointers.size();
    const auto* rowAmounts = amounts.data() + (size_t) row * (numSources + 1);

    if (rowAmounts[numSources] == 0.0f)
        return false;

    for (size_t i = 0; i < numSources; ++i)
        if (rowAmounts[i] != 0.0f)
            return true;

    return false;
}

int ModulationMatrix::findRow (const juce::String& id) const noexcept
{
    return targetIDs.indexOf (id);
}

float ModulationMatrix::depth (const juce::String& id) const noexcept
{
    const auto row = findRow (id);
    return row < 0 ? 0.0f : depthOfRow (row);
}

float ModulationMatrix::depthOfRow (int row) const noexcept
{
    const auto numColumns = (size_t) columns();
    const auto* rowPointers = amountPointers.data() + (size_t) row * numColumns;
    const auto scale = rowPointers[numColumns - 1]->load (std::memory_order_relaxed) * 0.01f;

    if (scale == 0.0f)
        return 0.0f;

    float sum = 0.0f;
    for (size_t i = 0; i + 1 < numColumns; ++i)
        sum += std::abs (rowPointers[i]->load (std::memory_order_relaxed) * 0.01f);

    const auto global = globalScalePointer->load (std::memory_order_relaxed) * 0.01f;
    return juce::jlimit (0.0f, 1.0f, sum * scale * global);
}

void ModulationMatrix::resetAll()
{
    for (int row = 0; row < targetIDs.size(); ++row)
    {
        for (int column = 0; column < columns(); ++column)
        {
            auto* parameter = tree.getParameter (parameterID (row, column));
            if (parameter == nullptr)
                continue;

            if (! skipGestures)
                parameter->beginChangeGesture();
            parameter->setValueNotifyingHost (parameter->getDefaultValue());
            if (! skipGestures)
                parameter->endChangeGesture();
        }
    }
}

} // namespace velm
