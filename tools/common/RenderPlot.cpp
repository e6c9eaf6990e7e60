#include "common/RenderPlot.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace corvane::hosting
{

namespace
{
    constexpr int leftMargin = 90;
    constexpr int rightMargin = 90;
    constexpr int topMargin = 44;
    constexpr int bottomMargin = 56;
    constexpr int gap = 14;
    constexpr int waveformHeight = 151; // odd: silence lies on a whole row
    constexpr int spectrogramHeight = (RenderPlotLayout::height - topMargin - bottomMargin - 3 * gap - 2 * waveformHeight) / 2;

    const juce::Colour background { 0xff1b1d23 };
    const juce::Colour panelBackground { 0xff0e0f13 };
    const juce::Colour textColour { 0xffd8dae0 };
    const juce::Colour faintLine { 0xff34373f };
    const juce::Colour inputInk { 0xff5ec8f2 };
    const juce::Colour outputInk { 0xffffb454 };

    /** Dark to bright as the level rises, so brightness alone reads as level. */
    juce::Colour levelColour (double dBFS)
    {
        struct Stop { double level; juce::uint32 argb; };
        static constexpr Stop stops[] = { { -100.0, 0xff000000 }, { -75.0, 0xff2c0a5a }, { -50.0, 0xffa0206e },
                                          { -25.0, 0xfff07d1e }, { 0.0, 0xfffff7b0 } };

        if (dBFS <= stops[0].level)
            return juce::Colour (stops[0].argb);

        for (size_t i = 1; i < std::size (stops); ++i)
            if (dBFS <= stops[i].level)
            {
                const auto proportion = (float) ((dBFS - stops[i - 1].level) / (stops[i].level - stops[i - 1].level));
                return juce::Colour (stops[i - 1].argb).interpolatedWith (juce::Colour (stops[i].argb), proportion);
            }

        return juce::Colour (stops[std::size (stops) - 1].argb);
    }

    juce::String hertzText (double hz)
    {
        return hz >= 1000.0 ? juce::String (hz / 1000.0, hz >= 10000.0 || std::fmod (hz, 1000.0) == 0.0 ? 0 : 1) + " kHz"
                            : juce::String (juce::roundToInt (hz)) + " Hz";
    }

    juce::String secondsText (double seconds, double step)
    {
        const auto decimals = step >= 1.0 ? 0 : step >= 0.1 && std::fmod (step * 10.0, 1.0) < 1e-9 ? 1 : step >= 0.01 ? 2 : 3;
        return juce::String (seconds, decimals) + " s";
    }

    /** A round tick step giving at most about a dozen ticks. */
    double timeStep (double duration)
    {
        for (auto step : { 0.001, 0.002, 0.005, 0.01, 0.02, 0.05, 0.1, 0.2, 0.25, 0.5, 1.0, 2.0, 5.0, 10.0, 15.0, 30.0, 60.0, 120.0, 300.0, 600.0 })
            if (duration / step <= 12.0)
                return step;

        return 1800.0;
    }

    /** Sample range shown by pixel column `column` of `columns`. */
    juce::Range<juce::int64> columnSamples (int column, int columns, juce::int64 numSamples)
    {
        const auto start = (juce::int64) ((double) column * (double) numSamples / columns);
        const auto end = (juce::int64) ((double) (column + 1) * (double) numSamples / columns);
        return { start, std::max (start + 1, end) };
    }

    void drawWaveform (juce::Graphics& g, const RenderPlotLayout& layout, RenderPlotLayout::Panel which,
                       const juce::AudioBuffer<float>& audio, juce::Colour ink)
    {
        const auto area = layout.panel (which);
        g.setColour (panelBackground);
        g.fillRect (area);

        g.setColour (faintLine);
        g.drawHorizontalLine (layout.yForAmplitude (which, 0.0), (float) area.getX(), (float) area.getRight());

        g.setColour (ink);
        const auto numSamples = (juce::int64) audio.getNumSamples();

        for (int column = 0; column < area.getWidth() && numSamples > 0; ++column)
        {
            const auto range = columnSamples (column, area.getWidth(), numSamples);
            if (range.getStart() >= numSamples)
                break;

            auto low = 0.0f, high = 0.0f;
            for (int channel = 0; channel < audio.getNumChannels(); ++channel)
            {
                const auto minMax = audio.findMinMax (channel, (int) range.getStart(),
                                                      (int) (std::min (range.getEnd(), numSamples) - range.getStart()));
                low = std::min (low, minMax.getStart());
                high = std::max (high, minMax.getEnd());
            }

            const auto top = layout.yForAmplitude (which, juce::jlimit (-1.0f, 1.0f, high));
            const auto bottom = layout.yForAmplitude (which, juce::jlimit (-1.0f, 1.0f, low));
            g.fillRect (area.getX() + column, top, 1, bottom - top + 1);
        }

        // Full scale and half scale (-6 dBFS) on both sides.
        g.setColour (textColour);
        g.setFont (12.0f);
        for (auto [amplitude, text] : { std::pair { 1.0, "0 dBFS" }, std::pair { 0.5, "-6 dBFS" }, std::pair { -0.5, "-6 dBFS" }, std::pair { -1.0, "0 dBFS" } })
        {
            const auto y = layout.yForAmplitude (which, amplitude);
            g.drawHorizontalLine (y, (float) area.getX() - 5.0f, (float) area.getX());
            g.drawText (text, 0, y - 7, area.getX() - 8, 14, juce::Justification::centredRight);
        }
    }

    /** Power spectra of every pixel column: the mean over the channels of a
        Hann-windowed frame centred on the column, scaled so that a full-scale
        sine reads 0 dBFS. */
    std::vector<std::vector<float>> columnSpectra (const juce::AudioBuffer<float>& audio, double sampleRate, int columns,
                                                   int& fftSize)
    {
        const auto order = juce::jlimit (9, 14, juce::roundToInt (std::log2 (sampleRate / 12.0)));
        fftSize = 1 << order;

        juce::dsp::FFT fft (order);
        std::vector<float> window ((size_t) fftSize);
        double windowSum = 0.0;
        for (int i = 0; i < fftSize; ++i)
        {
            window[(size_t) i] = 0.5f - 0.5f * (float) std::cos (juce::MathConstants<double>::twoPi * i / fftSize);
            windowSum += window[(size_t) i];
        }

        const auto scale = (float) (4.0 / (windowSum * windowSum)); // (2 / sum)^2 on power
        const auto numSamples = (juce::int64) audio.getNumSamples();
        const auto channels = std::max (1, audio.getNumChannels());
        std::vector<std::vector<float>> spectra ((size_t) columns, std::vector<float> ((size_t) fftSize / 2 + 1, 0.0f));
        std::vector<float> frame ((size_t) fftSize * 2);

        for (int column = 0; column < columns; ++column)
        {
            const auto centre = (juce::int64) (((double) column + 0.5) * (double) numSamples / columns);
            const auto start = centre - fftSize / 2;
            auto& power = spectra[(size_t) column];

            for (int channel = 0; channel < audio.getNumChannels(); ++channel)
            {
                std::fill (frame.begin(), frame.end(), 0.0f);
                const auto* samples = audio.getReadPointer (channel);

                for (int i = 0; i < fftSize; ++i)
                    if (const auto index = start + i; index >= 0 && index < numSamples)
                        frame[(size_t) i] = samples[index] * window[(size_t) i];

                fft.performFrequencyOnlyForwardTransform (frame.data(), true);

                for (size_t bin = 0; bin < power.size(); ++bin)
                    power[bin] += frame[bin] * frame[bin] * scale / (float) channels;
            }
        }

        return spectra;
    }

    void drawSpectrogram (juce::Graphics& g, juce::Image& image, const RenderPlotLayout& layout, RenderPlotLayout::Panel which,
                          const juce::AudioBuffer<float>& audio, double sampleRate)
    {
        const auto area = layout.panel (which);
        int fftSize = 0;
        const auto spectra = columnSpectra (audio, sampleRate, area.getWidth(), fftSize);
        const auto binHz = sampleRate / fftSize;
        const auto lastBin = fftSize / 2;
        const auto span = std::log (layout.highestFrequency / RenderPlotLayout::lowestFrequency);

        {
            juce::Image::BitmapData pixels (image, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                                            juce::Image::BitmapData::writeOnly);

            for (int row = 0; row < area.getHeight(); ++row)
            {
                // The row covers the frequencies between its lower and upper edge;
                // it shows the strongest bin among them, so a partial never falls
                // between rows.
                const auto h = (double) area.getHeight();
                const auto low = RenderPlotLayout::lowestFrequency * std::exp (span * (h - row - 1) / h);
                const auto high = RenderPlotLayout::lowestFrequency * std::exp (span * (h - row) / h);
                const auto firstBin = juce::jlimit (1, lastBin, (int) std::floor (low / binHz));
                const auto endBin = juce::jlimit (firstBin + 1, lastBin + 1, (int) std::ceil (high / binHz) + 1);

                for (int column = 0; column < area.getWidth(); ++column)
                {
                    const auto& power = spectra[(size_t) column];
                    const auto strongest = *std::max_element (power.begin() + firstBin, power.begin() + endBin);
                    const auto level = 10.0 * std::log10 (std::max (strongest, 1.0e-20f));
                    pixels.setPixelColour (column, row, levelColour (level));
                }
            }
        }

        g.setColour (textColour);
        g.setFont (12.0f);
        for (auto hz : { 50.0, 100.0, 200.0, 500.0, 1000.0, 2000.0, 5000.0, 10000.0, 20000.0 })
        {
            if (hz > layout.highestFrequency)
                break;

            const auto y = layout.yForFrequency (which, hz);
            g.drawHorizontalLine (y, (float) area.getX() - 5.0f, (float) area.getX());
            g.drawText (hertzText (hz), 0, y - 7, area.getX() - 8, 14, juce::Justification::centredRight);
        }

        // The colour scale beside the panel.
        const juce::Rectangle<int> bar (area.getRight() + 14, area.getY(), 14, area.getHeight());
        for (int row = 0; row < bar.getHeight(); ++row)
        {
            const auto level = RenderPlotLayout::lowestLevel * row / (bar.getHeight() - 1);
            g.setColour (levelColour (level));
            g.fillRect (bar.getX(), bar.getY() + row, bar.getWidth(), 1);
        }

        g.setColour (textColour);
        for (int level = 0; level >= (int) RenderPlotLayout::lowestLevel; level -= 20)
        {
            const auto y = bar.getY() + juce::roundToInt ((bar.getHeight() - 1) * level / RenderPlotLayout::lowestLevel);
            g.drawHorizontalLine (y, (float) bar.getRight(), (float) bar.getRight() + 4.0f);
            g.drawText (juce::String (level) + (level == 0 ? " dBFS" : ""), bar.getRight() + 6, y - 7, 60, 14,
                        juce::Justification::centredLeft);
        }
    }

    void drawPanelName (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& name)
    {
        g.setFont (juce::Font (13.0f, juce::Font::bold));
        const auto width = juce::roundToInt (g.getCurrentFont().getStringWidthFloat (name)) + 12;
        const juce::Rectangle<int> box (area.getX() + 4, area.getY() + 4, width, 18);
        g.setColour (background.withAlpha (0.8f));
        g.fillRect (box);
        g.setColour (textColour);
        g.drawText (name, box, juce::Justification::centred);
    }

    void drawTimeAxis (juce::Graphics& g, const RenderPlotLayout& layout)
    {
        const auto bottom = layout.panel (RenderPlotLayout::outputSpectrogram).getBottom();
        const auto step = timeStep (layout.duration);

        g.setColour (textColour);
        g.setFont (12.0f);

        for (int tick = 0; tick * step <= layout.duration + 1e-9; ++tick)
        {
            const auto seconds = tick * step;
            const auto x = layout.xForTime (seconds);

            // Ticks stand outside the panels so they never hide what is drawn.
            for (auto which : { RenderPlotLayout::inputWaveform, RenderPlotLayout::outputWaveform,
                                RenderPlotLayout::inputSpectrogram, RenderPlotLayout::outputSpectrogram })
                g.drawVerticalLine (x, (float) layout.panel (which).getBottom(), (float) layout.panel (which).getBottom() + 4.0f);

            g.drawText (secondsText (seconds, step), x - 40, bottom + 6, 80, 14, juce::Justification::centred);
        }

        g.drawText ("time", layout.panel (RenderPlotLayout::outputSpectrogram).withY (bottom + 24).withHeight (16),
                    juce::Justification::centred);
    }
}

RenderPlotLayout::RenderPlotLayout (double durationSeconds, double sampleRate)
    : duration (durationSeconds > 0.0 ? durationSeconds : 1.0),
      highestFrequency (std::min (20000.0, sampleRate / 2.0))
{
}

juce::Rectangle<int> RenderPlotLayout::panel (Panel which) const
{
    const auto panelWidth = width - leftMargin - rightMargin;
    switch (which)
    {
        case inputWaveform:     return { leftMargin, topMargin, panelWidth, waveformHeight };
        case outputWaveform:    return { leftMargin, topMargin + waveformHeight + gap, panelWidth, waveformHeight };
        case inputSpectrogram:  return { leftMargin, topMargin + 2 * (waveformHeight + gap), panelWidth, spectrogramHeight };
        case outputSpectrogram: return { leftMargin, topMargin + 2 * (waveformHeight + gap) + spectrogramHeight + gap, panelWidth, spectrogramHeight };
        case numPanels:         break;
    }
    return {};
}

int RenderPlotLayout::xForTime (double seconds) const
{
    const auto area = panel (inputWaveform);
    return area.getX() + juce::jlimit (0, area.getWidth() - 1, (int) std::floor (seconds / duration * area.getWidth()));
}

int RenderPlotLayout::yForFrequency (Panel spectrogram, double hz) const
{
    const auto area = panel (spectrogram);
    const auto proportion = std::log (hz / lowestFrequency) / std::log (highestFrequency / lowestFrequency);
    const auto fromTop = (int) std::floor ((1.0 - proportion) * area.getHeight());
    return area.getY() + juce::jlimit (0, area.getHeight() - 1, fromTop);
}

int RenderPlotLayout::yForAmplitude (Panel waveform, double amplitude) const
{
    const auto area = panel (waveform);
    return area.getY() + juce::roundToInt ((1.0 - amplitude) / 2.0 * (area.getHeight() - 1));
}

juce::Image drawRenderPlot (const juce::AudioBuffer<float>& input,
                            const juce::AudioBuffer<float>& output,
                            double sampleRate,
                            const juce::String& title)
{
    const RenderPlotLayout layout (output.getNumSamples() / sampleRate, sampleRate);
    juce::Image image (juce::Image::RGB, RenderPlotLayout::width, RenderPlotLayout::height, true);

    {
        juce::Graphics g (image);
        g.fillAll (background);

        g.setColour (textColour);
        g.setFont (juce::Font (15.0f, juce::Font::bold));
        g.drawText (title, leftMargin, 10, RenderPlotLayout::width - leftMargin - rightMargin, 22, juce::Justification::centredLeft);

        drawWaveform (g, layout, RenderPlotLayout::inputWaveform, input, inputInk);
        drawWaveform (g, layout, RenderPlotLayout::outputWaveform, output, outputInk);
        drawSpectrogram (g, image, layout, RenderPlotLayout::inputSpectrogram, input, sampleRate);
        drawSpectrogram (g, image, layout, RenderPlotLayout::outputSpectrogram, output, sampleRate);

        drawPanelName (g, layout.panel (RenderPlotLayout::inputWaveform), "Input");
        drawPanelName (g, layout.panel (RenderPlotLayout::outputWaveform), "Output");
        drawPanelName (g, layout.panel (RenderPlotLayout::inputSpectrogram), "Input spectrum");
        drawPanelName (g, layout.panel (RenderPlotLayout::outputSpectrogram), "Output spectrum");
        drawTimeAxis (g, layout);
    }

    return image;
}

juce::String writePng (const juce::Image& image, const juce::File& file)
{
    const auto failure = "could not write the picture to " + file.getFullPathName();
    juce::TemporaryFile temporary (file);

    {
        auto stream = temporary.getFile().createOutputStream();
        juce::PNGImageFormat png;

        if (stream == nullptr || ! png.writeImageToStream (image, *stream))
            return failure;

        stream->flush();
        if (stream->getStatus().failed())
            return failure;
    }

    return temporary.overwriteTargetFileWithTemporary() ? juce::String() : failure;
}

} // namespace corvane::hosting
