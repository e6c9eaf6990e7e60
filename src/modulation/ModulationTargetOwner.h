#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

namespace velm
{

class ModulationMatrix;

/** What effect modules and modulators share as owners of modulation targets:
    the matrix they are registered with, the rows of their modulatable
    parameters and whether any of those rows is modulated this block. */
class ModulationTargetOwner
{
public:
    virtual ~ModulationTargetOwner() = default;

    /** Registers the given parameter IDs as rows of the matrix, in order, and
        remembers the new rows. */
    void registerTargets (ModulationMatrix& matrix, const juce::StringArray& parameterIDs);

    ModulationMatrix* getMatrix() const noexcept { return matrix; }
    const std::vector<int>& getTargetRows() const noexcept { return targetRows; }
    bool getIsModulated() const noexcept { return isModulated; }

protected:
    /** Brings isModulated up to date with the matrix: once per block, by
        every owner, so the usual case (amounts unchanged) stays inline. */
    void refreshModulatedFlag() noexcept
    {
        if (amountsGeneration != nullptr && *amountsGeneration == flagGeneration)
            return;
        recomputeModulatedFlag();
    }

    /** The modulation value (0..1) of the owner's target number `index`.
        Defined inline in ModulationMatrix.h, which its callers include. */
    inline float modulationValue (size_t index) const noexcept;

    /** The values of target number `index` for the frames of the matrix's
        last advanceSourcesForBlock(). Also defined in ModulationMatrix.h. */
    inline const float* modulationBlock (size_t index) const noexcept;

    ModulationMatrix* matrix = nullptr;
    const std::uint64_t* amountsGeneration = nullptr; // the matrix's counter
    std::vector<int> targetRows;
    bool isModulated = false;

    // The matrix's amounts generation isModulated was worked out for; the
    // flags only move when the amounts are read again.
    std::uint64_t flagGeneration = ~std::uint64_t {};

private:
    void recomputeModulatedFlag() noexcept;
};

} // namespace velm
