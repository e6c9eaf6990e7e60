#include "PeriodFigures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <unistd.h>

namespace corvane::endurance
{

const char* kindName (BlockKind kind)
{
    switch (kind)
    {
        case BlockKind::music: return "music";
        case BlockKind::tail:  return "tail";
        case BlockKind::still: return "still";
        case BlockKind::probe: return "probe";
    }
    return "";
}

namespace
{
    // Sorts in place: the caller's order is not needed afterwards.
    TimeSummary summarise (std::vector<float>& values)
    {
        TimeSummary summary;
        summary.blocks = values.size();
        if (values.empty())
            return summary;

        summary.meanMicroseconds = std::accumulate (values.begin(), values.end(), 0.0) / (double) values.size();
        const auto middle = values.begin() + (std::ptrdiff_t) (values.size() / 2);
        std::nth_element (values.begin(), middle, values.end());
        summary.medianMicroseconds = *middle;
        if (values.size() % 2 == 0)
            summary.medianMicroseconds = 0.5 * (summary.medianMicroseconds + *std::max_element (values.begin(), middle));
        return summary;
    }
}

PeriodFigures::PeriodFigures (std::size_t maximumBlocksPerPeriod)
{
    // Touched now, so the pages are resident before the first reading.
    for (auto& times : microseconds)
    {
        times.assign (maximumBlocksPerPeriod, 0.0f);
        times.clear();
    }
    scratch.assign (maximumBlocksPerPeriod, 0.0f);
    scratch.clear();
}

void PeriodFigures::addBlock (BlockKind kind, double cpuSeconds, const juce::AudioBuffer<float>& output)
{
    auto& times = microseconds[(std::size_t) kind];
    jassert (times.size() < times.capacity());
    times.push_back ((float) (cpuSeconds * 1.0e6));

    for (int channel = 0; channel < output.getNumChannels(); ++channel)
    {
        const auto* samples = output.getReadPointer (channel);
        for (int i = 0; i < output.getNumSamples(); ++i)
        {
            const auto x = samples[i];
            if (! std::isfinite (x))
                ++nonFinite;
            else
            {
                peak = std::max (peak, std::abs (x));
                if (std::fpclassify (x) == FP_SUBNORMAL)
                    ++subnormal;
            }
        }
    }
}

PeriodReport PeriodFigures::finishPeriod (int index, double startSeconds, double endSeconds)
{
    PeriodReport report;
    report.index = index;
    report.startSeconds = startSeconds;
    report.endSeconds = endSeconds;

    scratch.clear();
    for (auto kind : { BlockKind::music, BlockKind::tail, BlockKind::still })
    {
        const auto& times = microseconds[(std::size_t) kind];
        scratch.insert (scratch.end(), times.begin(), times.end());
    }
    report.set = summarise (scratch);

    for (std::size_t kind = 0; kind < microseconds.size(); ++kind)
    {
        report.kinds[kind] = summarise (microseconds[kind]);
        microseconds[kind].clear();
    }

    report.peak = peak;
    report.nonFiniteSamples = nonFinite;
    report.subnormalSamples = subnormal;
    report.residentBytes = residentSetBytes();
    peak = 0.0f;
    nonFinite = subnormal = 0;
    return report;
}

std::int64_t residentSetBytes()
{
    auto* file = std::fopen ("/proc/self/statm", "r");
    if (file == nullptr)
        return -1;

    long long size = 0, resident = 0;
    const auto read = std::fscanf (file, "%lld %lld", &size, &resident);
    std::fclose (file);
    return read == 2 ? (std::int64_t) resident * (std::int64_t) sysconf (_SC_PAGESIZE) : -1;
}

} // namespace corvane::endurance
