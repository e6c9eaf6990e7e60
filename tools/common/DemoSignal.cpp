#include "common/DemoSignal.h"

#include <cmath>
#include <vector>

namespace corvane::hosting
{

namespace
{
    constexpr double twoPi = juce::MathConstants<double>::twoPi;

    struct Placement
    {
        int start;      // first sample
        int length;     // samples available from start
        float left;     // equal-power pan gains
        float right;
    };

    Placement place (const juce::AudioBuffer<float>& out, double sampleRate, double startSeconds, double seconds, float pan)
    {
        const auto start = juce::roundToInt (startSeconds * sampleRate);
        const auto wanted = juce::roundToInt (seconds * sampleRate);
        const auto angle = static_cast<double> (pan) * juce::MathConstants<double>::halfPi;
        return { start,
                 juce::jlimit (0, wanted, out.getNumSamples() - start),
                 static_cast<float> (std::cos (angle)),
                 static_cast<float> (std::sin (angle)) };
    }

    void addStereo (juce::AudioBuffer<float>& out, const Placement& p, int i, float sample)
    {
        out.addSample (0, p.start + i, sample * p.left);
        out.addSample (1, p.start + i, sample * p.right);
    }

    // Karplus-Strong: a noise burst circulating through a delay line one
    // period long, averaged with its neighbour on every pass (a gentle
    // low-pass) so the high partials die first, as on a real string.
    void addPluck (juce::AudioBuffer<float>& out, double sampleRate, double startSeconds,
                   double frequency, float gain, float pan, juce::int64 seed)
    {
        const auto p = place (out, sampleRate, startSeconds, 1.6, pan);
        const auto period = juce::jmax (2, juce::roundToInt (sampleRate / frequency));

        std::vector<float> line (static_cast<size_t> (period));
        juce::Random random (seed);
        double mean = 0.0;

        for (auto& x : line)
        {
            x = random.nextFloat() * 2.0f - 1.0f;
            mean += x;
        }

        // An offset in the excitation would never decay: take it out.
        mean /= period;
        for (auto& x : line)
            x -= static_cast<float> (mean);

        constexpr float decay = 0.996f;
        size_t index = 0;

        for (int i = 0; i < p.length; ++i)
        {
            const auto next = (index + 1) % line.size();
            const auto y = line[index];
            line[index] = decay * 0.5f * (y + line[next]);
            index = next;
            addStereo (out, p, i, gain * y);
        }
    }

    // A few harmonics with falling amplitude: a soft sawtooth-like tone.
    void addChordNote (juce::AudioBuffer<float>& out, double sampleRate, double startSeconds, double seconds,
                       double frequency, float gain, float pan)
    {
        const auto p = place (out, sampleRate, startSeconds, seconds, pan);
        const auto attack = 0.02 * sampleRate;
        const auto release = 0.25 * sampleRate;

        for (int i = 0; i < p.length; ++i)
        {
            const auto t = i / sampleRate;
            double tone = 0.0;

            for (int harmonic = 1; harmonic <= 6; ++harmonic)
                tone += std::sin (twoPi * frequency * harmonic * t) / harmonic;

            const auto envelope = juce::jmin (1.0, i / attack, (p.length - i) / release);
            addStereo (out, p, i, gain * static_cast<float> (envelope * tone));
        }
    }

    // Independent noise on both sides, decaying fast: a snare-like hit.
    void addNoiseBurst (juce::AudioBuffer<float>& out, double sampleRate, double startSeconds, float gain, juce::int64 seed)
    {
        const auto p = place (out, sampleRate, startSeconds, 0.2, 0.5f);
        const auto timeConstant = 0.04 * sampleRate;
        juce::Random random (seed);

        for (int i = 0; i < p.length; ++i)
        {
            const auto envelope = gain * static_cast<float> (std::exp (-i / timeConstant));

            for (int channel = 0; channel < 2; ++channel)
                out.addSample (channel, p.start + i, envelope * (random.nextFloat() * 2.0f - 1.0f));
        }
    }
}

juce::AudioBuffer<float> makeDemoSignal (double sampleRate)
{
    juce::AudioBuffer<float> out (2, juce::roundToInt (demoSignalSeconds * sampleRate));
    out.clear();

    // G major arpeggio, alternating sides.
    const double pluckNotes[] = { 196.00, 246.94, 293.66, 392.00 };

    for (int i = 0; i < 4; ++i)
        addPluck (out, sampleRate, 0.4 * i, pluckNotes[i], 0.45f, i % 2 == 0 ? 0.3f : 0.7f, 1001 + i);

    // A minor triad spread across the stereo field.
    addChordNote (out, sampleRate, 1.8, 1.0, 220.00, 0.15f, 0.2f);
    addChordNote (out, sampleRate, 1.8, 1.0, 261.63, 0.15f, 0.5f);
    addChordNote (out, sampleRate, 1.8, 1.0, 329.63, 0.15f, 0.8f);

    addNoiseBurst (out, sampleRate, 3.0, 0.5f, 2001);
    return out;
}

} // namespace corvane::hosting
