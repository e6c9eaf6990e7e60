#include "editor/widgets/ButtonAttachment.h"

namespace velm
{

ButtonAttachment::ButtonAttachment (juce::RangedAudioParameter& parameter, juce::Button& b, juce::UndoManager* undoManager)
    : button (b), attachment (parameter, [this] (float f) { setValue (f); }, undoManager)
{
    attachment.sendInitialUpdate();
    button.addListener (this);
}

ButtonAttachment::~ButtonAttachment() { button.removeListener (this); }

void ButtonAttachment::setValue (float newValue)
{
    const juce::ScopedValueSetter<bool> ignoring (ignoreCallbacks, true);
    button.setToggleState (newValue >= 0.5f, juce::sendNotificationSync);
}

void ButtonAttachment::buttonClicked (juce::Button*)
{
    if (! ignoreCallbacks)
        attachment.setValueAsCompleteGesture (button.getToggleState() ? 1.0f : 0.0f);
}

} // namespace velm
