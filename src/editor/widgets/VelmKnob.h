#pragma once

#include "editor/widgets/MIDITarget.h"

namespace velm
{

/** A rotary knob that can be mapped to a MIDI controller and shows how far
    modulation currently moves its parameter as a green arc around it. */
class VelmKnob : public juce::Slider, public MIDITarget
{
public:
    ~VelmKnob() override;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    /** Sets the arc's share of the range left above the value (clamped to
        0..1); squared draws it as amount². Repaints only on a change. */
    void setArcAmount (float amount, bool squared);

    float getArcAmount() const noexcept { return arcAmount; }
    bool isArcSquared() const noexcept { return arcSquared; }

private:
    float arcAmount = 0.0f;
    bool arcSquared = false;
};

} // namespace velm
