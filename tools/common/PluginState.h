#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace corvane::hosting
{

/** The plug-in's own state (what its getStateInformation writes) as a host
    stores it in a session: for VST3 the component state inside JUCE's
    hosting wrapper, for LV2 the string property inside the LV2 state. The
    same blob for both formats. Empty if there is none. */
juce::MemoryBlock getComponentState (juce::AudioPluginInstance& instance);

/** Restores a state made by getComponentState (or any blob the plug-in's
    setStateInformation takes). Call on the message thread. */
void setComponentState (juce::AudioPluginInstance& instance, const juce::MemoryBlock& state);

/** A preset file as a state blob the plug-in takes: its parameter values
    only, so the plug-in's MIDI map and preset name stay as they are. */
struct PresetState
{
    juce::MemoryBlock state;
    juce::String error;
};

PresetState presetFileToState (const juce::File& presetFile);

} // namespace corvane::hosting
