#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace corvane::render
{

struct ParameterSetting
{
    juce::String id;   // the plug-in's own string ID, e.g. Delay_1_Time
    double value = 0;  // in the parameter's own units
};

struct RenderOptions
{
    juce::File plugin;
    std::optional<juce::File> input;     // none: the built-in demo signal
    juce::File output;
    std::vector<ParameterSetting> settings;
    std::optional<double> sampleRate;
    int blockSize = 512;
    double tailSeconds = 2.0;
    double settleSeconds = 0.5;
    bool showHelp = false;
};

constexpr double demoSampleRate = 48000.0;

struct ParsedCommandLine
{
    RenderOptions options;
    juce::String error; // a usage error, empty when the line is valid
};

/** Parses the arguments after the program name. Relative paths are taken from
    the current folder. */
ParsedCommandLine parseCommandLine (const juce::StringArray& arguments);

juce::String usageText();

} // namespace corvane::render
