#include "modulation/ModulationMatrix.h"

#include "modules/ParameterFactory.h"

#include <cmath>

#if defined(__SSE__) || defined(_M_X64)
 #include <xmmintrin.h>
 #define CORVANE_MATRIX_SSE 1
#else
 #define CORVANE_MATRIX_SSE 0
#endif

namespace velm
{

ModulationMatrix::ModulationMatrix (juce::AudioProcessorValueTreeState& t, HostTempoInfo& tempo, bool skip)
    : tree (t), hostTempo (tempo), skipGestures (skip)
{
    sourceValues.fill (&noSourceValue);
}

ModulationMatrix::~ModulationMatrix()
{
    for (const auto& id : listenedIDs)
        tree.removeParameterListener (id, this);

    while (! sources.empty())
        sources.pop_back(); // last first
}

int ModulationMatrix::addTarget (const juce::String& id)
{
    targetIDs.add (id);
    return targetIDs.size() - 1;
}

Modulator& ModulationMatrix::addSource (std::unique_ptr<Modulator> source)
{
    sources.push_back (std::move (source));
    sourcePointers.push_back (sources.back().get());
    sourceLFOs.push_back (dynamic_cast<LFOModulator*> (sources.back().get()));
    if (sourcePointers.size() <= unrolledSources)
        sourceValues[sourcePointers.size() - 1] = sourcePointers.back()->getValuePointer();
    return *sources.back();
}

juce::String ModulationMatrix::parameterID (int row, int column) const
{
    if (! juce::isPositiveAndBelow (row, targetIDs.size()) || ! juce::isPositiveAndBelow (column, columns()))
        return {};

    if (column < (int) sources.size())
        return "Matrix_" + sources[(size_t) column]->getName() + "_to_" + targetIDs[row];

    return "Matrix_" + targetIDs[row] + "_Global_Scale";
}

void ModulationMatrix::createParameters()
{
    const auto numRows = targetIDs.size();
    const auto numColumns = columns();
    const auto numSources = (int) sources.size();

    amountPointers.assign ((size_t) (numRows * numColumns), nullptr);
    amounts.assign (amountPointers.size(), 0.0f);
    absAmounts.assign (amountPointers.size(), 0.0f);
    flip.assign ((size_t) (numRows * numSources), 0.0f);
    sign.assign ((size_t) (numRows * numSources), 1.0f);
    rowTerms.assign ((size_t) numRows, RowTerms {});
    active.assign ((size_t) numRows, 0);
    modulatedRows.assign ((size_t) numRows, 0);
    depths.assign ((size_t) numRows, 0.0f);
    ++amountsGeneration;

    sourceRows.assign ((size_t) numRows, 0);
    for (auto* source : sourcePointers)
        for (auto row : source->getTargetRows())
            if (juce::isPositiveAndBelow (row, numRows))
                sourceRows[(size_t) row] = 1;

    frameValuesValid = false;
    batchStride = ((size_t) numRows + 3) & ~(size_t) 3;
    numBatchRows = numBatchLanes = 0;
    rowLane.assign ((size_t) numRows, (int) batchStride);
    batchTerms.assign ((size_t) numSources * (batchStride / 4) * 3, FourLanes {});
    batchScale.assign (batchStride, 0.0f);
    batchOut.assign (batchStride + 4, 0.0f);
    sourceBlock.assign ((size_t) numSources * maximumBlockFrames, 0.0f);
    invertedSourceBlock.assign ((size_t) numSources * maximumBlockFrames, 1.0f);
    invertedSourceNeeded.assign ((size_t) numSources, 0);
    blockTerms.assign (batchStride * (size_t) juce::jmax (1, numSources), BlockTerm { sourceBlock.data(), 0.0f });
    blockTermCount.assign (batchStride, 0);
    blockOut.assign ((batchStride + 1) * maximumBlockFrames, 0.0f);

    for (int row = 0; row < numRows; ++row)
    {
        for (int column = 0; column < numColumns; ++column)
        {
            const auto id = parameterID (row, column);
            const auto isScale = column == numSources;
            amountPointers[(size_t) (row * numColumns + column)] = addParameter (tree, { id, id, "%",
                                                                                        isScale ? 0.0f : -100.0f, 100.0f, 0.01f, 1.0f,
                                                                                        isScale ? 100.0f : 0.0f, percentText });
            listenedIDs.add (id);
        }
    }

    globalScalePointer = addParameter (tree, { globalScaleID, "Global Mod Scale", "%", 0.0f, 100.0f, 0.01f, 1.0f, 100.0f, percentText });
    listenedIDs.add (globalScaleID);

    // The tree calls its listeners after it has stored the new raw value, so
    // a flag raised here is never seen before the value it announces.
    for (const auto& id : listenedIDs)
        tree.addParameterListener (id, this);
    amountsChanged.store (true, std::memory_order_release);
}

bool ModulationMatrix::update() noexcept
{
    // Cleared before the values are read: a change that lands while they are
    // being read raises the flag again and is picked up next block.
    const auto changed = amountsChanged.load (std::memory_order_acquire)
                         && amountsChanged.exchange (false, std::memory_order_acq_rel);
    frameValuesValid = false;
    if (changed)
        readAmounts();

    for (auto* source : sourcePointers)
        source->updateFromParameters();

    return changed;
}

void ModulationMatrix::readAmounts() noexcept
{
    globalScale = globalScalePointer->load (std::memory_order_relaxed) * 0.01f;
    ++amountsGeneration;
    const auto numColumns = (size_t) columns();
    const auto numSources = numColumns - 1;
    const auto numRows = (size_t) targetIDs.size();

    for (size_t row = 0; row < numRows; ++row)
    {
        const auto base = row * numColumns;
        bool anyRouting = false;
        float absSum = 0.0f;

        for (size_t column = 0; column < numColumns; ++column)
        {
            const auto amount = amountPointers[base + column]->load (std::memory_order_relaxed) * 0.01f;
            amounts[base + column] = amount;
            absAmounts[base + column] = std::abs (amount);

            if (column < numSources)
            {
                // A negative amount inverts the source instead of subtracting.
                const auto negative = amount < 0.0f;
                flip[row * numSources + column] = negative ? 1.0f : 0.0f;
                sign[row * numSources + column] = negative ? -1.0f : 1.0f;
                absSum += std::abs (amount);
                if (amount != 0.0f)
                    anyRouting = true;
            }
        }

        const auto scale = amounts[base + numSources];

        if (numSources <= unrolledSources)
        {
            auto& terms = rowTerms[row];
            for (size_t i = 0; i < unrolledSources; ++i)
            {
                const auto routed = i < numSources;
                terms.weight[i] = routed ? absAmounts[base + i] : 0.0f;
                terms.flip[i] = routed ? flip[row * numSources + i] : 0.0f;
                terms.sign[i] = routed ? sign[row * numSources + i] : 1.0f;
            }
            terms.scale = scale;
        }
        active[row] = globalScale > 0.0f && anyRouting && scale != 0.0f;
        modulatedRows[row] = scale != 0.0f && anyRouting;
        depths[row] = scale == 0.0f ? 0.0f : juce::jlimit (0.0f, 1.0f, absSum * scale * globalScale);
    }

    // A source that no active row listens to need not work out its value.
    const auto keepAll = sourceValuesKept.load (std::memory_order_relaxed);
    for (size_t i = 0; i < numSources; ++i)
    {
        bool listenedTo = keepAll;
        for (size_t row = 0; row < numRows && ! listenedTo; ++row)
            listenedTo = active[row] != 0 && amounts[row * numColumns + i] != 0.0f;
        sourcePointers[i]->setValueNeeded (listenedTo);
    }

    // The per-frame batch: every active row that no source reads, its terms
    // laid out source by source so the rows sit side by side.
    std::fill (rowLane.begin(), rowLane.end(), (int) batchStride);
    for (size_t lane = 0; lane < batchStride; ++lane)
    {
        for (size_t i = 0; i < numSources; ++i)
        {
            batchTerm (i, lane, termFlip) = 0.0f;
            batchTerm (i, lane, termSign) = 1.0f;
            batchTerm (i, lane, termWeight) = 0.0f;
        }
    }
    std::fill (batchScale.begin(), batchScale.end(), 0.0f);
    std::fill (batchOut.begin(), batchOut.end(), 0.0f);
    std::fill (invertedSourceNeeded.begin(), invertedSourceNeeded.end(), (std::uint8_t) 0);
    numBatchRows = 0;

    for (size_t row = 0; row < numRows; ++row)
    {
        if (! active[row] || sourceRows[row])
            continue;

        const auto lane = numBatchRows++;
        rowLane[row] = (int) lane;
        batchScale[lane] = amounts[row * numColumns + numSources];
        int count = 0;
        for (size_t i = 0; i < numSources; ++i)
        {
            batchTerm (i, lane, termWeight) = absAmounts[row * numColumns + i];
            batchTerm (i, lane, termFlip) = flip[row * numSources + i];
            batchTerm (i, lane, termSign) = sign[row * numSources + i];

            if (absAmounts[row * numColumns + i] != 0.0f)
            {
                const auto inverted = flip[row * numSources + i] != 0.0f;
                const auto* values = (inverted ? invertedSourceBlock : sourceBlock).data() + i * maximumBlockFrames;
                invertedSourceNeeded[i] |= inverted ? 1 : 0;
                blockTerms[lane * numSources + (size_t) count++] = { values, absAmounts[row * numColumns + i] };
            }
        }
        blockTermCount[lane] = count;
    }

    numBatchLanes = (numBatchRows + 3) & ~(size_t) 3;
}

void ModulationMatrix::computeFrameValues() noexcept
{
    const auto numSources = sourcePointers.size();

#if CORVANE_MATRIX_SSE
    // Four rows per register. Every lane takes exactly the scalar steps of
    // value(): sign * v + flip, times the weight, added to the running sum in
    // source order; then times the row scale and the global scale, and clamped
    // (max with 0 first and min with 1 after, as jlimit does).
    constexpr size_t maxSources = 16;
    if (numSources <= maxSources)
    {
        __m128 values[maxSources];
        for (size_t i = 0; i < numSources; ++i)
            values[i] = _mm_set1_ps (sourcePointers[i]->getValue());

        const auto global = _mm_set1_ps (globalScale);
        const auto zero = _mm_setzero_ps();
        const auto one = _mm_set1_ps (1.0f);

        for (size_t lane = 0; lane < numBatchLanes; lane += 4)
        {
            auto sum = _mm_setzero_ps();
            const auto* terms = batchTerms.data() + batchTermGroup (0, lane, termFlip);

            for (size_t i = 0; i < numSources; ++i, terms += 3)
            {
                const auto u = _mm_add_ps (_mm_load_ps (terms[termFlip].lanes), _mm_mul_ps (_mm_load_ps (terms[termSign].lanes), values[i]));
                sum = _mm_add_ps (sum, _mm_mul_ps (_mm_load_ps (terms[termWeight].lanes), u));
            }

            const auto scaled = _mm_mul_ps (_mm_mul_ps (sum, _mm_loadu_ps (batchScale.data() + lane)), global);
            _mm_storeu_ps (batchOut.data() + lane, _mm_min_ps (one, _mm_max_ps (zero, scaled)));
        }
        return;
    }
#endif

    for (size_t lane = 0; lane < numBatchLanes; ++lane)
    {
        float sum = 0.0f;
        for (size_t i = 0; i < numSources; ++i)
        {
            sum += batchTerm (i, lane, termWeight)
                   * (batchTerm (i, lane, termFlip) + batchTerm (i, lane, termSign) * sourcePointers[i]->getValue());
        }
        batchOut[lane] = juce::jlimit (0.0f, 1.0f, sum * batchScale[lane] * globalScale);
    }
}

void ModulationMatrix::advanceSourcesForBlock (int numFrames) noexcept
{
    frameValuesValid = false;
    const auto numSources = sourcePointers.size();
    const auto keepValues = numBatchRows > 0;

    bool anySourceModulated = false;
    for (auto* source : sourcePointers)
        anySourceModulated = anySourceModulated || source->getIsModulated();

    if (! anySourceModulated)
    {
        // No source reads another this block: each runs its frames alone,
        // except the LFOs nobody hears, which only move their phases and do
        // so side by side.
        std::array<LFOModulator*, 4> unheard {};
        int numUnheard = 0;
        for (size_t i = 0; i < numSources; ++i)
        {
            if (auto* lfo = sourceLFOs[i]; lfo != nullptr && lfo->isUnheard() && numUnheard < (int) unheard.size())
                unheard[(size_t) numUnheard++] = lfo;
            else
                sourcePointers[i]->advanceFrames (numFrames, keepValues ? sourceBlock.data() + i * maximumBlockFrames : nullptr);
        }
        LFOModulator::advanceUnheardTogether (unheard.data(), numUnheard, numFrames);

        if (keepValues)
            computeBlockValues (numFrames);
        return;
    }

    for (int s = 0; s < numFrames; ++s)
    {
        for (auto* source : sourcePointers)
            source->advanceSample();

        if (keepValues)
            for (size_t i = 0; i < numSources; ++i)
                sourceBlock[i * maximumBlockFrames + (size_t) s] = sourcePointers[i]->getValue();
    }

    if (keepValues)
        computeBlockValues (numFrames);
}

void ModulationMatrix::computeBlockValues (int numFrames) noexcept
{
    const auto numSources = sourcePointers.size();

    for (size_t i = 0; i < numSources; ++i)
    {
        if (invertedSourceNeeded[i] == 0)
            continue; // no term reads this source inverted

        const auto* v = sourceBlock.data() + i * maximumBlockFrames;
        auto* inverted = invertedSourceBlock.data() + i * maximumBlockFrames;
        for (int s = 0; s < numFrames; ++s)
            inverted[s] = 1.0f - v[s];
    }

    // Frames side by side instead of rows: each frame's sum takes the steps
    // value() takes, term by term in source order, so the results are the
    // same. Whole groups of frames are summed; the frames past the block
    // read stale but finite values and are never used.
    constexpr int group = 16;
    const auto frames = (numFrames + group - 1) / group * group;

#if CORVANE_MATRIX_SSE
    // Sixteen frames at a time in four registers; clamped as jlimit does
    // (max with 0 first, then min with 1).
    const auto global = _mm_set1_ps (globalScale);
    const auto zero = _mm_setzero_ps();
    const auto one = _mm_set1_ps (1.0f);

    for (size_t lane = 0; lane < numBatchRows; ++lane)
    {
        const auto* terms = blockTerms.data() + lane * numSources;
        const auto count = blockTermCount[lane];
        const auto scale = _mm_set1_ps (batchScale[lane]);
        auto* out = blockOut.data() + lane * maximumBlockFrames;

        for (int s = 0; s < frames; s += group)
        {
            auto sum0 = _mm_setzero_ps(), sum1 = _mm_setzero_ps(), sum2 = _mm_setzero_ps(), sum3 = _mm_setzero_ps();
            for (int t = 0; t < count; ++t)
            {
                const auto w = _mm_set1_ps (terms[t].weight);
                const auto* v = terms[t].values + s;
                sum0 = _mm_add_ps (sum0, _mm_mul_ps (w, _mm_loadu_ps (v)));
                sum1 = _mm_add_ps (sum1, _mm_mul_ps (w, _mm_loadu_ps (v + 4)));
                sum2 = _mm_add_ps (sum2, _mm_mul_ps (w, _mm_loadu_ps (v + 8)));
                sum3 = _mm_add_ps (sum3, _mm_mul_ps (w, _mm_loadu_ps (v + 12)));
            }

            auto finish = [&] (__m128 sum, int offset)
            {
                const auto scaled = _mm_mul_ps (_mm_mul_ps (sum, scale), global);
                _mm_storeu_ps (out + s + offset, _mm_min_ps (one, _mm_max_ps (zero, scaled)));
            };
            finish (sum0, 0);
            finish (sum1, 4);
            finish (sum2, 8);
            finish (sum3, 12);
        }
    }
    return;
#endif

    for (size_t lane = 0; lane < numBatchRows; ++lane)
    {
        const auto* terms = blockTerms.data() + lane * numSources;
        const auto count = blockTermCount[lane];
        const auto scale = batchScale[lane];
        auto* out = blockOut.data() + lane * maximumBlockFrames;

        for (int s = 0; s < frames; s += group)
        {
            float sum[group] = {};
            for (int t = 0; t < count; ++t)
            {
                const auto w = terms[t].weight;
                const auto* v = terms[t].values + s;
                for (int f = 0; f < group; ++f)
                    sum[f] += w * v[f];
            }

            for (int f = 0; f < group; ++f)
                out[s + f] = juce::jlimit (0.0f, 1.0f, sum[f] * scale * globalScale);
        }
    }
}

float ModulationMatrix::valueOf (const juce::String& id) const noexcept
{
    const auto row = findRow (id);
    return row < 0 ? 0.0f : value (row);
}

int ModulationMatrix::findRow (const juce::String& id) const noexcept
{
    return targetIDs.indexOf (id);
}

float ModulationMatrix::depth (const juce::String& id) const noexcept
{
    const auto row = findRow (id);
    return row < 0 ? 0.0f : depthOfRow (row);
}

float ModulationMatrix::depthOfRow (int row) const noexcept
{
    const auto numColumns = (size_t) columns();
    const auto* rowPointers = amountPointers.data() + (size_t) row * numColumns;
    const auto scale = rowPointers[numColumns - 1]->load (std::memory_order_relaxed) * 0.01f;

    if (scale == 0.0f)
        return 0.0f;

    float sum = 0.0f;
    for (size_t i = 0; i + 1 < numColumns; ++i)
        sum += std::abs (rowPointers[i]->load (std::memory_order_relaxed) * 0.01f);

    const auto global = globalScalePointer->load (std::memory_order_relaxed) * 0.01f;
    return juce::jlimit (0.0f, 1.0f, sum * scale * global);
}

void ModulationMatrix::resetAll()
{
    for (int row = 0; row < targetIDs.size(); ++row)
    {
        for (int column = 0; column < columns(); ++column)
        {
            auto* parameter = tree.getParameter (parameterID (row, column));
            if (parameter == nullptr)
                continue;

            if (! skipGestures)
                parameter->beginChangeGesture();
            parameter->setValueNotifyingHost (parameter->getDefaultValue());
            if (! skipGestures)
                parameter->endChangeGesture();
        }
    }
}

} // namespace velm
