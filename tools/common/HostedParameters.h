#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace corvane::hosting
{

/** The ID under which a host sees the plug-in parameter `juceID`: the VST3
    parameter number, as decimal text, that the plug-in's VST3 wrapper derives
    from the string ID (its 32-bit hash with the top bit cleared). */
juce::String hostedParameterID (const juce::String& juceID);

/** The parameter with that string ID, looked up by its hosted VST3 number,
    its LV2 property URI (ending in ":" and the ID) or, for a processor that is
    not hosted, the ID itself; nullptr if there is none. */
juce::AudioProcessorParameter* findParameter (juce::AudioProcessor& processor, const juce::String& juceID);

struct NormalisedValue
{
    float value = 0.0f;  // 0..1, valid when error is empty
    juce::String error;
};

/** Turns a value in the parameter's own units (ms, dB, %, an index...) into
    its normalised value through the parameter's own text conversion. Hosted
    VST3 parameters do not expose their range, and the conversion clamps to the
    range and rounds to the step, so a value that lands on an end of the
    normalised range is checked by probing nearby values: it is accepted if it
    lies on or inside that end (within 1e-4 of its size), refused otherwise. */
NormalisedValue normalisedValueFor (const juce::AudioProcessorParameter& parameter,
                                    const juce::String& juceID,
                                    double value);

/** Finds the parameter, range-checks `value` and sets it, notifying the host
    side. Returns an error text naming the ID and the value, empty on success. */
juce::String setParameter (juce::AudioProcessor& processor, const juce::String& juceID, double value);

} // namespace corvane::hosting
