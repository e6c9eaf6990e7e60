#include "common/MusicSignal.h"

#include <array>
#include <cmath>
#include <vector>

namespace corvane::hosting
{

namespace
{
    constexpr double twoPi = juce::MathConstants<double>::twoPi;
    constexpr double beatSeconds = 0.5; // 120 BPM
    constexpr double barSeconds = 4.0 * beatSeconds;

    double midiToHz (int note) { return 440.0 * std::pow (2.0, (note - 69) / 12.0); }

    struct Mix
    {
        juce::AudioBuffer<float>& out;
        double rate;

        /** Adds a mono voice at an equal-power pan position (0 left, 1 right). */
        template <typename Voice>
        void add (double startSeconds, double seconds, float pan, Voice&& voice)
        {
            const auto start = static_cast<int> (std::lround (startSeconds * rate));
            const auto length = juce::jmin (static_cast<int> (std::lround (seconds * rate)), out.getNumSamples() - start);
            const auto angle = pan * juce::MathConstants<double>::halfPi;
            const auto left = static_cast<float> (std::cos (angle)), right = static_cast<float> (std::sin (angle));

            for (int i = 0; i < length; ++i)
            {
                const auto sample = static_cast<float> (voice (i / rate));
                out.addSample (0, start + i, sample * left);
                out.addSample (1, start + i, sample * right);
            }
        }
    };

    // A short raised-cosine fade at both ends keeps the notes free of clicks.
    double fades (double t, double length, double fade = 0.005)
    {
        if (t < fade)
            return 0.5 - 0.5 * std::cos (juce::MathConstants<double>::pi * t / fade);
        if (t > length - fade)
            return juce::jmax (0.0, 0.5 - 0.5 * std::cos (juce::MathConstants<double>::pi * (length - t) / fade));
        return 1.0;
    }
} // namespace

juce::AudioBuffer<float> makeMusicSignal (double sampleRate)
{
    const auto total = static_cast<int> (std::lround (musicSignalSeconds * sampleRate));
    juce::AudioBuffer<float> out (2, total);
    out.clear();
    Mix mix { out, sampleRate };
    juce::Random random (0x5eed);

    // Root notes and triads of A minor, F, C and G, one chord per bar.
    const std::array<int, 4> bassRoots { 45, 41, 48, 43 };
    const std::array<std::array<int, 3>, 4> chords { { { 57, 60, 64 }, { 57, 60, 65 }, { 55, 60, 64 }, { 55, 59, 62 } } };

    for (int bar = 0; bar < 8; ++bar)
    {
        const auto barStart = bar * barSeconds;
        const auto chord = static_cast<size_t> (bar % 4);

        // Drums: kick on 1 and 3, snare on 2 and 4, hi-hat on every eighth.
        for (int beat = 0; beat < 4; ++beat)
        {
            const auto at = barStart + beat * beatSeconds;
            if (beat % 2 == 0)
                mix.add (at, 0.35, 0.5f, [] (double t)
                         {
                             const auto phase = twoPi * (50.0 * t + 70.0 * 0.04 * (1.0 - std::exp (-t / 0.04)));
                             return 0.55 * std::exp (-t / 0.09) * std::sin (phase) * fades (t, 0.35, 0.001);
                         });
            else
            {
                std::vector<float> noise (static_cast<size_t> (0.25 * sampleRate));
                for (auto& n : noise)
                    n = random.nextFloat() * 2.0f - 1.0f;
                mix.add (at, 0.25, 0.45f, [&noise, sampleRate] (double t)
                         {
                             const auto n = noise[juce::jmin (noise.size() - 1, static_cast<size_t> (t * sampleRate))];
                             return (0.22 * n * std::exp (-t / 0.05) + 0.2 * std::sin (twoPi * 190.0 * t) * std::exp (-t / 0.03))
                                    * fades (t, 0.25, 0.001);
                         });
            }

            for (int half = 0; half < 2; ++half)
            {
                // A first difference of white noise leans to the top octaves, as a hat does.
                std::vector<float> hat (static_cast<size_t> (0.08 * sampleRate));
                float previous = 0.0f;
                for (auto& h : hat)
                {
                    const auto n = random.nextFloat() * 2.0f - 1.0f;
                    h = 0.5f * (n - previous);
                    previous = n;
                }
                mix.add (at + half * 0.5 * beatSeconds, 0.08, 0.65f, [&hat, sampleRate] (double t)
                         {
                             return 0.18 * hat[juce::jmin (hat.size() - 1, static_cast<size_t> (t * sampleRate))]
                                    * std::exp (-t / 0.02) * fades (t, 0.08, 0.001);
                         });
            }
        }

        // Bass: eighth notes on the root, the fifth on the last two.
        for (int eighth = 0; eighth < 8; ++eighth)
        {
            const auto note = bassRoots[chord] + (eighth >= 6 ? 7 : 0);
            const auto f = midiToHz (note);
            mix.add (barStart + eighth * 0.25, 0.24, 0.5f, [f] (double t)
                     {
                         double s = 0.0;
                         for (int h = 1; h <= 5; ++h)
                             s += std::sin (twoPi * f * h * t) / (h * h);
                         return 0.22 * s * std::exp (-t / 0.3) * fades (t, 0.24);
                     });
        }

        // Chords: a soft held triad, spread across the stereo image.
        for (size_t voice = 0; voice < 3; ++voice)
        {
            const auto f = midiToHz (chords[chord][voice]);
            mix.add (barStart, barSeconds, 0.2f + 0.3f * static_cast<float> (voice), [f] (double t)
                     {
                         double s = 0.0;
                         for (int h = 1; h <= 6; ++h)
                             s += std::sin (twoPi * f * h * t + h) / h;
                         const auto swell = juce::jmin (1.0, t / 0.15);
                         return 0.035 * s * swell * fades (t, barSeconds, 0.05);
                     });
        }

        // Melody from the third bar: plucked chord tones an octave up, on a syncopated rhythm.
        if (bar >= 2)
        {
            static constexpr std::array<double, 5> onsets { 0.0, 0.75, 1.5, 2.0, 3.0 };
            for (size_t n = 0; n < onsets.size(); ++n)
            {
                const auto f = midiToHz (chords[chord][(n + static_cast<size_t> (bar)) % 3] + 12);
                const auto period = juce::jmax (2, static_cast<int> (std::lround (sampleRate / f)));
                std::vector<float> line (static_cast<size_t> (period));
                float mean = 0.0f;
                for (auto& x : line)
                    mean += (x = random.nextFloat() * 2.0f - 1.0f);
                mean /= static_cast<float> (period);
                for (auto& x : line)
                    x -= mean;

                // Karplus-Strong: the string's period as a line, averaged on every pass.
                size_t index = 0;
                mix.add (barStart + onsets[n] * beatSeconds, 0.7, 0.7f, [&line, &index] (double t)
                         {
                             const auto next = (index + 1) % line.size();
                             const auto y = line[index];
                             line[index] = 0.996f * 0.5f * (y + line[next]);
                             index = next;
                             return 0.3 * y * fades (t, 0.7, 0.002);
                         });
            }
        }
    }

    // The mix's peak, set once for the whole signal.
    const auto peak = out.getMagnitude (0, total);
    if (peak > 0.0f)
        out.applyGain (juce::Decibels::decibelsToGain (-4.0f) / peak);
    return out;
}

} // namespace corvane::hosting
