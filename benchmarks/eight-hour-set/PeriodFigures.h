#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>
#include <vector>

namespace corvane::endurance
{

/** What the input held during a block of the set. */
enum class BlockKind
{
    music,
    tail,  // the first minute of a silence: where the echoes die away
    still, // the rest of the silence
    probe  // the timing probe's minutes, with their own settings
};

constexpr int numBlockKinds = 4;

const char* kindName (BlockKind kind);

struct TimeSummary
{
    std::size_t blocks = 0;
    double meanMicroseconds = 0.0;
    double medianMicroseconds = 0.0;
};

/** The figures of one reporting period (an hour of a full run). */
struct PeriodReport
{
    int index = 0;
    double startSeconds = 0.0, endSeconds = 0.0;
    TimeSummary set;                              // music, tail and still together
    std::array<TimeSummary, numBlockKinds> kinds; // by BlockKind
    float peak = 0.0f;
    std::int64_t nonFiniteSamples = 0;
    std::int64_t subnormalSamples = 0;
    std::int64_t residentBytes = 0; // at the period's end
};

/** Collects the CPU time of every block and the output's levels over one
    period at a time. Its storage is sized up front for a whole period and
    reused, so that collecting adds nothing to the memory it watches. */
class PeriodFigures
{
public:
    explicit PeriodFigures (std::size_t maximumBlocksPerPeriod);

    void addBlock (BlockKind kind, double cpuSeconds, const juce::AudioBuffer<float>& output);

    /** Summarises the period collected so far and starts the next one. */
    PeriodReport finishPeriod (int index, double startSeconds, double endSeconds);

private:
    std::array<std::vector<float>, numBlockKinds> microseconds;
    std::vector<float> scratch;
    float peak = 0.0f;
    std::int64_t nonFinite = 0, subnormal = 0;
};

/** The process's resident set size, from /proc/self/statm; -1 if unreadable. */
std::int64_t residentSetBytes();

} // namespace corvane::endurance
