#include "editor/widgets/ModMatrixComponent.h"

#include "editor/UndoStep.h"
#include "editor/look/Palette.h"
#include "editor/widgets/WidgetFactory.h"
#include "modulation/Modulator.h"

namespace velm
{

juce::String ModMatrixComponent::displayName (const juce::String& name)
{
    return name.toUpperCase().replaceCharacter ('_', ' ');
}

ModMatrixComponent::ModMatrixComponent (ParameterAttachments* attachmentsToUse, ModulationMatrix* matrixToEdit,
                                        CCMapperUIManager* ccMapper, juce::AudioProcessorValueTreeState* tree,
                                        juce::LookAndFeel* bipolarLook)
    : attachments (attachmentsToUse), matrix (matrixToEdit), ccMapperUI (ccMapper), parameters (tree)
{
    const auto numSources = matrix->getNumSources();

    for (int s = 0; s < numSources; ++s)
        sourceLabels.add (makeLabel (displayName (matrix->getSource (s).getName())).release());

    auto scaleLabel = makeLabel ("GLOBAL SCALE");
    scaleLabel->setColour (juce::Label::textColourId, paletteGreen);
    sourceLabels.add (scaleLabel.release());

    for (auto* label : sourceLabels)
    {
        addAndMakeVisible (*label);
        label->setFont (juce::Font (14.0f));
    }

    const auto& targets = matrix->getTargetIDs();
    for (int r = 0; r < targets.size(); ++r)
    {
        auto* label = targetLabels.add (makeLabel (displayName (targets[r])).release());
        label->setJustificationType (juce::Justification::centredLeft);
        label->setFont (juce::Font (12.0f));
        addAndMakeVisible (*label);

        auto* row = matrixCells.add (new juce::OwnedArray<VelmKnob>());
        for (int c = 0; c <= numSources; ++c)
        {
            auto* cell = row->add (makeKnob (paletteLight).release());
            cell->setSliderStyle (juce::Slider::LinearHorizontal);

            const auto isScale = c == numSources;
            cell->setColour (juce::Slider::thumbColourId, isScale ? paletteGreen : paletteLight);
            if (! isScale)
                cell->setLookAndFeel (bipolarLook);
            cell->setColour (juce::Slider::trackColourId, paletteDark);
            addAndMakeVisible (*cell);

            const auto id = matrix->parameterID (r, c);
            attachments->attachSlider (*cell, id);
            cell->setPopupDisplayEnabled (true, false, this);
            cell->paramID = id;
            if (ccMapperUI != nullptr)
                cell->addChangeListener (ccMapperUI);
        }
    }

    resetButton = makeTextButton ("RESET", paletteGreen);
    addAndMakeVisible (*resetButton);
    resetButton->addListener (this);

    setOpaque (true);
    startTimer (100);
}

ModMatrixComponent::~ModMatrixComponent()
{
    stopTimer();
    resetButton.reset();

    for (auto* row : matrixCells)
        for (auto* cell : *row)
            cell->setLookAndFeel (nullptr);

    matrixCells.clear();
    targetLabels.clear();
    sourceLabels.clear();
}

int ModMatrixComponent::rowHeight() const noexcept
{
    const auto available = getHeight() > 10 ? getHeight() - 10 : 0;
    return juce::jmax (0, available / (targetLabels.size() + 1));
}

int ModMatrixComponent::columnWidth() const noexcept
{
    const auto available = getWidth() > 10 ? getWidth() - 10 : 0;
    return juce::jmax (0, available / (sourceLabels.size() + 1));
}

void ModMatrixComponent::paint (juce::Graphics& g)
{
    const auto width = getWidth(), height = getHeight();
    const auto d = rowHeight(), e = columnWidth();
    const auto numRows = targetLabels.size();

    g.fillAll (juce::Colour (0xff000000));

    g.setColour (paletteDark.withAlpha ((juce::uint8) 0x80));
    g.fillRect (5, 5, width - 10, height - 10);

    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x0d));
    for (int k = 0; k < (numRows + 1) / 2; ++k)
        g.fillRect (5, 5 + d + 2 * k * d, width - 10, d);

    g.setColour (palettePanel);
    g.drawRect (0, 0, width, height, 2);

    if (hoveredRow > 0 && hoveredColumn > 0)
    {
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x33));
        g.fillRect (5, 5 + d * hoveredRow, width - 10, d);
        g.fillRect (5 + e * hoveredColumn, 5, e, height - 10);
    }
}

void ModMatrixComponent::resized()
{
    const auto d = rowHeight(), e = columnWidth();

    resetButton->setBounds (5, 5 + (d - 16) / 2, 40, 16);

    for (int c = 0; c < sourceLabels.size(); ++c)
        sourceLabels[c]->setBounds (5 + e + c * e, 5, e, d);

    for (int r = 0; r < targetLabels.size(); ++r)
    {
        targetLabels[r]->setBounds (5, 5 + d + r * d, e, d);

        for (int c = 0; c < matrixCells[r]->size(); ++c)
            (*matrixCells[r])[c]->setBounds (5 + e + c * e, 5 + d + r * d + d / 4, e, d - 2 * (d / 4));
    }
}

void ModMatrixComponent::buttonClicked (juce::Button* button)
{
    if (button == resetButton.get())
        asOneUndoStep (*parameters, [this] { matrix->resetAll(); });
}

void ModMatrixComponent::timerCallback()
{
    if (isVisible())
        updateHover (getMouseXYRelative());
}

void ModMatrixComponent::updateHover (juce::Point<int> p)
{
    const auto bandHeight = getHeight() > 10 ? getHeight() - 10 : 0;
    const auto bandWidth = getWidth() > 10 ? getWidth() - 10 : 0;

    for (int i = 1; i <= sourceLabels.size(); ++i)
    {
        const auto b = sourceLabels[i - 1]->getBounds();
        if (b.getX() <= p.x && p.x < b.getRight() && b.getY() <= p.y && p.y < b.getY() + bandHeight)
        {
            if (i != hoveredColumn)
            {
                hoveredColumn = i;
                repaint();
            }
            break;
        }
    }

    for (int i = 1; i <= targetLabels.size(); ++i)
    {
        const auto b = targetLabels[i - 1]->getBounds();
        if (b.getX() <= p.x && p.x < b.getX() + bandWidth && b.getY() <= p.y && p.y < b.getBottom())
        {
            if (i != hoveredRow)
            {
                hoveredRow = i;
                repaint();
            }
            break;
        }
    }
}

void ModMatrixComponent::colourTargetRows (const juce::String& name, juce::Colour colour)
{
    const auto key = displayName (name);
    const auto numSources = sourceLabels.size() - 1;

    for (int r = 0; r < targetLabels.size(); ++r)
    {
        if (key.isNotEmpty() && ! targetLabels[r]->getText().contains (key))
            continue;

        targetLabels[r]->setColour (juce::Label::textColourId, colour);
        for (int c = 0; c < numSources; ++c)
            (*matrixCells[r])[c]->setColour (juce::Slider::thumbColourId, colour);
    }
}

void ModMatrixComponent::colourSourceColumns (const juce::String& name, juce::Colour colour)
{
    const auto key = displayName (name);
    for (int c = 0; c < sourceLabels.size() - 1; ++c)
        if (sourceLabels[c]->getText().contains (key))
            sourceLabels[c]->setColour (juce::Label::textColourId, colour);
}

} // namespace velm
