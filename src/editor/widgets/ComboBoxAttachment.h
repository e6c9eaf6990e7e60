#pragma once

#include "editor/widgets/AttachedParameter.h"

namespace velm
{

/** Keeps a combo box's selection and a parameter in step: the items are spread
    evenly over the parameter's normalised range, first item at 0, last at 1;
    a choice is one gesture and one undo transaction. */
class ComboBoxAttachment : private juce::ComboBox::Listener
{
public:
    ComboBoxAttachment (juce::RangedAudioParameter&, juce::ComboBox&, juce::UndoManager*);
    ~ComboBoxAttachment() override;

    /** Message thread: shows a change another thread made. */
    void applyPendingChange() { attachment.applyPendingChange(); }

private:
    void setValue (float newValue);
    void comboBoxChanged (juce::ComboBox*) override;

    juce::ComboBox& comboBox;
    juce::RangedAudioParameter& parameter;
    AttachedParameter attachment;
    bool ignoreCallbacks = false;

    JUCE_DECLARE_NON_COPYABLE (ComboBoxAttachment)
};

} // namespace velm
