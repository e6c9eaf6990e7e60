#pragma once

#include "modulation/Modulator.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <vector>

namespace velm
{

/** Routes every source to every target with a signed amount, a scale per
    target and one global scale, and gives each target a value in 0..1. */
class ModulationMatrix
{
public:
    ModulationMatrix (juce::AudioProcessorValueTreeState& tree, HostTempoInfo& hostTempo, bool skipGestures);
    ~ModulationMatrix();

    /** Appends one target and returns its row. */
    int addTarget (const juce::String& parameterID);

    /** Takes ownership of a source; sources keep the order they are added in. */
    Modulator& addSource (std::unique_ptr<Modulator> source);

    /** Creates the amount, row-scale and global-scale parameters; once, after
        every target and source exists. */
    void createParameters();

    /** Once per block on the audio thread: refreshes amounts and flags, then
        lets every source read its parameters. */
    void update() noexcept;

    /** The modulation value of a row, 0..1, from the live source values. */
    float value (int row) const noexcept;

    /** value() of the target with that parameter ID; 0 for an unknown ID. */
    float valueOf (const juce::String& parameterID) const noexcept;

    bool isRowModulated (int row) const noexcept;

    /** The largest value a target can reach, from the live parameter values;
        0 for an unknown ID. */
    float depth (const juce::String& parameterID) const noexcept;
    float depthOfRow (int row) const noexcept;

    /** Puts every routing amount and row scale back to its default, leaving
        the global scale alone. Message thread. */
    void resetAll();

    /** ID of the parameter at (row, column); the column after the last source
        is the row's scale; anything else gives an empty string. */
    juce::String parameterID (int row, int column) const;

    int findRow (const juce::String& parameterID) const noexcept;

    int getNumSources() const noexcept { return (int) sources.size(); }
    int getNumTargets() const noexcept { return targetIDs.size(); }
    Modulator& getSource (int index) const { return *sources[(size_t) index]; }
    const juce::StringArray& getTargetIDs() const noexcept { return targetIDs; }
    HostTempoInfo& getHostTempo() const noexcept { return hostTempo; }

    /** Calls advanceSample on every source, in source order. */
    void advanceSources() noexcept
    {
        for (auto* source : sourcePointers)
            source->advanceSample();
    }

    static constexpr const char* globalScaleID = "Modulations_Global_Scale";

private:
    int columns() const noexcept { return (int) sources.size() + 1; }

    juce::AudioProcessorValueTreeState& tree;
    HostTempoInfo& hostTempo;
    const bool skipGestures;

    std::vector<std::unique_ptr<Modulator>> sources;
    std::vector<Modulator*> sourcePointers;
    juce::StringArray targetIDs;

    // rows x columns, row-major: columns 0..S-1 the routing amounts, column S the row scale
    std::vector<std::atomic<float>*> amountPointers;
    std::vector<float> amounts;
    std::vector<float> absAmounts;
    std::vector<char> active;
    std::atomic<float>* globalScalePointer = nullptr;
    float globalScale = 1.0f;
};

} // namespace velm
