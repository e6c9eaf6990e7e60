#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace corvane::hosting
{

/** Where a user-installed copy of the plug-in lives: ~/.vst3/Corvane.vst3. */
juce::File defaultPluginBundle();

struct LoadedPlugin
{
    std::unique_ptr<juce::AudioPluginInstance> instance;
    juce::String error; // empty when instance is set
};

/** Loads a VST3 bundle the way a host does (scan the bundle for its plug-in
    types, create the first one) and prepares it for stereo in and out at the
    given rate and maximum block size. Call on the message thread. */
LoadedPlugin loadPlugin (const juce::File& bundle, double sampleRate, int maximumBlockSize);

/** Sets a stereo-in, stereo-out layout and prepares the instance. Returns an
    error text, empty on success. */
juce::String prepareStereo (juce::AudioPluginInstance& instance, double sampleRate, int maximumBlockSize);

} // namespace corvane::hosting
