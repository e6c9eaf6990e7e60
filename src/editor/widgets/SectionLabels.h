#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace velm
{

/** A section title with a short underline in the section's colour. */
class PanelHeaderLabel : public juce::Component
{
public:
    PanelHeaderLabel (const juce::String& text, juce::Colour underlineColour);
    ~PanelHeaderLabel() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    juce::Label& getLabel() noexcept { return *label; }

private:
    std::unique_ptr<juce::Label> label;
    juce::Colour underline;
};

/** A small centred caption between bracket lines, naming a group of controls. */
class SubSectionLabel : public juce::Component
{
public:
    explicit SubSectionLabel (const juce::String& text);
    ~SubSectionLabel() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    juce::Label& getLabel() noexcept { return *label; }

private:
    std::unique_ptr<juce::Label> label;
};

} // namespace velm
