#include "modulation/ModulationTargetOwner.h"

#include "modulation/ModulationMatrix.h"

namespace velm
{

void ModulationTargetOwner::registerTargets (ModulationMatrix& newMatrix, const juce::StringArray& parameterIDs)
{
    matrix = &newMatrix;
    amountsGeneration = &newMatrix.getAmountsGenerationCounter();
    flagGeneration = ~std::uint64_t {};
    for (const auto& id : parameterIDs)
        targetRows.push_back (newMatrix.addTarget (id));
}

void ModulationTargetOwner::recomputeModulatedFlag() noexcept
{
    if (matrix == nullptr)
    {
        isModulated = false;
        return;
    }

    const auto generation = matrix->getAmountsGeneration();
    if (generation == flagGeneration)
        return;

    flagGeneration = generation;
    isModulated = false;

    // The rows stand in for the modulatable IDs one for one; walking them
    // avoids building a string list on the audio thread.
    for (auto row : targetRows)
        if (matrix->isRowModulated (row))
            isModulated = true;
}

} // namespace velm
