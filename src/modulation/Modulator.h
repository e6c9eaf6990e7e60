#pragma once

#include "modulation/ModulationTargetOwner.h"
#include "modules/HostTempoInfo.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace velm
{

/** A modulation source: publishes a value in 0..1 once per sample frame. */
class Modulator : public ModulationTargetOwner
{
public:
    explicit Modulator (juce::String modulatorName) : name (std::move (modulatorName)) {}
    ~Modulator() override = default;

    virtual void createParameters (juce::AudioProcessorValueTreeState&) {}
    virtual void prepare (double newSampleRate, int maximumBlockSize) = 0;

    /** Block-rate variant that the processor never calls: advances the source
        once per sample of the buffer. */
    virtual void processBlock (juce::AudioBuffer<float>& buffer);

    /** Reads the parameters once per block; derived classes call this last. */
    virtual void updateFromParameters() { refreshModulatedFlag(); }

    /** Once per sample frame: sets `value`. */
    virtual void advanceSample() = 0;

    /** numFrames calls of advanceSample() in one, for a source that reads
        no modulation rows this block; stores each frame's value in `values`
        when that is not null. Sources override it with loops that skip
        whatever nobody reads. */
    virtual void advanceFrames (int numFrames, float* values) noexcept;

    virtual juce::StringArray getModulatableParameterIDs() const { return {}; }
    virtual juce::String getParameterID (int) const { return {}; }

    /** Back to where a new source starts: value 0 and, for a source with a
        cycle, the cycle's start. A running source never restarts (an LFO
        runs free); this is for tests and fuzzers that need an instance
        which sounds the same whatever it ran before. Not while audio runs. */
    virtual void restart() noexcept
    {
        value = 0.0f;
        valueNeeded = true;
    }

    const juce::String& getName() const noexcept { return name; }
    float getValue() const noexcept { return value; }

    /** Where the value lives, for a reader that follows it frame by frame. */
    const float* getValuePointer() const noexcept { return &value; }

    void setHostTempo (const HostTempoInfo* tempo) noexcept { hostTempo = tempo; }

    /** Whether anything reads the value; the matrix tells each source when
        its amounts change. A source may skip working out a value that nobody
        reads, but must give the last frame's value the moment it is wanted
        again. Audio thread. */
    void setValueNeeded (bool needed) noexcept
    {
        if (needed && ! valueNeeded)
            catchUpValue();
        valueNeeded = needed;
    }

protected:
    /** Sets `value` to what the last advanceSample() would have set. */
    virtual void catchUpValue() noexcept {}

    /** Stores the rate and its period when it differs from the stored one. */
    void updateSampleRate (double newSampleRate) noexcept
    {
        if (newSampleRate != sampleRate)
        {
            sampleRate = newSampleRate;
            samplePeriod = 1.0 / newSampleRate;
        }
    }

    juce::String paramID (const char* suffix) const { return name + suffix; }

    double sampleRate = 44100.0;
    double samplePeriod = 1.0 / 44100.0;
    juce::String name;
    float value = 0.0f;
    bool valueNeeded = true;
    const HostTempoInfo* hostTempo = nullptr;
};

} // namespace velm
