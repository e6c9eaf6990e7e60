// Every factory preset through the built VST3, as a user meets it: it loads,
// plays finite audio as loud as the dry input (within 1.5 LU, true peaks
// below -1 dBTP) on both reference signals, and sounds unlike every other.

#include "common/BlockRenderer.h"
#include "common/Loudness.h"
#include "common/PluginState.h"
#include "common/ReferenceProgrammes.h"
#include "host/support/BuiltPlugin.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <vector>

namespace
{
namespace hosting = corvane::hosting;

constexpr int blockSize = 512;
constexpr double loudnessToleranceLu = 1.5;
constexpr double truePeakLimitDbtp = -1.0;

/** Levels of the output in semitone bands over short frames, per channel,
    in dB: a coarse picture of what is heard when. */
class Fingerprint
{
public:
    static constexpr int fftOrder = 12; // 4096 samples, 85 ms at 48 kHz
    static constexpr int fftSize = 1 << fftOrder;

    explicit Fingerprint (const juce::AudioBuffer<float>& audio)
    {
        juce::dsp::FFT fft (fftOrder);
        juce::dsp::WindowingFunction<float> window (fftSize, juce::dsp::WindowingFunction<float>::hann, false);
        std::vector<float> frame (2 * fftSize);

        // Semitone-wide bands from 50 Hz to 16 kHz, as FFT bin ranges, at
        // least one bin wide (so a band spans more at the bottom): a pitch
        // moved by a semitone moves its energy into the next band, as a
        // detuned or vibrato voice does, though its third-octave band (the
        // ear's critical band) hardly changes in level.
        std::vector<std::pair<int, int>> bands;
        const auto binOf = [] (double f) { return static_cast<int> (std::lround (f * fftSize / hosting::referenceSampleRate)); };
        for (int from = binOf (50.0); from < binOf (16000.0);)
        {
            const auto to = juce::jmax (from + 1, binOf (from * hosting::referenceSampleRate / fftSize * std::pow (2.0, 1.0 / 12.0)));
            bands.emplace_back (from, to);
            from = to;
        }

        for (int ch = 0; ch < 2; ++ch)
            for (int start = 0; start + fftSize <= audio.getNumSamples(); start += fftSize)
            {
                std::fill (frame.begin(), frame.end(), 0.0f);
                std::copy_n (audio.getReadPointer (ch, start), fftSize, frame.begin());
                window.multiplyWithWindowingTable (frame.data(), fftSize);
                fft.performFrequencyOnlyForwardTransform (frame.data(), true);

                for (const auto& [from, to] : bands)
                {
                    double energy = 0.0;
                    for (int b = from; b < to; ++b)
                        energy += static_cast<double> (frame[(size_t) b]) * frame[(size_t) b];
                    levels.push_back (10.0 * std::log10 (energy + 1e-20));
                }
            }
    }

    /** Root mean square of the cells' level differences in dB, each cell
        raised to a floor 60 dB under the loudest cell of the pair: what lies
        further down is masked by the rest, or inaudible. */
    double distanceTo (const Fingerprint& other) const
    {
        const auto loudest = juce::jmax (*std::max_element (levels.begin(), levels.end()),
                                         *std::max_element (other.levels.begin(), other.levels.end()));
        const auto floor = loudest - 60.0;
        double sum = 0.0;
        for (size_t i = 0; i < levels.size(); ++i)
        {
            const auto d = juce::jmax (levels[i], floor) - juce::jmax (other.levels[i], floor);
            sum += d * d;
        }
        return std::sqrt (sum / static_cast<double> (levels.size()));
    }

private:
    std::vector<double> levels;
};

struct Rendered
{
    juce::String name;
    Fingerprint fingerprint;
};

juce::String relativeName (const juce::File& file, const juce::File& folder)
{
    return file.getRelativePathFrom (folder).upToLastOccurrenceOf (".", false, false);
}
} // namespace

TEST (FactoryPresetLibraryTest, EveryPresetPlaysAsLoudAsTheDryInputAndSoundsUnlikeEveryOther)
{
    const juce::File folder (CORVANE_FACTORY_PRESETS);
    auto files = folder.findChildFiles (juce::File::findFiles, true, "*.cvp");
    files.sort();
    ASSERT_GE (files.size(), 40);

    const auto programmes = hosting::makeReferenceProgrammes();
    std::vector<double> inputLufs;
    for (const auto& p : programmes)
        inputLufs.push_back (hosting::measureLoudness (p.audio, hosting::referenceSampleRate).integratedLufs);

    std::vector<Rendered> rendered;
    for (const auto& file : files)
    {
        const auto name = relativeName (file, folder);
        SCOPED_TRACE (name.toStdString());
        const auto preset = hosting::presetFileToState (file);
        ASSERT_TRUE (preset.error.isEmpty()) << preset.error;

        juce::String line = name.paddedRight (' ', 44);
        std::unique_ptr<Fingerprint> fingerprint;
        for (size_t i = 0; i < programmes.size(); ++i)
        {
            // A fresh instance for each signal, so no tail or LFO phase carries over.
            auto plugin = corvane::test::loadBuiltPlugin (hosting::referenceSampleRate, blockSize);
            ASSERT_NE (plugin, nullptr);
            hosting::setComponentState (*plugin, preset.state);
            hosting::renderSilence (*plugin, 2, juce::roundToInt (0.5 * hosting::referenceSampleRate), blockSize);

            auto audio = programmes[i].audio;
            hosting::renderInBlocks (*plugin, audio, blockSize);
            plugin->releaseResources();

            int nonFinite = 0;
            for (int ch = 0; ch < 2; ++ch)
                for (int s = 0; s < audio.getNumSamples(); ++s)
                    nonFinite += std::isfinite (audio.getSample (ch, s)) ? 0 : 1;
            ASSERT_EQ (nonFinite, 0) << programmes[i].name;

            const auto output = hosting::measureLoudness (audio, hosting::referenceSampleRate);
            ASSERT_TRUE (output.valid);
            const auto offset = output.integratedLufs - inputLufs[i];
            EXPECT_LE (std::abs (offset), loudnessToleranceLu) << programmes[i].name;
            EXPECT_LT (output.truePeakDbtp, truePeakLimitDbtp) << programmes[i].name;
            line << juce::String (offset, 2).paddedLeft (' ', 8) << " LU " << juce::String (output.truePeakDbtp, 2).paddedLeft (' ', 7) << " dBTP";

            // The dense mix shows differences best: every band is busy most of the time.
            if (programmes[i].name == "music")
                fingerprint = std::make_unique<Fingerprint> (audio);
        }
        std::cout << line << std::endl;
        rendered.push_back ({ name, *fingerprint });
    }

    // A level change alone of up to 3 dB, the most the loudness tolerance
    // lets two presets differ by, moves every cell by that much and so scores
    // at most 3 dB: only a difference beyond that, in what sounds when, counts
    // as a different sound. (Level differences of 1 dB in a band are already
    // heard, so 3 dB over the whole picture is well above hearing.)
    constexpr double audiblyDifferentDb = 3.0;
    double closest = 1.0e9;
    juce::String closestPair;
    for (size_t a = 0; a < rendered.size(); ++a)
        for (size_t b = a + 1; b < rendered.size(); ++b)
        {
            const auto distance = rendered[a].fingerprint.distanceTo (rendered[b].fingerprint);
            EXPECT_GT (distance, audiblyDifferentDb) << rendered[a].name << " and " << rendered[b].name;
            if (distance < closest)
            {
                closest = distance;
                closestPair = rendered[a].name + " and " + rendered[b].name;
            }
        }
    std::cout << "closest pair: " << closestPair << ", " << juce::String (closest, 2) << " dB apart" << std::endl;
}
