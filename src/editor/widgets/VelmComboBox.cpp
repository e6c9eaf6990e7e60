#include "editor/widgets/VelmComboBox.h"

#include "editor/look/Palette.h"

namespace velm
{

VelmComboBox::~VelmComboBox() = default;

void VelmComboBox::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isAltDown())
        showMidiMenu();
    else
        juce::ComboBox::mouseDown (e);
}

void VelmComboBox::setHighlighted (bool shouldBeHighlighted)
{
    highlighted = shouldBeHighlighted;
    setColour (juce::ComboBox::outlineColourId, highlighted ? paletteGreen.withAlpha ((juce::uint8) 0xcc) : palettePanel);
}

} // namespace velm
