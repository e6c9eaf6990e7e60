#include "modulation/ModulationTargetOwner.h"

#include "modulation/ModulationMatrix.h"

namespace velm
{

void ModulationTargetOwner::registerTargets (ModulationMatrix& newMatrix, const juce::StringArray& parameterIDs)
{
    matrix = &newMatrix;
    for (const auto& id : parameterIDs)
        targetRows.push_back (newMatrix.addTarget (id));
}

void ModulationTargetOwner::refreshModulatedFlag() noexcept
{
    isModulated = false;
    if (matrix == nullptr)
        return;

    // The rows stand in for the modulatable IDs one for one; walking them
    // avoids building a string list on the audio thread.
    for (auto row : targetRows)
        if (matrix->isRowModulated (row))
            isModulated = true;
}

} // namespace velm
