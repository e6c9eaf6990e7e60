#pragma once

#include <juce_graphics/juce_graphics.h>
#include <juce_audio_basics/juce_audio_basics.h>

namespace corvane::hosting
{

/** Where things are in the picture of a render: four panels stacked on one
    time axis (input waveform, output waveform, input spectrogram, output
    spectrogram), labels on the left, the spectrograms' dBFS scale on the
    right. */
struct RenderPlotLayout
{
    static constexpr int width = 1200;
    static constexpr int height = 900;

    enum Panel
    {
        inputWaveform,
        outputWaveform,
        inputSpectrogram,
        outputSpectrogram,
        numPanels
    };

    static constexpr double lowestFrequency = 20.0;
    static constexpr double lowestLevel = -100.0; // dBFS at the bottom of the colour scale

    RenderPlotLayout (double durationSeconds, double sampleRate);

    juce::Rectangle<int> panel (Panel which) const;

    /** The pixel column showing the moment `seconds` after the start. */
    int xForTime (double seconds) const;

    /** The pixel row of a spectrogram panel showing `hz` (log scale). */
    int yForFrequency (Panel spectrogram, double hz) const;

    /** The pixel row of a waveform panel showing the sample value `amplitude`
        (linear, 1 at the top, -1 at the bottom). */
    int yForAmplitude (Panel waveform, double amplitude) const;

    double duration;
    double highestFrequency;
};

/** Draws the input and output of a render as one picture. Both buffers hold
    the same timeline (the input padded with the render's tail) at
    `sampleRate`; every channel is shown, the waveform as the envelope of all
    channels, the spectrogram as their mean power. */
juce::Image drawRenderPlot (const juce::AudioBuffer<float>& input,
                            const juce::AudioBuffer<float>& output,
                            double sampleRate,
                            const juce::String& title);

/** Writes a PNG through a temporary file that replaces `file` only once it is
    complete. Returns an error text, empty on success. */
juce::String writePng (const juce::Image& image, const juce::File& file);

} // namespace corvane::hosting
