#pragma once

#include "editor/widgets/AttachedParameter.h"

namespace velm
{

/** Keeps a button's toggle state and a parameter in step: on from half the
    parameter's normalised range up; a click is one gesture and one undo
    transaction. */
class ButtonAttachment : private juce::Button::Listener
{
public:
    ButtonAttachment (juce::RangedAudioParameter&, juce::Button&, juce::UndoManager*);
    ~ButtonAttachment() override;

    /** Message thread: shows a change another thread made. */
    void applyPendingChange() { attachment.applyPendingChange(); }

private:
    void setValue (float newValue);
    void buttonClicked (juce::Button*) override;

    juce::Button& button;
    AttachedParameter attachment;
    bool ignoreCallbacks = false;

    JUCE_DECLARE_NON_COPYABLE (ButtonAttachment)
};

} // namespace velm
