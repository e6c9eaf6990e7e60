#include "editor/widgets/SliderAttachment.h"

namespace velm
{

namespace
{
    /** The parameter's range in the slider's doubles. The slider may narrow
        its start and end, so each conversion takes the ends it is given; each
        keeps its own copy of the range, so no call copies one. */
    juce::NormalisableRange<double> sliderRange (const juce::NormalisableRange<float>& range)
    {
        juce::NormalisableRange<double> result {
            (double) range.start, (double) range.end,
            [r = range] (double start, double end, double normalised) mutable
            {
                r.start = (float) start;
                r.end = (float) end;
                return (double) r.convertFrom0to1 ((float) normalised);
            },
            [r = range] (double start, double end, double value) mutable
            {
                r.start = (float) start;
                r.end = (float) end;
                return (double) r.convertTo0to1 ((float) value);
            },
            [r = range] (double start, double end, double value) mutable
            {
                r.start = (float) start;
                r.end = (float) end;
                return (double) r.snapToLegalValue ((float) value);
            }
        };
        result.interval = range.interval;
        result.skew = range.skew;
        result.symmetricSkew = range.symmetricSkew;
        return result;
    }
} // namespace

SliderAttachment::SliderAttachment (juce::RangedAudioParameter& parameter, juce::Slider& s, juce::UndoManager* undoManager)
    : slider (s), attachment (parameter, [this] (float f) { setValue (f); }, undoManager)
{
    slider.valueFromTextFunction = [&parameter] (const juce::String& text)
    { return (double) parameter.convertFrom0to1 (parameter.getValueForText (text)); };
    slider.textFromValueFunction = [&parameter] (double value)
    { return parameter.getText (parameter.convertTo0to1 ((float) value), 0); };
    slider.setDoubleClickReturnValue (true, parameter.convertFrom0to1 (parameter.getDefaultValue()));
    slider.setNormalisableRange (sliderRange (parameter.getNormalisableRange()));

    attachment.sendInitialUpdate();
    slider.valueChanged();
    slider.addListener (this);
}

SliderAttachment::~SliderAttachment() { slider.removeListener (this); }

void SliderAttachment::setValue (float newValue)
{
    const juce::ScopedValueSetter<bool> ignoring (ignoreCallbacks, true);
    slider.setValue (newValue, juce::sendNotificationSync);
}

void SliderAttachment::sliderValueChanged (juce::Slider*)
{
    if (! ignoreCallbacks)
        attachment.setValueAsPartOfGesture ((float) slider.getValue());
}

} // namespace velm
