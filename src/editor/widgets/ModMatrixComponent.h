#pragma once

#include "editor/widgets/CCMapperUIManager.h"
#include "editor/widgets/ParameterAttachments.h"
#include "editor/widgets/VelmKnob.h"
#include "modulation/ModulationMatrix.h"

namespace velm
{

/** The modulation matrix as a grid: one row per target, one column per
    source and a last column with each row's scale. Every cell is a small
    bar bound to its matrix parameter; the row and column under the mouse
    are highlighted, and RESET clears the whole matrix. */
class ModMatrixComponent : public juce::Component, public juce::Button::Listener, private juce::Timer
{
public:
    ModMatrixComponent (ParameterAttachments* attachments, ModulationMatrix* matrix, CCMapperUIManager* ccMapperUI,
                        juce::AudioProcessorValueTreeState* parameters, juce::LookAndFeel* bipolarLook);
    ~ModMatrixComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

    /** Colours the rows whose target name contains `name` (every row for an
        empty name): the label and the source cells; the scale cell stays green. */
    void colourTargetRows (const juce::String& name, juce::Colour colour);

    /** Colours the source column headers whose name contains `name`. */
    void colourSourceColumns (const juce::String& name, juce::Colour colour);

    /** The hover highlight's update, normally from the 100 ms timer. */
    void updateHover (juce::Point<int> mousePosition);

    int getHoveredRow() const noexcept { return hoveredRow; }
    int getHoveredColumn() const noexcept { return hoveredColumn; }

    juce::Label& getSourceLabel (int column) const { return *sourceLabels[column]; }
    juce::Label& getTargetLabel (int row) const { return *targetLabels[row]; }
    VelmKnob& getCell (int row, int column) const { return *(*matrixCells[row])[column]; }
    juce::TextButton& getResetButton() const noexcept { return *resetButton; }
    int getNumRows() const noexcept { return targetLabels.size(); }
    int getNumColumns() const noexcept { return sourceLabels.size(); }

private:
    void timerCallback() override;

    /** Row height d and column width e of the grid, never negative. */
    int rowHeight() const noexcept;
    int columnWidth() const noexcept;

    static juce::String displayName (const juce::String& name);

    ParameterAttachments* attachments;
    ModulationMatrix* matrix;
    CCMapperUIManager* ccMapperUI;
    juce::AudioProcessorValueTreeState* parameters;

    juce::OwnedArray<juce::Label> sourceLabels;
    juce::OwnedArray<juce::Label> targetLabels;
    juce::OwnedArray<juce::OwnedArray<VelmKnob>> matrixCells;
    std::unique_ptr<juce::TextButton> resetButton;

    int hoveredRow = 0;
    int hoveredColumn = 0;

    JUCE_DECLARE_NON_COPYABLE (ModMatrixComponent)
};

} // namespace velm
