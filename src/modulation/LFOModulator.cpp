#include "modulation/LFOModulator.h"

#include "modulation/ModulationMatrix.h"
#include "modules/CompilerHints.h"
#include "modules/ParameterFactory.h"
#include "modules/TempoDivisions.h"

#include <cmath>
#include <cstdint>

#if defined(__SSE2__) || defined(_M_X64)
 #include <emmintrin.h>
 #define VELM_LFO_SSE 1
#else
 #define VELM_LFO_SSE 0
#endif

namespace velm
{

namespace
{
constexpr int halfTable = LFOModulator::tableSize / 2;
constexpr int smoothRandomSpacing = 16;

// Each random table gets a generator of its own, seeded from the clock, so no
// two LFOs (nor two instances of the plug-in) share their random shapes.
juce::Random freshGenerator()
{
    juce::Random generator;
    generator.setSeedRandomly();
    return generator;
}

std::vector<float> makeWaveTable (int wave)
{
    constexpr int size = LFOModulator::tableSize;
    std::vector<float> table ((size_t) size);

    switch (wave)
    {
        case LFOModulator::sineWave:
            for (int j = 0; j < size; ++j)
                table[(size_t) j] = (float) std::sin ((double) (float) j * juce::MathConstants<double>::twoPi / (double) size);
            break;

        case LFOModulator::squareWave:
            for (int j = 0; j < size; ++j)
                table[(size_t) j] = j < halfTable ? 1.0f : -1.0f;
            break;

        case LFOModulator::sawUpWave:
            for (int j = 0; j < size; ++j)
                table[(size_t) j] = ((float) j / (float) size) * 2.0f - 1.0f;
            break;

        case LFOModulator::sawDownWave:
            for (int j = 0; j < size; ++j)
                table[(size_t) j] = (1.0f - (float) j / (float) size) * 2.0f - 1.0f;
            break;

        case LFOModulator::triangleWave:
            for (int j = 0; j < size; ++j)
                table[(size_t) j] = j < halfTable ? ((float) j / (float) halfTable) * 2.0f - 1.0f
                                                  : (1.0f - (float) (j - halfTable) / (float) halfTable) * 2.0f - 1.0f;
            break;

        case LFOModulator::randomWave:
        {
            auto generator = freshGenerator();
            for (auto& entry : table)
                entry = generator.nextFloat() * 2.0f - 1.0f;
            break;
        }

        case LFOModulator::smoothRandomWave:
        {
            auto generator = freshGenerator();
            for (int j = 0; j < size; j += smoothRandomSpacing)
                table[(size_t) j] = generator.nextFloat() * 2.0f - 1.0f;

            // Straight glides between the random points, wrapping from the
            // last point back to the first.
            for (int point = 0; point < size; point += smoothRandomSpacing)
            {
                const auto next = table[(size_t) ((point + smoothRandomSpacing) % size)];
                const auto slope = (next - table[(size_t) point]) / (float) smoothRandomSpacing;
                for (int j = point + 1; j < point + smoothRandomSpacing; ++j)
                    table[(size_t) j] = table[(size_t) (j - 1)] + slope;
            }
            break;
        }

        case LFOModulator::numWaves:
        default:
            break;
    }

    return table;
}

int clampWave (int wave) noexcept
{
    return juce::jlimit (0, LFOModulator::numWaves - 1, wave);
}
} // namespace

LFOModulator::LFOModulator (juce::String modulatorName) : Modulator (std::move (modulatorName))
{
    for (int wave = 0; wave < numWaves; ++wave)
        waveTables[(size_t) wave] = makeWaveTable (wave);
    setWave (0);
}

void LFOModulator::setWave (int wave) noexcept
{
    waveIndex = wave;
    table = waveTables[(size_t) wave].data();
}

const juce::StringArray& LFOModulator::waveNames()
{
    static const juce::StringArray names { "SINE", "SQUARE", "SAW UP", "SAW DOWN", "TRIANGLE", "RANDOM", "SMOOTH RANDOM" };
    return names;
}

void LFOModulator::createParameters (juce::AudioProcessorValueTreeState& tree)
{
    waveParameter = addParameter (tree, choiceDescription (paramID ("_Wave"), name + " Wave", waveNames(), 0.0f, indexNameText (waveNames())));
    rateParameter = addParameter (tree, { paramID ("_Rate"), name + " Rate", "Hz", 0.001f, rateMaximum, 0.001f, 0.5f, 1.0f, decimalsText (3, "Hz") });
    syncParameter = addParameter (tree, toggleDescription (paramID ("_Sync"), name + " Sync", 0.0f));
    syncedRateParameter = addParameter (tree, choiceDescription (paramID ("_Synced_Rate"), name + " Synced Rate", tempoDivisionNames(), 3.0f, tempoDivisionName));
    highRateEnableParameter = addParameter (tree, toggleDescription (paramID ("_High_Rate_Enable"), name + " High Rate Enable", 0.0f));
    highRateParameter = addParameter (tree, { paramID ("_High_Rate"), name + " High Rate", "Hz", 20.0f, highRateMaximum, 1.0f, 0.5f, 60.0f, roundedText ("Hz") });
}

juce::StringArray LFOModulator::getModulatableParameterIDs() const
{
    return { paramID ("_Rate"), paramID ("_Wave") };
}

juce::String LFOModulator::getParameterID (int index) const
{
    switch (index)
    {
        case 0: return paramID ("_Rate");
        case 1: return paramID ("_Synced_Rate");
        case 2: return paramID ("_Sync");
        case 3: return paramID ("_Wave");
        case 4: return paramID ("_High_Rate_Enable");
        case 5: return paramID ("_High_Rate");
        default: return {};
    }
}

void LFOModulator::prepare (double newSampleRate, int)
{
    updateSampleRate (newSampleRate);
    phase = 0.0f;
}

void LFOModulator::restart() noexcept
{
    Modulator::restart();
    phase = 0.0f;
    previousPhase = 0.0f;
    lastPosition = 0.0f;
    randomStep = 0;
}

float LFOModulator::barLengthMs() const noexcept
{
    // Without a tempo record the LFO runs as at 120 BPM.
    return hostTempo != nullptr ? hostTempo->barLengthMs : 2000.0f;
}

forcedinline float LFOModulator::frequency (bool modulated) const noexcept
{
    const auto m = modulated ? modulationValue (0) : 0.0f;

    if (syncOn)
    {
        const auto synced = syncedRateParameter->load (std::memory_order_relaxed);
        const auto index = modulated ? roundToIndex (synced + m * ((float) (numTempoDivisions - 1) - synced))
                                     : roundToIndex (synced);
        return 1000.0f / (barLengthMs() / notesPerBarForIndex (index));
    }

    if (highRateOn)
    {
        const auto highRate = highRateParameter->load (std::memory_order_relaxed);
        return modulated ? highRate + m * m * (highRateMaximum - highRate) : highRate;
    }

    const auto rate = rateParameter->load (std::memory_order_relaxed);
    return modulated ? rate + m * m * (rateMaximum - rate) : rate;
}

int LFOModulator::modulatedWaveIndex() const noexcept
{
    const auto wave = waveParameter->load (std::memory_order_relaxed);
    // Truncated rather than rounded, so only a full-scale modulation reaches the last wave.
    return clampWave ((int) (wave + modulationValue (1) * ((float) (numWaves - 1) - wave)));
}

void LFOModulator::updateFromParameters()
{
    syncOn = syncParameter->load (std::memory_order_relaxed) > 0.5f;
    highRateOn = highRateEnableParameter->load (std::memory_order_relaxed) > 0.5f;
    increment = (float) (frequency (false) * samplePeriod);
    setWave (clampWave (roundToIndex (waveParameter->load (std::memory_order_relaxed))));
    Modulator::updateFromParameters();
}

VELM_OUT_OF_LINE void LFOModulator::advanceModulated() noexcept
{
    increment = (float) (frequency (true) * samplePeriod);
    const auto wave = modulatedWaveIndex();
    if (wave != waveIndex)
        setWave (wave);
}

forcedinline float LFOModulator::valueAt (float position) const noexcept
{
    auto e = (float) tableSize * position;
    if (e >= (float) tableSize)
        e = (float) (tableSize - 1);

    const auto i = (int) e;
    const auto j = i >= tableSize - 1 ? 0 : i + 1;
    const auto t = table[i] + (table[j] - table[i]) * (e - (float) i);
    return (t + 1.0f) * 0.5f;
}

void LFOModulator::catchUpValue() noexcept
{
    value = valueAt (lastPosition);
}

// One frame's step of the phase and of the table position it reads.
forcedinline void LFOModulator::stepPosition() noexcept
{
    const auto p = phase;
    auto next = p + increment;
    if (next >= 1.0f)
        next -= 1.0f;
    phase = next;

    // The random waves step through their table once per cycle instead of
    // sweeping it within the cycle.
    lastPosition = waveIndex >= randomWave ? (float) randomStep / (float) tableSize : p;

    if (previousPhase > p)
    {
        ++randomStep;
        if (randomStep >= tableSize)
            randomStep = 0;
    }
    previousPhase = p;
}

void LFOModulator::advanceSample()
{
    if (isModulated)
        advanceModulated();

    stepPosition();

    // The table is only read for an LFO that something listens to; the value
    // depends on nothing but the position, so it can be caught up later.
    if (valueNeeded)
        value = valueAt (lastPosition);
}

void LFOModulator::advanceFrames (int numFrames, float* values) noexcept
{
    if (isModulated || numFrames <= 0)
    {
        Modulator::advanceFrames (numFrames, values);
        return;
    }

    if (valueNeeded)
    {
        // advanceSample() without the per-frame call and modulation test.
        for (int i = 0; i < numFrames; ++i)
        {
            stepPosition();
            value = valueAt (lastPosition);
            if (values != nullptr)
                values[i] = value;
        }
        return;
    }

    // Nobody listens: only the phase moves, with the same steps as frame by
    // frame, and the table position is worked out once for the last frame,
    // for catchUpValue(). The random step counts the phase's wraps.
    // A frame counts a wrap when the phase it starts from is below the last
    // frame's: for the first frame that compares with the stored phase, for
    // every later one it is the wrap of the step before (the increment is
    // below a whole cycle, so a wrapped phase always lands lower).
    const auto step = increment;
    auto p = phase;
    int lastWrap = previousPhase > p ? 1 : 0;
    int wraps = 0; // the wraps counted by every frame but the last
    for (int i = 1; i < numFrames; ++i)
    {
        wraps += lastWrap;
        auto next = p + step;
        lastWrap = 0;
        if (next >= 1.0f)
        {
            next -= 1.0f;
            lastWrap = 1;
        }
        p = next;
    }

    finishUnheardFrames (p, wraps, lastWrap);
}

void LFOModulator::finishUnheardFrames (float p, int wraps, int lastWrap) noexcept
{
    // p is where the last frame started: its position is read with the
    // random step as it stood before that frame's own count, and its step
    // moves the phase on.
    lastPosition = waveIndex >= randomWave ? (float) ((randomStep + wraps) % tableSize) / (float) tableSize : p;
    randomStep = (randomStep + wraps + lastWrap) % tableSize;
    previousPhase = p;
    const auto next = p + increment;
    phase = next >= 1.0f ? next - 1.0f : next;
}

void LFOModulator::advanceUnheardTogether (LFOModulator* const* lfos, int count, int numFrames) noexcept
{
    if (numFrames <= 0)
        return;

#if VELM_LFO_SSE
    if (count >= 2 && count <= 4)
    {
        // advanceFrames()'s unheard loop with one LFO to a lane: the same
        // float additions and comparisons, and a wrap subtracts 1 where the
        // others subtract an exact 0. Unused lanes step a phase of 0 by 0.
        alignas (16) float phases[4] {}, steps[4] {};
        alignas (16) std::int32_t firstWraps[4] {};
        for (int n = 0; n < count; ++n)
        {
            phases[n] = lfos[n]->phase;
            steps[n] = lfos[n]->increment;
            firstWraps[n] = lfos[n]->previousPhase > lfos[n]->phase ? -1 : 0;
        }

        const auto one = _mm_set1_ps (1.0f);
        const auto step = _mm_load_ps (steps);
        auto p = _mm_load_ps (phases);
        auto lastWrap = _mm_load_si128 (reinterpret_cast<const __m128i*> (firstWraps)); // -1 where the last frame wrapped
        auto wraps = _mm_setzero_si128();
        for (int i = 1; i < numFrames; ++i)
        {
            wraps = _mm_sub_epi32 (wraps, lastWrap);
            const auto next = _mm_add_ps (p, step);
            const auto wrapped = _mm_cmpge_ps (next, one);
            p = _mm_sub_ps (next, _mm_and_ps (wrapped, one));
            lastWrap = _mm_castps_si128 (wrapped);
        }

        alignas (16) std::int32_t wrapCounts[4], lastWraps[4];
        _mm_store_ps (phases, p);
        _mm_store_si128 (reinterpret_cast<__m128i*> (wrapCounts), wraps);
        _mm_store_si128 (reinterpret_cast<__m128i*> (lastWraps), lastWrap);
        for (int n = 0; n < count; ++n)
            lfos[n]->finishUnheardFrames (phases[n], wrapCounts[n], -lastWraps[n]);
        return;
    }
#endif

    for (int n = 0; n < count; ++n)
        lfos[n]->advanceFrames (numFrames, nullptr);
}

} // namespace velm
