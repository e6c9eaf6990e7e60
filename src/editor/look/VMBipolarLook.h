#pragma once

#include "editor/look/VMLook.h"

namespace velm
{

/** The look of controls whose value has a centre (pan, dry/wet, matrix
    amounts): the value arc of a knob grows from the top, the bar of a
    horizontal slider from the middle. */
class VMBipolarLook : public VMLook
{
public:
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPosProportional, float rotaryStartAngle, float rotaryEndAngle,
                           juce::Slider&) override;
    void drawLinearSliderBackground (juce::Graphics&, int x, int y, int width, int height,
                                     float sliderPos, float minSliderPos, float maxSliderPos,
                                     juce::Slider::SliderStyle, juce::Slider&) override;

private:
    // The knob angle where a bipolar arc starts: the top, with the default rotary range.
    float centreAngle = juce::MathConstants<float>::twoPi;
};

} // namespace velm
