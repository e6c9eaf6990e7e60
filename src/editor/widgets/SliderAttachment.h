#pragma once

#include "editor/widgets/AttachedParameter.h"

namespace velm
{

/** Keeps a slider and a parameter in step: the slider takes the parameter's
    range, step and skew and its text conversions, and a drag is one gesture
    and one undo transaction. */
class SliderAttachment : private juce::Slider::Listener
{
public:
    SliderAttachment (juce::RangedAudioParameter&, juce::Slider&, juce::UndoManager*);
    ~SliderAttachment() override;

    /** Message thread: shows a change another thread made. */
    void applyPendingChange() { attachment.applyPendingChange(); }

private:
    void setValue (float newValue);
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override { attachment.beginGesture(); }
    void sliderDragEnded (juce::Slider*) override { attachment.endGesture(); }

    juce::Slider& slider;
    AttachedParameter attachment;
    bool ignoreCallbacks = false;

    JUCE_DECLARE_NON_COPYABLE (SliderAttachment)
};

} // namespace velm
