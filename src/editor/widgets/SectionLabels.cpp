#include "editor/widgets/SectionLabels.h"

#include "editor/look/Palette.h"
#include "editor/widgets/WidgetFactory.h"

namespace velm
{

PanelHeaderLabel::PanelHeaderLabel (const juce::String& text, juce::Colour underlineColour)
    : label (makeLabel (text)), underline (underlineColour)
{
    label->setJustificationType (juce::Justification::centredLeft);
    label->setFont (juce::Font (12.0f));
    addAndMakeVisible (*label);
}

PanelHeaderLabel::~PanelHeaderLabel() = default;

void PanelHeaderLabel::paint (juce::Graphics& g)
{
    g.setColour (underline);
    g.fillRect (0, getHeight() - 2, 100, 2);
}

void PanelHeaderLabel::resized()
{
    label->setBounds (5, 0, getWidth(), getHeight() - 2);
}

//==============================================================================
SubSectionLabel::SubSectionLabel (const juce::String& text) : label (makeLabel (text))
{
    addAndMakeVisible (*label);
}

SubSectionLabel::~SubSectionLabel() = default;

void SubSectionLabel::paint (juce::Graphics& g)
{
    const auto width = getWidth();
    const auto half = getHeight() / 2;
    const auto side = (width - 60) / 2;

    g.setColour (paletteLight.withBrightness (0.5f));
    g.fillRect (0, 0, 2, half);
    g.fillRect (width - 2, 0, 2, half);

    // Narrower than the caption: the strokes would have negative widths.
    if (side > 0)
    {
        g.fillRect (0, half - 1, side, 2);
        g.fillRect (width - side, half - 1, side, 2);
    }
}

void SubSectionLabel::resized()
{
    label->setBounds ((getWidth() - 60) / 2, (getHeight() - 18) / 2, 60, 18);
}

} // namespace velm
