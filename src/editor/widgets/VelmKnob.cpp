#include "editor/widgets/VelmKnob.h"

#include "editor/look/Palette.h"

namespace velm
{

VelmKnob::~VelmKnob() = default;

void VelmKnob::mouseDown (const juce::MouseEvent& e)
{
    // Without a parameter there is nothing to map: an Alt-click is an ordinary click.
    if (e.mods.isAltDown() && paramID.isNotEmpty())
        showMidiMenu();
    else
        juce::Slider::mouseDown (e);
}

void VelmKnob::setArcAmount (float amount, bool squared)
{
    if (amount == arcAmount)
        return;

    arcAmount = juce::jlimit (0.0f, 1.0f, amount);
    arcSquared = squared;
    repaint();
}

void VelmKnob::paint (juce::Graphics& g)
{
    if (arcAmount > 0.0001f && getSliderStyle() == juce::Slider::RotaryVerticalDrag)
    {
        const auto h = (float) (getHeight() - getTextBoxHeight()) * 0.5f;
        const auto w = (float) getWidth() * 0.5f;
        const auto r = juce::jmin (h, w);

        const auto p = (float) valueToProportionOfLength (getValue());
        const auto k = arcSquared ? arcAmount * arcAmount : arcAmount;
        constexpr auto start = 1.2f * juce::MathConstants<float>::pi;
        constexpr auto sweep = 1.6f * juce::MathConstants<float>::pi;

        juce::Path arc;
        arc.addPieSegment (w - r, h - r, 2.0f * r, 2.0f * r, start + sweep * p, start + sweep * (p + (1.0f - p) * k), 0.0f);
        g.setColour (paletteGreen.withAlpha ((juce::uint8) (isEnabled() ? 204 : 51)));
        g.fillPath (arc);
    }

    juce::Slider::paint (g);
}

} // namespace velm
