#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>

namespace velm
{

using ValueToText = std::function<juce::String (float)>;

/** Everything that describes one of the plug-in's float parameters. */
struct ParameterDescription
{
    juce::String id;
    juce::String name;
    juce::String label;
    float minimum = 0.0f;
    float maximum = 1.0f;
    float step = 0.0f;
    float skew = 1.0f;
    float defaultValue = 0.0f;
    ValueToText valueToText; // empty: JUCE's default text
};

/** Adds a float parameter (automatable, not discrete, not boolean, generic
    category, no text-to-value function of its own) and returns the raw value
    that the audio thread reads. Returns the existing raw value when the ID is
    already taken. */
std::atomic<float>* addParameter (juce::AudioProcessorValueTreeState& tree, const ParameterDescription& description);

// Value texts shared by several parameters.

/** "-INF dB" at or below -70, otherwise "+0.00 dB", "-6.00 dB"... */
juce::String decibelText (float value);

/** The value with two decimals followed by " %". */
juce::String percentText (float value);

/** The value rounded to an integer, a space and the unit ("120 Ms"). */
ValueToText roundedText (juce::String unit);

/** The value with the given number of decimals, a space and the unit. */
ValueToText decimalsText (int decimals, juce::String unit);

/** The name at the index the value rounds to (halves to even), or an empty
    string outside the list. */
ValueToText indexNameText (juce::StringArray names);

} // namespace velm
