#pragma once

#include "editor/widgets/MIDITarget.h"

namespace velm
{

/** A choice box that can be mapped to a MIDI controller (Alt-click). */
class VelmComboBox : public juce::ComboBox, public MIDITarget
{
public:
    ~VelmComboBox() override;
    void mouseDown (const juce::MouseEvent&) override;

    /** The refresh timer marks a box whose parameter is modulated: its frame
        turns green. */
    void setHighlighted (bool shouldBeHighlighted);
    bool isHighlighted() const noexcept { return highlighted; }

private:
    bool highlighted = false;
};

} // namespace velm
