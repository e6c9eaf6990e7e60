// The loudness meter the factory presets are matched with, against the
// minimum-requirement signals of EBU Tech 3341, generated here: 1 kHz sines
// in both channels of a 48 kHz stereo signal, levels in dBFS of the sine's
// peak. Such a sine at L dBFS reads L LUFS (the K-weighting's gain at 1 kHz
// and the -0.691 dB of BS.1770 cancel), so the expected values follow from
// the levels alone; the gated cases also exercise both gates.

#include "common/Loudness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
constexpr double rate = 48000.0;

struct Segment
{
    double dbfs;
    double seconds;
    double frequency = 1000.0;
    double phaseDegrees = 0.0;
};

juce::AudioBuffer<float> sines (const std::vector<Segment>& segments)
{
    int total = 0;
    for (const auto& s : segments)
        total += static_cast<int> (std::lround (s.seconds * rate));

    juce::AudioBuffer<float> audio (2, total);
    int at = 0;
    for (const auto& s : segments)
    {
        const auto amplitude = std::pow (10.0, s.dbfs / 20.0);
        const auto phase = s.phaseDegrees * juce::MathConstants<double>::pi / 180.0;
        const auto length = static_cast<int> (std::lround (s.seconds * rate));
        for (int i = 0; i < length; ++i)
        {
            const auto x = static_cast<float> (amplitude * std::sin (juce::MathConstants<double>::twoPi * s.frequency * i / rate + phase));
            audio.setSample (0, at + i, x);
            audio.setSample (1, at + i, x);
        }
        at += length;
    }
    return audio;
}

struct IntegratedCase
{
    const char* name;
    std::vector<Segment> segments;
    double expectedLufs;
};
} // namespace

TEST (LoudnessMeterTest, IntegratedLoudnessOfTheTech3341SineCasesIsWithinATenthOfALU)
{
    const IntegratedCase cases[] = {
        { "case 1: -23 dBFS for 20 s", { { -23.0, 20.0 } }, -23.0 },
        { "case 2: -33 dBFS for 20 s", { { -33.0, 20.0 } }, -33.0 },
        // The quieter parts lie more than 10 LU below the loud one: the
        // relative gate drops them.
        { "case 3: -36, -23, -36 dBFS for 10, 60, 10 s", { { -36.0, 10.0 }, { -23.0, 60.0 }, { -36.0, 10.0 } }, -23.0 },
        // -72 dBFS lies below the absolute gate of -70 LUFS.
        { "case 4: -72, -36, -23, -36, -72 dBFS for 10, 10, 60, 10, 10 s",
          { { -72.0, 10.0 }, { -36.0, 10.0 }, { -23.0, 60.0 }, { -36.0, 10.0 }, { -72.0, 10.0 } }, -23.0 },
        // Both parts pass the gate: their energies are averaged, not their levels.
        { "case 5: -26, -20, -26 dBFS for 20, 20.1, 20 s", { { -26.0, 20.0 }, { -20.0, 20.1 }, { -26.0, 20.0 } }, -23.0 },
    };

    for (const auto& c : cases)
    {
        const auto measured = corvane::hosting::measureLoudness (sines (c.segments), rate);
        ASSERT_TRUE (measured.valid) << c.name;
        EXPECT_NEAR (measured.integratedLufs, c.expectedLufs, 0.1) << c.name;
    }
}

TEST (LoudnessMeterTest, EnergyAveragingAndTheGatesFollowFromTheLevels)
{
    // Worked out by hand: equal times at -20 and -26 dBFS, both above the
    // relative gate, give 10 log10 ((10^-2 + 10^-2.6) / 2) = -22.03 LUFS; a
    // -20 dBFS part with as long a -36 dBFS part (the mean of both is -22.9,
    // so the quiet part lies under the relative gate 10 LU below) gives the
    // loud part alone.
    const auto averaged = corvane::hosting::measureLoudness (sines ({ { -20.0, 20.0 }, { -26.0, 20.0 } }), rate);
    EXPECT_NEAR (averaged.integratedLufs, 10.0 * std::log10 ((std::pow (10.0, -2.0) + std::pow (10.0, -2.6)) / 2.0), 0.1);

    const auto gated = corvane::hosting::measureLoudness (sines ({ { -20.0, 20.0 }, { -36.0, 20.0 } }), rate);
    EXPECT_NEAR (gated.integratedLufs, -20.0, 0.1);

    // Everything below the absolute gate, or silence: no loudness at all.
    for (const auto& quiet : { sines ({ { -75.0, 10.0 } }), sines ({ { -200.0, 10.0 } }) })
    {
        const auto measured = corvane::hosting::measureLoudness (quiet, rate);
        EXPECT_TRUE (measured.valid);
        EXPECT_TRUE (std::isinf (measured.integratedLufs) && measured.integratedLufs < 0.0) << measured.integratedLufs;
    }
}

TEST (LoudnessMeterTest, TruePeakFindsThePeakBetweenTheSamples)
{
    // A sine at a quarter of the rate hits its crest between the samples when
    // shifted in phase: at 45 degrees the samples reach only -3 dB of it. The
    // meter must read the sine's own peak, -6 dBTP, within the +0.2 / -0.4 dB
    // Tech 3341 allows for its true-peak cases.
    for (const auto phase : { 0.0, 45.0, 60.0, 67.5 })
    {
        const auto audio = sines ({ { -6.0, 2.0, rate / 4.0, phase } });
        const auto measured = corvane::hosting::measureLoudness (audio, rate);
        ASSERT_TRUE (measured.valid) << phase;
        EXPECT_GE (measured.truePeakDbtp, -6.4) << phase;
        EXPECT_LE (measured.truePeakDbtp, -5.8) << phase;
    }

    // The samples alone would read 3 dB lower: the meter is not a sample-peak meter.
    EXPECT_LT (juce::Decibels::gainToDecibels (sines ({ { -6.0, 2.0, rate / 4.0, 45.0 } }).getMagnitude (0, 96000)), -8.9f);
}
