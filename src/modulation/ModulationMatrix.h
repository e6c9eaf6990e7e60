#pragma once

#include "modulation/LFOModulator.h"
#include "modulation/Modulator.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <vector>

namespace velm
{

/** Routes every source to every target with a signed amount, a scale per
    target and one global scale, and gives each target a value in 0..1. */
class ModulationMatrix : private juce::AudioProcessorValueTreeState::Listener
{
public:
    ModulationMatrix (juce::AudioProcessorValueTreeState& tree, HostTempoInfo& hostTempo, bool skipGestures);
    ~ModulationMatrix() override;

    /** Appends one target and returns its row. */
    int addTarget (const juce::String& parameterID);

    /** Takes ownership of a source; sources keep the order they are added in. */
    Modulator& addSource (std::unique_ptr<Modulator> source);

    /** Creates the amount, row-scale and global-scale parameters; once, after
        every target and source exists. */
    void createParameters();

    /** Once per block on the audio thread: refreshes amounts and flags, then
        lets every source read its parameters. Returns true when the amounts
        were read again, false when none of them changed since the last block
        (the arrays, flags and depths are then still current). */
    bool update() noexcept;

    /** The modulation value of a row, 0..1, from the live source values. */
    float value (int row) const noexcept
    {
        const auto r = (size_t) row;

        // Between advanceSources() calls no source value moves, so the rows of
        // the modules were worked out for the whole frame at its end.
        if (frameValuesValid && ! sourceRows[r])
            return batchOut[(size_t) rowLane[r]];

        if (! active[r])
            return 0.0f;

        // sum of a * v over positive amounts and |a| * (1 - v) over negative
        // ones, in source order: flip + sign * v is v or 1 - v exactly, and a
        // zero amount adds an exact zero, so there is no branch per source.
        const auto numSources = sourcePointers.size();

        if (numSources <= unrolledSources)
        {
            // A fixed count of terms, so the loop unrolls; the terms past the
            // last source read a zero with weight 0 and add an exact zero.
            const auto& terms = rowTerms[r];
            float sum = 0.0f;
            for (size_t i = 0; i < unrolledSources; ++i)
                sum += terms.weight[i] * (terms.flip[i] + terms.sign[i] * *sourceValues[i]);

            return juce::jlimit (0.0f, 1.0f, sum * terms.scale * globalScale);
        }

        const auto* weights = absAmounts.data() + r * (numSources + 1);
        const auto* flips = flip.data() + r * numSources;
        const auto* signs = sign.data() + r * numSources;
        float sum = 0.0f;

        for (size_t i = 0; i < numSources; ++i)
            sum += weights[i] * (flips[i] + signs[i] * sourcePointers[i]->getValue());

        return juce::jlimit (0.0f, 1.0f, sum * amounts[r * (numSources + 1) + numSources] * globalScale);
    }

    /** value() of the target with that parameter ID; 0 for an unknown ID. */
    float valueOf (const juce::String& parameterID) const noexcept;

    bool isRowModulated (int row) const noexcept { return modulatedRows[(size_t) row] != 0; }

    /** Counts the times the amounts were read: isRowModulated() can only
        have changed when this did. */
    std::uint64_t getAmountsGeneration() const noexcept { return amountsGeneration; }
    const std::uint64_t& getAmountsGenerationCounter() const noexcept { return amountsGeneration; }

    /** The largest value a target can reach, from the live parameter values;
        0 for an unknown ID. */
    float depth (const juce::String& parameterID) const noexcept;
    float depthOfRow (int row) const noexcept;

    /** depthOfRow as of the last update that read the amounts. */
    float depthAtLastUpdate (int row) const noexcept { return depths[(size_t) row]; }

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

    /** Calls advanceSample on every source, in source order. Sources read
        their own rows as they go, so each sees the sources before it at this
        frame's value and the ones after it at the last frame's; once all have
        moved, the values of every other active row are worked out together. */
    void advanceSources() noexcept
    {
        frameValuesValid = false;

        for (auto* source : sourcePointers)
            source->advanceSample();

        if (numBatchRows > 0)
            computeFrameValues();
        frameValuesValid = true;
    }

    /** The most frames advanceSourcesForBlock() takes at once. */
    static constexpr int maximumBlockFrames = 128;

    /** The block path's advanceSources(): advances the sources numFrames
        frames (1..maximumBlockFrames), frame by frame as advanceSources()
        does, and works out the value of every row no source reads for each
        of those frames, equal to what value() gives at that frame.
        blockValues() then holds them until the next call. */
    void advanceSourcesForBlock (int numFrames) noexcept;

    /** A row's values for the frames of the last advanceSourcesForBlock();
        zeros for a row that is not active. Not kept for the rows sources read. */
    const float* blockValues (int row) const noexcept
    {
        return blockOut.data() + (size_t) rowLane[(size_t) row] * (size_t) maximumBlockFrames;
    }

    /** Every source back to where a new one starts, and the matrix as a new
        one stands before its first block: the next update() reads the
        amounts again and tells each source whether anything listens to it,
        as the first block of a new instance does. Otherwise a source that
        was listened to before the restart would keep its restarted value
        where a new source, told it is wanted, works out its first one.
        For tests and fuzzers (see Modulator::restart); not while audio runs. */
    void restartSources() noexcept
    {
        for (auto* source : sourcePointers)
            source->restart();
        frameValuesValid = false;
        amountsChanged.store (true, std::memory_order_release);
    }

    /** Keeps every source working out its value each frame even when no row
        listens to it, for whoever reads the values directly (a display).
        Any thread; takes effect at the next block. */
    void keepSourceValuesCurrent (bool keep) noexcept
    {
        sourceValuesKept.store (keep, std::memory_order_relaxed);
        amountsChanged.store (true, std::memory_order_release);
    }

    static constexpr const char* globalScaleID = "Modulations_Global_Scale";

private:
    int columns() const noexcept { return (int) sources.size() + 1; }

    void readAmounts() noexcept;
    void computeFrameValues() noexcept;

    // Any matrix parameter moving marks the amounts stale; until one does,
    // update() skips reading them back from the tree's several hundred
    // scattered values.
    void parameterChanged (const juce::String&, float) override { amountsChanged.store (true, std::memory_order_release); }

    juce::AudioProcessorValueTreeState& tree;
    HostTempoInfo& hostTempo;
    const bool skipGestures;

    std::vector<std::unique_ptr<Modulator>> sources;
    std::vector<Modulator*> sourcePointers;
    std::vector<LFOModulator*> sourceLFOs; // per source: the LFO it is, or nullptr

    // The row terms again, a fixed eight sources to a row, for value() with
    // up to eight sources; sourceValues points at each source's value, and
    // the slots past the last source at a zero.
    static constexpr size_t unrolledSources = 8;
    static constexpr float noSourceValue = 0.0f;

    struct RowTerms
    {
        float weight[unrolledSources];
        float flip[unrolledSources];
        float sign[unrolledSources];
        float scale;
    };

    std::vector<RowTerms> rowTerms;
    std::array<const float*, unrolledSources> sourceValues;
    juce::StringArray targetIDs;

    // rows x columns, row-major: columns 0..S-1 the routing amounts, column S the row scale
    std::vector<std::atomic<float>*> amountPointers;
    std::vector<float> amounts;
    std::vector<float> absAmounts;
    std::vector<float> flip; // rows x sources: 1 where the amount is negative, else 0
    std::vector<float> sign; // rows x sources: -1 where the amount is negative, else 1
    std::vector<char> active;
    std::vector<char> modulatedRows;
    std::vector<float> depths;

    // The active rows not owned by a source, evaluated side by side once per
    // frame: source by source, each row's sum takes the same steps in the same
    // order as value() would, so the results are identical.
    std::vector<char> sourceRows;         // rows a source reads while the sources advance
    std::vector<int> rowLane;             // per row: its lane in batchOut, or a lane that stays 0
    bool frameValuesValid = false;
    size_t batchStride = 0;               // rows rounded up to a multiple of 4
    size_t numBatchRows = 0;
    size_t numBatchLanes = 0;             // numBatchRows rounded up to a multiple of 4
    // Flip, sign and weight of every (source, lane), four lanes at a time and
    // in the order the frame reads them: for each group of four lanes, for
    // each source, four flips, four signs, four weights. Padding lanes have
    // flip and weight 0 and sign 1.
    struct alignas (16) FourLanes
    {
        float lanes[4];
    };

    std::vector<FourLanes> batchTerms;
    enum BatchTerm { termFlip = 0, termSign = 1, termWeight = 2 };

    size_t batchTermGroup (size_t source, size_t lane, BatchTerm term) const noexcept
    {
        return ((lane / 4) * sourcePointers.size() + source) * 3 + (size_t) term;
    }

    float& batchTerm (size_t source, size_t lane, BatchTerm term) noexcept { return batchTerms[batchTermGroup (source, lane, term)].lanes[lane % 4]; }
    float batchTerm (size_t source, size_t lane, BatchTerm term) const noexcept { return batchTerms[batchTermGroup (source, lane, term)].lanes[lane % 4]; }

    // The block path's copy of the batch: every source's values for the
    // frames of a block, as read (v) and inverted (1 - v, which is what
    // flip + sign * v gives for a negative amount), and for each batch row
    // the terms with a weight, in source order (a zero weight adds an exact
    // zero to a sum of terms that are never negative, so leaving it out
    // changes nothing).
    struct BlockTerm
    {
        const float* values;
        float weight;
    };

    void computeBlockValues (int numFrames) noexcept;

    std::vector<float> sourceBlock;         // sources x maximumBlockFrames
    std::vector<float> invertedSourceBlock; // sources x maximumBlockFrames
    std::vector<std::uint8_t> invertedSourceNeeded; // per source: does a block term read it inverted?
    std::vector<BlockTerm> blockTerms;      // lanes x sources, the first blockTermCount[lane] used
    std::vector<int> blockTermCount;
    std::vector<float> blockOut;            // (batchStride + 1) x maximumBlockFrames; the last lane stays 0

    std::vector<float> batchScale;        // padding lanes 0
    std::vector<float> batchOut;          // batchStride + 4 lanes; the last four stay 0

    std::uint64_t amountsGeneration = 0;
    std::atomic<float>* globalScalePointer = nullptr;
    float globalScale = 1.0f;
    std::atomic<bool> amountsChanged { true };
    std::atomic<bool> sourceValuesKept { false };
    juce::StringArray listenedIDs;
};

// Defined here rather than with the owner so every per-sample read inlines.
inline float ModulationTargetOwner::modulationValue (size_t index) const noexcept
{
    return matrix->value (targetRows[index]);
}

inline const float* ModulationTargetOwner::modulationBlock (size_t index) const noexcept
{
    return matrix->blockValues (targetRows[index]);
}

} // namespace velm
