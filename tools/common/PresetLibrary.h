#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace corvane::hosting
{

/** The folder the plug-in reads presets from:
    ~/.config/Velmora/Presets/Corvane (the user's application-data folder). */
juce::File installedPresetsFolder();

struct InstalledPreset
{
    juce::String name;   // the file name without its extension
    juce::String folder; // relative to the presets folder, "" for the top level
    juce::File file;
    int program = -1;    // the MIDI program number that loads it, -1 if none
};

/** Every preset file under `folder`: the top level first, then each sub-folder
    in natural order, the files of each in natural order ignoring case (so
    "Preset 2" comes before "Preset 10"). The files directly in the "MIDI"
    sub-folder carry the program numbers the plug-in gives them, counting
    from 0 in that order. */
std::vector<InstalledPreset> listInstalledPresets (const juce::File& folder);

struct PresetLookup
{
    juce::File file;
    juce::String error; // empty when file is set
};

/** A preset given as a path (an existing file, or anything ending in the
    preset extension, relative to the current folder), or else by name: the
    name of a preset under `folder`, with or without its sub-folder
    ("MIDI/01_Clean_Slapback"); an exact match is preferred to one that only
    differs in case, and the first in listing order wins. */
PresetLookup findPreset (const juce::String& nameOrPath, const juce::File& folder);

} // namespace corvane::hosting
