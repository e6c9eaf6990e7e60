#pragma once

#include "modulation/ModulationTargetOwner.h"
#include "modules/HostTempoInfo.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace velm
{

/** Base of every audio effect: created with a name (the prefix of its
    parameter IDs) and a channel count, then driven per block and per sample
    frame by its owner. */
class AudioEffectModule : public ModulationTargetOwner
{
public:
    AudioEffectModule (juce::String moduleName, int channels);
    ~AudioEffectModule() override = default;

    /** Adds the module's parameters to the tree and keeps their raw values. */
    virtual void createParameters (juce::AudioProcessorValueTreeState& tree);

    virtual void prepare (double newSampleRate, int maximumBlockSize) = 0;

    /** Processes a whole buffer in place with parameters held for the block. */
    virtual void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, int numSamples) = 0;

    /** Reads the parameters once per block; derived modules call this last. */
    virtual void updateFromParameters() { refreshModulatedFlag(); }

    /** Once per block instead of updateFromParameters() while the owner
        does not run the module (a bypassed chain). Whatever
        updateFromParameters() sets from the parameters and the frozen state
        alone can wait for the block the module runs again; a module with
        state that depends on how often it was updated keeps that here. By
        default the full update. */
    virtual void updateWhileBypassed() { updateFromParameters(); }

    /** False when updateWhileBypassed() does nothing, so a bypassed chain
        need not call it every block. */
    virtual bool updatesWhileBypassed() const noexcept { return true; }

    /** Steps per-frame state once per sample frame, before channel 0. */
    virtual void advanceSample() {}

    virtual float processSample (float input, int channel) = 0;

    /** Runs numFrames frames of up to two channels in place, giving exactly
        what advanceSample() and then processSample() for each channel would
        give frame by frame. This base version does just that; modules
        override it with loops of their own. A module modulated in this block
        reads the matrix's values for the block (ModulationMatrix::
        advanceSourcesForBlock), so one that has modulation targets must
        override it. */
    virtual void processFrames (float* const* channels, int channelCount, int numFrames);

    /** Steps the per-frame state numFrames frames, as numFrames calls of
        advanceSample() would, with no audio going through. */
    virtual void skipFrames (int numFrames);

    /** Clears signal memory without touching parameters. */
    virtual void reset() {}

    /** reset(), and with it what reset() leaves on purpose so that a preset
        load glides instead of jumping: every smoothing ramp lands on its
        parameter's value and any other memory is cleared. Afterwards the
        module sounds the same whatever it ran before, as tests and fuzzers
        that take one instance through many settings need. Not while audio
        runs. */
    virtual void resetCompletely() { reset(); }

    virtual juce::StringArray getModulatableParameterIDs() const { return {}; }
    virtual juce::String getParameterID (int index) const;

    const juce::String& getName() const noexcept { return name; }
    int getNumChannels() const noexcept { return numChannels; }
    double getSampleRate() const noexcept { return sampleRate; }

    void setHostTempo (const HostTempoInfo* tempo) noexcept { hostTempo = tempo; }

protected:
    /** Stores the rate and its period when it differs from the stored one. */
    void updateSampleRate (double newSampleRate) noexcept;

    /** The module name followed by an ID suffix such as "_Time". */
    juce::String paramID (const char* suffix) const { return name + suffix; }

    double sampleRate = 44100.0;
    double samplePeriod = 1.0 / 44100.0;
    juce::String name;
    int numChannels;
    const HostTempoInfo* hostTempo = nullptr;
};

/** Name of a module in a chain: the prefix, "_" and the chain index + 1. */
juce::String makeModuleName (const juce::String& prefix, int chainIndex);

} // namespace velm
