#include "editor/widgets/WidgetFactory.h"

#include "editor/look/Palette.h"
#include "modules/TempoDivisions.h"

namespace velm
{

std::unique_ptr<VelmKnob> makeKnob (juce::Colour colour)
{
    auto knob = std::make_unique<VelmKnob>();
    knob->setSliderStyle (juce::Slider::RotaryVerticalDrag);
    knob->setRange (0.0, 1.0, 0.001);
    knob->setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    knob->setColour (juce::Slider::backgroundColourId, paletteDark.withAlpha ((juce::uint8) 0));
    knob->setColour (juce::Slider::rotarySliderFillColourId, colour);
    knob->setBufferedToImage (true);
    knob->setWantsKeyboardFocus (false);
    // Shift (or Ctrl) held while dragging: slow, fine steps.
    knob->setVelocityModeParameters (0.25, 1, 0.0, true, (juce::ModifierKeys::Flags) (juce::ModifierKeys::shiftModifier | juce::ModifierKeys::ctrlModifier));
    return knob;
}

std::unique_ptr<VelmKnob> makeKnobWithTextBox (juce::Colour colour)
{
    auto knob = makeKnob (colour);
    knob->setTextBoxStyle (juce::Slider::TextBoxBelow, false, 60, 12);
    knob->setColour (juce::Slider::textBoxBackgroundColourId, juce::Colours::transparentBlack);
    knob->setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
    knob->setColour (juce::Slider::textBoxTextColourId, colour);
    return knob;
}

std::unique_ptr<juce::Label> makeLabel (const juce::String& text)
{
    auto label = std::make_unique<juce::Label>();
    label->setText (text, juce::dontSendNotification);
    label->setColour (juce::Label::textColourId, paletteLight);
    label->setColour (juce::Label::backgroundColourId, paletteDark.withAlpha ((juce::uint8) 0));
    label->setEditable (false);
    label->setJustificationType (juce::Justification::centred);
    label->setFont (juce::Font (10.0f));
    label->setWantsKeyboardFocus (false);
    return label;
}

namespace
{
    void colourTextButton (juce::TextButton& button, juce::Colour colour)
    {
        button.setColour (juce::TextButton::buttonColourId, paletteDark);
        button.setColour (juce::TextButton::buttonOnColourId, paletteDark);
        button.setColour (juce::TextButton::textColourOnId, colour);
        button.setColour (juce::TextButton::textColourOffId, paletteLight);
        button.setWantsKeyboardFocus (false);
    }
} // namespace

std::unique_ptr<juce::TextButton> makeTextButton (const juce::String& text, juce::Colour colour)
{
    auto button = std::make_unique<juce::TextButton> (text);
    colourTextButton (*button, colour);
    return button;
}

std::unique_ptr<VelmButton> makeVelmButton (const juce::String& text, juce::Colour colour)
{
    auto button = std::make_unique<VelmButton>();
    button->setButtonText (text);
    colourTextButton (*button, colour);
    button->setClickingTogglesState (true);
    return button;
}

std::unique_ptr<juce::DrawableButton> makeDrawableButton (const juce::Drawable* normal, const juce::Drawable* on)
{
    auto button = std::make_unique<juce::DrawableButton> (juce::String(), juce::DrawableButton::ImageFitted);
    button->setImages (normal, nullptr, on, nullptr, on, nullptr, on, nullptr);
    button->setEdgeIndent (0);
    button->setClickingTogglesState (true);
    button->setWantsKeyboardFocus (false);
    return button;
}

std::unique_ptr<VelmComboBox> makeVelmComboBox (const juce::StringArray& items)
{
    auto box = std::make_unique<VelmComboBox>();
    box->addItemList (items, 1);
    box->setWantsKeyboardFocus (false);
    return box;
}

} // namespace velm
