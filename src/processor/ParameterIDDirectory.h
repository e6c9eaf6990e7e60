#pragma once

#include <juce_core/juce_core.h>

#include <array>

namespace corvane
{

/** The parameter IDs the editor attaches its controls to, by the same indices
    the modules and modulators use, so the editor never composes IDs itself. */
struct ParameterIDDirectory
{
    std::array<juce::StringArray, 4> pitchShifterParamIDs; // [parameter index][chain]
    std::array<juce::StringArray, 6> delayParamIDs;
    juce::StringArray gainerParamIDs;
    juce::StringArray pannerParamIDs;
    juce::StringArray chainBypassIDs;
    juce::StringArray filterParamIDs;
    juce::String dryWetID { "Dry_Wet" };
    juce::String globalGainID { "Global_Gain" };
    std::array<juce::StringArray, 6> lfoParamIDs; // [parameter index][LFO]
    juce::StringArray macroParamIDs;

    /** Per modulatable chain parameter (chain 1's pitch, pitch-shifter mix,
        delay time, delay mix, gain, pan, then chain 2's, then chain 3's): the
        matrix parameters acting on it, sources first, then the row scale. */
    std::array<juce::StringArray, 18> chainMatrixIDs;
};

} // namespace corvane
