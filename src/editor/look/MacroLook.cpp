#include "editor/look/MacroLook.h"

namespace Corvane
{

void MacroLook::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                  float sliderPos, float startAngle, float endAngle, juce::Slider& slider)
{
    const auto angle = startAngle + sliderPos * (endAngle - startAngle);
    drawKnob (g, x, y, width, height, angle, { startAngle, angle }, 0.3f, slider);
}

} // namespace Corvane
