#include "editor/widgets/VelmButton.h"

namespace velm
{

VelmButton::~VelmButton() = default;

void VelmButton::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isAltDown())
        showMidiMenu();
    else
        juce::TextButton::mouseDown (e);
}

} // namespace velm
