#pragma once

#include "editor/widgets/ButtonAttachment.h"
#include "editor/widgets/ComboBoxAttachment.h"
#include "editor/widgets/SliderAttachment.h"

namespace velm
{

/** Ties the editor's controls to the processor's parameters, with the tree's
    undo manager so every edit can be undone. A control whose ID the tree does
    not know keeps the ID as its component ID and stays unbound.

    A change made on the message thread shows at once; one made on another
    thread shows when the owner's timer calls applyPendingChanges(). */
class ParameterAttachments
{
public:
    explicit ParameterAttachments (juce::AudioProcessorValueTreeState& tree);
    ~ParameterAttachments();

    /** Also makes a double-click return the slider to the parameter's default. */
    void attachSlider (juce::Slider&, const juce::String& parameterID);
    void attachButton (juce::Button&, const juce::String& parameterID);
    void attachComboBox (juce::ComboBox&, const juce::String& parameterID);

    /** Message thread: shows every change other threads made since the last call. */
    void applyPendingChanges();

    /** Deletes every attachment, combo boxes first, then buttons, then
        sliders; the owner calls it before deleting any control. */
    void clear();

private:
    juce::AudioProcessorValueTreeState& parameters;
    std::vector<std::unique_ptr<SliderAttachment>> sliderAttachments;
    std::vector<std::unique_ptr<ButtonAttachment>> buttonAttachments;
    std::vector<std::unique_ptr<ComboBoxAttachment>> comboBoxAttachments;

    JUCE_DECLARE_NON_COPYABLE (ParameterAttachments)
};

} // namespace velm
