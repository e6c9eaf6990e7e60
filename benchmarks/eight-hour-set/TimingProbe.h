#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace corvane::endurance
{

/** What one probe measured, in samples. */
struct ProbeResult
{
    juce::int64 clickPeak = -1;  // where the dry click came out, from the probe's start
    juce::int64 echoLag = -1;    // first echo after the dry click
    juce::int64 secondEchoLag = -1; // second echo after the first: the feedback path
    std::vector<int> lfoCycles;  // samples from each rising edge of the LFO to the next
    juce::String error;          // empty when everything was found

    int shortestCycle() const;
    int longestCycle() const;
    juce::int64 cyclesSpan() const; // samples from the first edge to the last
};

/** A minute with known settings on the running instance: a click into a
    250 ms delay with feedback, then a square-wave LFO at 2 Hz on a gain,
    heard on a tone at half the sample rate (whose level every sample shows).

    The settings are set as a host sets automation, parameter by parameter,
    and not by loading a state, so nothing the plug-in keeps from the hours
    before (phases, delay-line positions, counters) is reset by the probe. */
class TimingProbe
{
public:
    static constexpr double echoMilliseconds = 250.0;
    static constexpr double lfoHertz = 2.0;

    explicit TimingProbe (double sampleRate);

    juce::int64 lengthInSamples() const { return length; }

    /** Sets every parameter to its default, then the probe's own settings.
        Returns an error text, empty on success. */
    juce::String begin (juce::AudioProcessor& plugin);

    /** Called before each block of the probe, with the block's offset from
        the probe's start: switches to the LFO part when it is due and fills
        `input` with the probe's signal. Returns an error text. */
    juce::String prepareBlock (juce::AudioProcessor& plugin, juce::int64 offset, juce::AudioBuffer<float>& input);

    /** Keeps the plug-in's output of the block at `offset`. */
    void capture (juce::int64 offset, const juce::AudioBuffer<float>& output);

    ProbeResult measure() const;

    juce::int64 clickPosition() const { return clickAt; }

private:
    double sampleRate;
    juce::int64 length, clickAt, lfoFrom, lfoMeasuredFrom;
    bool lfoRouted = false;
    juce::AudioBuffer<float> output; // the whole probe, kept for the measurement
};

} // namespace corvane::endurance
