#include "editor/widgets/ComboBoxAttachment.h"

namespace velm
{

ComboBoxAttachment::ComboBoxAttachment (juce::RangedAudioParameter& p, juce::ComboBox& box, juce::UndoManager* undoManager)
    : comboBox (box), parameter (p), attachment (p, [this] (float f) { setValue (f); }, undoManager)
{
    attachment.sendInitialUpdate();
    comboBox.addListener (this);
}

ComboBoxAttachment::~ComboBoxAttachment() { comboBox.removeListener (this); }

void ComboBoxAttachment::setValue (float newValue)
{
    const auto normalised = parameter.convertTo0to1 (newValue);
    const auto index = juce::roundToInt (normalised * (float) (comboBox.getNumItems() - 1));

    if (index == comboBox.getSelectedItemIndex())
        return;

    const juce::ScopedValueSetter<bool> ignoring (ignoreCallbacks, true);
    comboBox.setSelectedItemIndex (index, juce::sendNotificationSync);
}

void ComboBoxAttachment::comboBoxChanged (juce::ComboBox*)
{
    if (ignoreCallbacks)
        return;

    const auto numItems = comboBox.getNumItems();
    const auto selected = (float) comboBox.getSelectedItemIndex();
    const auto normalised = numItems > 1 ? selected / (float) (numItems - 1) : 0.0f;

    attachment.setValueAsCompleteGesture (parameter.convertFrom0to1 (normalised));
}

} // namespace velm
