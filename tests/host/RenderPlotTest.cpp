#include "common/RenderPlot.h"
#include "host/support/BuiltPlugin.h"
#include "support/ScratchFile.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <functional>

namespace corvane::test
{
namespace
{
using Layout = hosting::RenderPlotLayout;

constexpr double rate = 48000.0;

/** Renders a WAV written by the test through the built plug-in with --plot
    and reads the picture back. */
class RenderPlot : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir = corvane::test::scratchFile ("corvane-plot-test", {});
        ASSERT_TRUE (dir.createDirectory());
    }

    void TearDown() override { dir.deleteRecursively(); }

    juce::File writeInput (int length, const std::function<float (int)>& sample) const
    {
        juce::AudioBuffer<float> audio (1, length);
        for (int i = 0; i < length; ++i)
            audio.setSample (0, i, sample (i));

        const auto file = dir.getChildFile ("in.wav");
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (file.createOutputStream().release(), rate, 1, 32, {}, 0));
        EXPECT_NE (writer, nullptr);
        if (writer != nullptr)
            writer->writeFromAudioSampleBuffer (audio, 0, length);
        return file;
    }

    juce::Image renderAndPlot (const juce::File& input, double tailSeconds, const juce::StringArray& settings)
    {
        juce::StringArray command { CORVANE_RENDER_PATH, "--plugin", builtPluginBundle().getFullPathName(),
                                    "--input", input.getFullPathName(), "--output", dir.getChildFile ("out.wav").getFullPathName(),
                                    "--plot", dir.getChildFile ("plot.png").getFullPathName(),
                                    "--tail", juce::String (tailSeconds) };
        for (const auto& setting : settings)
            command.addArray ({ "--set", setting });

        juce::ChildProcess process;
        if (! process.start (command))
        {
            ADD_FAILURE() << "cannot start the render tool";
            return {};
        }
        const auto output = process.readAllProcessOutput();
        process.waitForProcessToFinish (-1);
        EXPECT_EQ (process.getExitCode(), 0u) << output;
        EXPECT_TRUE (output.contains ("plot:")) << output;

        return juce::ImageFileFormat::loadFrom (dir.getChildFile ("plot.png"));
    }

    /** How many rows of a waveform panel, between the +0.9 and -0.9 lines,
        differ in column `x` from column `quietX`: the height of what is drawn
        at x beyond what a silent moment shows. */
    static int inkRows (const juce::Image& image, const Layout& layout, Layout::Panel panel, int x, int quietX)
    {
        int rows = 0;
        for (int y = layout.yForAmplitude (panel, 0.9); y <= layout.yForAmplitude (panel, -0.9); ++y)
            if (image.getPixelAt (x, y) != image.getPixelAt (quietX, y))
                ++rows;
        return rows;
    }

    /** The most ink near x (one column either side: a moment may straddle two). */
    static int inkRowsAround (const juce::Image& image, const Layout& layout, Layout::Panel panel, double seconds, double quietSeconds)
    {
        const auto x = layout.xForTime (seconds);
        const auto area = layout.panel (panel);
        int most = 0;
        for (int dx = -1; dx <= 1; ++dx)
            if (area.getX() <= x + dx && x + dx < area.getRight())
                most = std::max (most, inkRows (image, layout, panel, x + dx, layout.xForTime (quietSeconds)));
        return most;
    }

    /** Brightness (the sum of red, green and blue) of a spectrogram at a time
        and frequency: the colour scale grows brighter with the level. */
    static int brightness (const juce::Image& image, const Layout& layout, Layout::Panel panel, double seconds, double hz)
    {
        const auto colour = image.getPixelAt (layout.xForTime (seconds), layout.yForFrequency (panel, hz));
        return colour.getRed() + colour.getGreen() + colour.getBlue();
    }

    juce::File dir;
};

TEST_F (RenderPlot, AnImpulseThroughA250MillisecondDelayShowsItsEcho)
{
    // An impulse at the start of 1 s of silence, through a fully wet delay
    // without feedback and nothing else: the output holds one echo at 0.25 s.
    const auto input = writeInput (48000, [] (int i) { return i == 0 ? 0.5f : 0.0f; });
    const auto image = renderAndPlot (input, 0.5, { "Delay_1_Mix=100", "Delay_1_Time=250", "Delay_1_Feed=0",
                                                    "Pitch_Shifter_1_Mix=0", "Chain_To_Filter_1=0", "Dry_Wet=100" });
    ASSERT_TRUE (image.isValid());
    ASSERT_EQ (image.getWidth(), Layout::width);
    ASSERT_EQ (image.getHeight(), Layout::height);

    const Layout layout (1.5, rate);
    const auto quiet = 0.125;

    // The impulse's 0.5 (and its echo, whatever the pan law takes off it)
    // reaches from the middle line well above 0.2.
    const auto tall = layout.yForAmplitude (Layout::inputWaveform, 0.0) - layout.yForAmplitude (Layout::inputWaveform, 0.2);

    EXPECT_GE (inkRowsAround (image, layout, Layout::inputWaveform, 0.0, quiet), tall) << "the impulse in the input";
    EXPECT_LE (inkRowsAround (image, layout, Layout::inputWaveform, 0.25, quiet), 1) << "no echo in the input";
    EXPECT_GE (inkRowsAround (image, layout, Layout::outputWaveform, 0.25, quiet), tall) << "the echo in the output";
    EXPECT_LE (inkRowsAround (image, layout, Layout::outputWaveform, 0.0, quiet), 1) << "no direct sound in the output";
    EXPECT_LE (inkRowsAround (image, layout, Layout::outputWaveform, 0.6, quiet), 1) << "one echo only";

    // An impulse holds every frequency: the output spectrogram lights up at
    // the echo across the band and stays dark between.
    for (auto hz : { 200.0, 1000.0, 5000.0 })
    {
        EXPECT_GT (brightness (image, layout, Layout::outputSpectrogram, 0.25, hz),
                   brightness (image, layout, Layout::outputSpectrogram, 0.6, hz) + 100) << hz << " Hz";
    }
}

TEST_F (RenderPlot, A440HertzToneShiftedAnOctaveUpShowsAt880Hertz)
{
    // 2 s of a 440 Hz sine through the pitch shifter alone, 12 semitones up.
    const auto input = writeInput (96000, [] (int i)
                                   { return 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * 440.0 * i / rate); });
    const auto image = renderAndPlot (input, 0.5, { "Pitch_Shifter_1_Pitch=12", "Pitch_Shifter_1_Mix=100", "Pitch_Shifter_1_Size=200",
                                                    "Delay_1_Mix=0", "Chain_To_Filter_1=0", "Dry_Wet=100" });
    ASSERT_TRUE (image.isValid());

    const Layout layout (2.5, rate);

    for (auto seconds : { 0.75, 1.25, 1.75 })
    {
        const auto input440 = brightness (image, layout, Layout::inputSpectrogram, seconds, 440.0);
        const auto input880 = brightness (image, layout, Layout::inputSpectrogram, seconds, 880.0);
        const auto output440 = brightness (image, layout, Layout::outputSpectrogram, seconds, 440.0);
        const auto output880 = brightness (image, layout, Layout::outputSpectrogram, seconds, 880.0);

        EXPECT_GT (input440, input880 + 200) << seconds << " s";
        EXPECT_GT (output880, output440 + 200) << seconds << " s";
        EXPECT_GT (output880, 400) << seconds << " s: the shifted partial is strong";
    }

    // After the tone and the shifter's tail, the output is dark at 880 Hz.
    EXPECT_LT (brightness (image, layout, Layout::outputSpectrogram, 2.4, 880.0),
               brightness (image, layout, Layout::outputSpectrogram, 1.25, 880.0) - 200);
}

TEST (RenderPlotLayout, PlacesTimeAndFrequencyWhereTheAxesSayTheyAre)
{
    const Layout layout (4.0, 48000.0);
    const auto area = layout.panel (Layout::outputSpectrogram);

    // Time runs left to right across the panel's width: 1 s of 4 is a quarter.
    EXPECT_EQ (layout.xForTime (0.0), area.getX());
    EXPECT_EQ (layout.xForTime (1.0), area.getX() + area.getWidth() / 4);
    EXPECT_EQ (layout.xForTime (4.0), area.getRight() - 1);

    // Log frequency from 20 Hz at the bottom to 20 kHz at the top: 632 Hz,
    // the geometric middle, is half way up; each decade is a third.
    EXPECT_EQ (layout.yForFrequency (Layout::outputSpectrogram, 20000.0), area.getY());
    EXPECT_EQ (layout.yForFrequency (Layout::outputSpectrogram, 20.0), area.getBottom() - 1);
    EXPECT_NEAR (layout.yForFrequency (Layout::outputSpectrogram, std::sqrt (20.0 * 20000.0)), area.getCentreY(), 1);
    EXPECT_NEAR (layout.yForFrequency (Layout::outputSpectrogram, 200.0) - layout.yForFrequency (Layout::outputSpectrogram, 2000.0),
                 area.getHeight() / 3.0, 1);

    // At 22.05 kHz the top is the Nyquist frequency, 11025 Hz.
    const Layout low (1.0, 22050.0);
    EXPECT_EQ (low.yForFrequency (Layout::inputSpectrogram, 11025.0), low.panel (Layout::inputSpectrogram).getY());

    // Panels are stacked without overlapping, inside the picture.
    for (int i = 0; i + 1 < Layout::numPanels; ++i)
        EXPECT_LT (layout.panel ((Layout::Panel) i).getBottom(), layout.panel ((Layout::Panel) (i + 1)).getY());
    EXPECT_LE (area.getBottom(), Layout::height);
}

} // namespace
} // namespace corvane::test
