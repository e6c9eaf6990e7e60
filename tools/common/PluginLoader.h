#pragma once

#include "common/PluginBundle.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace corvane::hosting
{

enum class PluginFormat
{
    vst3,
    lv2
};

/** The format a bundle holds, from its name: a folder ending in .lv2, or any
    folder with an LV2 manifest in it, is LV2; everything else is taken for
    VST3. */
PluginFormat formatOfBundle (const juce::File& bundle);

/** The format of a loaded instance. */
PluginFormat formatOf (const juce::AudioPluginInstance& instance);

/** Whether a MIDI program change sent with the audio reaches the plug-in:
    LV2 carries every MIDI event; VST3, as hosted here, does not carry
    program changes. */
bool carriesProgramChanges (PluginFormat format);

juce::String formatName (PluginFormat format);

/** The plug-in URIs an LV2 bundle's manifest.ttl declares, in the order they
    appear; empty if it has none or no manifest. */
juce::StringArray lv2PluginURIs (const juce::File& bundle);

struct LoadedPlugin
{
    std::unique_ptr<juce::AudioPluginInstance> instance;
    juce::String error; // empty when instance is set
};

/** Loads a VST3 or LV2 bundle the way a host does (find the bundle's plug-in
    types, create the first one) and prepares it for stereo in and out at the
    given rate and maximum block size. Call on the message thread. */
LoadedPlugin loadPlugin (const juce::File& bundle, double sampleRate, int maximumBlockSize);

/** Sets a stereo-in, stereo-out layout and prepares the instance. Returns an
    error text, empty on success. */
juce::String prepareStereo (juce::AudioPluginInstance& instance, double sampleRate, int maximumBlockSize);

} // namespace corvane::hosting
