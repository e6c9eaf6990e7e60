#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>

namespace velm
{

using ValueToText = std::function<juce::String (float)>;

/** What a host is told a parameter's values are. The range, mapping and
    texts are the same for every kind. */
enum class ParameterKind
{
    continuous, // a fader
    toggle,     // on/off: boolean, two steps
    choice,     // an index into named values: discrete, one step per name
    whole       // a count (semitones): discrete, one step per whole number
};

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
    ParameterKind kind = ParameterKind::continuous;
    juce::StringArray valueNames; // a choice's names, index 0 first: a host may set the value by name
};

/** Adds a float parameter (automatable, generic category; discrete and
    boolean as its kind says) and returns the raw value that the audio thread
    reads. Returns the existing raw value when the ID is already taken. */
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

/** The index of a name (any case, surrounding spaces ignored); for text that
    names none, the number it starts with, as for any other parameter. */
float indexOfNameOrNumber (const juce::StringArray& names, const juce::String& text);

/** Describes a switch: 0..1 in steps of 1, JUCE's default text. */
ParameterDescription toggleDescription (juce::String id, juce::String name, float defaultValue);

/** Describes a choice among named values: 0..(names - 1) in steps of 1. */
ParameterDescription choiceDescription (juce::String id, juce::String name, const juce::StringArray& names, float defaultValue,
                                        ValueToText valueToText);

} // namespace velm
