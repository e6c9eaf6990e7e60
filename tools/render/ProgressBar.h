#pragma once

#include <juce_core/juce_core.h>

namespace corvane::render
{

/** A one-line progress bar on standard error, redrawn in place, for renders
    long enough to wait for. It draws nothing unless standard error is a
    terminal, so logs and pipes never see it. */
class ProgressBar
{
public:
    /** Renders of at least this much audio show the bar. */
    static constexpr double minimumSeconds = 5.0;

    ProgressBar (bool allowed, juce::int64 totalSamples, double sampleRate);

    /** After each block: draws at most ten times a second. */
    void update (juce::int64 samplesDone, double secondsInProcessBlock);

    /** Draws the full bar with the real-time factor and ends the line. */
    void finish (const juce::String& realTimeFactor);

private:
    void draw (juce::int64 samplesDone, const juce::String& trailer);

    bool enabled;
    juce::int64 total;
    double rate;
    juce::uint32 lastDraw = 0;
};

} // namespace corvane::render
