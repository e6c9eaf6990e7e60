#include "editor/widgets/ParameterAttachments.h"

namespace velm
{

ParameterAttachments::ParameterAttachments (juce::AudioProcessorValueTreeState& tree) : parameters (tree) {}

ParameterAttachments::~ParameterAttachments() { clear(); }

namespace
{
    template <typename Attachment, typename Control>
    void attach (juce::AudioProcessorValueTreeState& tree, std::vector<std::unique_ptr<Attachment>>& list,
                 Control& control, const juce::String& parameterID)
    {
        std::unique_ptr<Attachment> attachment;
        if (auto* parameter = tree.getParameter (parameterID))
            attachment = std::make_unique<Attachment> (*parameter, control, tree.undoManager);

        list.push_back (std::move (attachment));
        control.setComponentID (parameterID);
    }
} // namespace

void ParameterAttachments::attachSlider (juce::Slider& slider, const juce::String& parameterID)
{
    attach (parameters, sliderAttachments, slider, parameterID);

    // A double-click returns the control to its parameter's default, as one
    // undoable change. No single-click modifier: Alt belongs to the MIDI menu.
    if (auto* parameter = parameters.getParameter (parameterID))
        slider.setDoubleClickReturnValue (true, parameter->convertFrom0to1 (parameter->getDefaultValue()), {});
}

void ParameterAttachments::attachButton (juce::Button& button, const juce::String& parameterID)
{
    attach (parameters, buttonAttachments, button, parameterID);
}

void ParameterAttachments::attachComboBox (juce::ComboBox& box, const juce::String& parameterID)
{
    attach (parameters, comboBoxAttachments, box, parameterID);
}

void ParameterAttachments::applyPendingChanges()
{
    const auto apply = [] (auto& list)
    {
        for (auto& attachment : list)
            if (attachment != nullptr) // unknown IDs leave a gap
                attachment->applyPendingChange();
    };
    apply (sliderAttachments);
    apply (buttonAttachments);
    apply (comboBoxAttachments);
}

void ParameterAttachments::clear()
{
    comboBoxAttachments.clear();
    buttonAttachments.clear();
    sliderAttachments.clear();
}

} // namespace velm
