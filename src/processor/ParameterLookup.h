#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <unordered_map>
#include <vector>

namespace corvane
{

/** The processor's parameters found by ID in one hash lookup, for a restore
    that looks up every child of a state: the parameter tree finds an ID by
    comparing it, character by character, with several others in its map,
    and a restore asked it three times for each of hundreds of children.

    Finds exactly what the parameter tree finds: the tree compares decoded
    characters and this table bytes, which agree for plain ASCII. Any other
    ID goes to the tree itself: no parameter's ID is one, but in bytes that
    are not UTF-8's shortest form (which JUCE's text readers never leave) it
    could read as one. */
class ParameterLookup
{
public:
    struct Entry
    {
        juce::RangedAudioParameter* parameter = nullptr;
        std::atomic<float>* rawValue = nullptr;
    };

    /** Takes the processor's ranged parameters in its own order; call once
        every parameter has been added to `tree`. */
    void build (juce::AudioProcessorValueTreeState& tree, const juce::Array<juce::AudioProcessorParameter*>& parameters);

    /** The position in that order of the parameter `id` names, or -1. */
    int indexOf (const juce::String& id) const;

    const Entry& operator[] (int index) const { return entries[(size_t) index]; }
    int size() const noexcept { return (int) entries.size(); }

private:
    juce::AudioProcessorValueTreeState* tree = nullptr;
    std::vector<Entry> entries;
    std::unordered_map<juce::String, int> indices;
};

} // namespace corvane
