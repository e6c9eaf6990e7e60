#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace velm
{

/** Ties the editor's controls to the processor's parameters, with the tree's
    undo manager so every edit can be undone. A control whose ID the tree does
    not know keeps the ID as its component ID and stays unbound. */
class ParameterAttachments
{
public:
    explicit ParameterAttachments (juce::AudioProcessorValueTreeState& tree);
    ~ParameterAttachments();

    /** Also makes a double-click return the slider to the parameter's default. */
    void attachSlider (juce::Slider&, const juce::String& parameterID);
    void attachButton (juce::Button&, const juce::String& parameterID);
    void attachComboBox (juce::ComboBox&, const juce::String& parameterID);

    /** Deletes every attachment, combo boxes first, then buttons, then
        sliders; the owner calls it before deleting any control. */
    void clear();

private:
    juce::AudioProcessorValueTreeState& parameters;
    std::vector<std::unique_ptr<juce::SliderParameterAttachment>> sliderAttachments;
    std::vector<std::unique_ptr<juce::ButtonParameterAttachment>> buttonAttachments;
    std::vector<std::unique_ptr<juce::ComboBoxParameterAttachment>> comboBoxAttachments;

    JUCE_DECLARE_NON_COPYABLE (ParameterAttachments)
};

} // namespace velm
