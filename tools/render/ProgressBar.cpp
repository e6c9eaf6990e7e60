/*
 * Draws the render's progress on standard error, overwriting one line. The constructor decides
 * once whether the bar shows at all; after that, updates are thinned out by time, and finishing
 * draws the full bar and moves to a new line.
 */
#include "render/ProgressBar.h"

#include <unistd.h>

#include <algorithm>
#include <iostream>

namespace corvane::render
{

// At 48000 Hz the bar needs at least 240000 samples. The total is kept at 1 or more so that draw()
// never divides by zero.
ProgressBar::ProgressBar (bool allowed, juce::int64 totalSamples, double sampleRate)
    : enabled (allowed && isatty (STDERR_FILENO) != 0 && totalSamples >= (juce::int64) (minimumSeconds * sampleRate)),
      total (std::max<juce::int64> (1, totalSamples)),
      rate (sampleRate)
{
}

void ProgressBar::update (juce::int64 samplesDone, double secondsInProcessBlock)
{
    if (! enabled)
        return;

    const auto now = juce::Time::getMillisecondCounter();
    // Zero means nothing has been drawn, so the first update shows at once. The unsigned
    // subtraction stays right when the millisecond counter wraps.
    if (lastDraw != 0 && now - lastDraw < 100)
        return;

    lastDraw = now;
    const auto factor = secondsInProcessBlock > 0.0 ? (double) samplesDone / rate / secondsInProcessBlock : 0.0;
    draw (samplesDone, factor > 0.0 ? juce::String (factor, 1) + "x real time" : juce::String());
}

void ProgressBar::finish (const juce::String& realTimeFactor)
{
    if (! enabled)
        return;

    draw (total, "real-time factor " + realTimeFactor);
    std::cerr << std::endl;
}

void ProgressBar::draw (juce::int64 samplesDone, const juce::String& trailer)
{
    constexpr int width = 32;
    const auto fraction = juce::jlimit (0.0, 1.0, (double) samplesDone / (double) total);
    // Rounds down, so the last mark appears only at the end: half done fills 16 of 32.
    const auto filled = (int) (fraction * width);

    const auto line = "[" + juce::String::repeatedString ("#", filled) + juce::String::repeatedString ("-", width - filled) + "] "
                    + juce::String (juce::roundToInt (fraction * 100.0)).paddedLeft (' ', 3) + "%  "
                    + juce::String ((double) samplesDone / rate, 1) + " of " + juce::String ((double) total / rate, 1) + " s"
                    + (trailer.isEmpty() ? juce::String() : "  " + trailer);

    // Carriage return and clear-to-end-of-line: the bar is redrawn in place.
    std::cerr << "\r" << line << "\x1b[K" << std::flush;
}

} // namespace corvane::render
