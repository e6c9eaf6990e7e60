#pragma once

#include "editor/widgets/MIDITarget.h"

namespace velm
{

/** A text toggle that can be mapped to a MIDI controller (Alt-click). */
class VelmButton : public juce::TextButton, public MIDITarget
{
public:
    ~VelmButton() override;
    void mouseDown (const juce::MouseEvent&) override;
};

} // namespace velm
