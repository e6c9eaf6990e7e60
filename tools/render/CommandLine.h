#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstddef>
#include <optional>
#include <vector>

namespace corvane::render
{

struct ParameterSetting
{
    juce::String id;   // the plug-in's own string ID, e.g. Delay_1_Time
    double value = 0;  // in the parameter's own units
};

/** A MIDI event to send at a time after the input starts. */
struct MidiEvent
{
    double seconds = 0.0;
    juce::MidiMessage message;
};

struct RenderOptions
{
    juce::File plugin;
    std::optional<juce::File> input;     // none: the built-in demo signal
    juce::File output;
    std::vector<ParameterSetting> settings;
    std::optional<juce::String> preset;  // a preset file, or a preset's name, loaded before the --set values
    std::optional<juce::File> state;     // a saved state restored first of all
    std::optional<juce::File> saveState; // where to save the state after rendering
    std::vector<MidiEvent> midi;
    std::optional<double> sampleRate;
    int blockSize = 512;
    double tailSeconds = 2.0;
    double settleSeconds = 0.5;
    std::optional<juce::File> plot;      // a PNG picture of the input and output
    bool quiet = false;                  // no report and no progress bar
    bool listPresets = false;
    bool showHelp = false;
};

constexpr double demoSampleRate = 48000.0;

struct ParsedCommandLine
{
    RenderOptions options;
    juce::String error; // a usage error, empty when the line is valid
};

/** One argument as the system passed it, as text. Bytes that are not UTF-8
    (a file name in another encoding, say) are read as Latin-1: JUCE walks
    UTF-8 text by its lead bytes, and a broken sequence would take it past
    the argument's end. */
juce::String argumentText (const char* bytes, std::size_t numBytes);

/** Parses the arguments after the program name. Relative paths are taken from
    the current folder. */
ParsedCommandLine parseCommandLine (const juce::StringArray& arguments);

juce::String usageText();

} // namespace corvane::render
