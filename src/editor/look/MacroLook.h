#pragma once

#include "editor/look/VMLook.h"

namespace Corvane
{

/** The macro knobs' look: a shorter pointer, so the three large macro knobs
    read as a set apart from the parameter knobs. */
class MacroLook : public velm::VMLook
{
public:
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPosProportional, float rotaryStartAngle, float rotaryEndAngle,
                           juce::Slider&) override;
};

} // namespace Corvane
