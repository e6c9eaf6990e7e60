#include "editor/look/VMBipolarLook.h"

namespace velm
{

namespace
{
    float proportionOf (juce::Slider& slider) { return (float) slider.valueToProportionOfLength (slider.getValue()); }
} // namespace

void VMBipolarLook::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                      float sliderPos, float startAngle, float endAngle, juce::Slider& slider)
{
    const auto angle = startAngle + sliderPos * (endAngle - startAngle);
    const auto arc = proportionOf (slider) < 0.5f ? ArcAngles { angle, centreAngle } : ArcAngles { centreAngle, angle };
    drawKnob (g, x, y, width, height, angle, arc, 0.2f, slider);
}

void VMBipolarLook::drawLinearSliderBackground (juce::Graphics& g, int x, int y, int width, int height,
                                                float, float, float,
                                                juce::Slider::SliderStyle style, juce::Slider& slider)
{
    if (style != juce::Slider::LinearHorizontal)
        return;

    const auto area = juce::Rectangle<int> (x, y, width, height).toFloat();
    fillLinearTrack (g, area, slider);

    const auto barHeight = juce::jmax (height - 4, 0);
    g.setColour (slider.findColour (juce::Slider::thumbColourId));
    g.fillRect (x + (width - 2) / 2, y + 2, 2, barHeight);

    const auto proportion = proportionOf (slider);
    const auto half = juce::jmax (width / 2, 0);
    const auto barWidth = [] (int length) { return length < 5 ? 0 : length - 4; };

    if (proportion < 0.5f)
    {
        const auto length = (int) ((float) half * (1.0f - 2.0f * proportion));
        g.fillRect (x + half - juce::jmax (length, 0) + 2, y + 2, barWidth (length), barHeight);
    }
    else
    {
        const auto length = (int) ((float) half * 2.0f * (proportion - 0.5f));
        g.fillRect (x + width / 2 + 2, y + 2, barWidth (length), barHeight);
    }

    drawLinearGlossAndOutline (g, area);
}

} // namespace velm
