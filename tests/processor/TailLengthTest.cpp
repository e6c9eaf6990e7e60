#include "processor/TailLength.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace corvane::test;

namespace
{
/** Chain 1 alone as a plain echo: no pitch-shifted signal, fully wet delay,
    0 dB, not sent to the filter. */
corvane::TailSettings echo (float timeMs, float feedPercent)
{
    corvane::TailSettings s;
    s.sampleRate = 48000.0;
    for (auto& c : s.chains)
        c.active = false;
    auto& c = s.chains[0];
    c.active = true;
    c.pitchMixPercent = 0.0f;
    c.delayTimeMs = timeMs;
    c.delayFeedPercent = feedPercent;
    c.delayMixPercent = 100.0f;
    c.gainDecibels = 0.0f;
    c.toFilter = false;
    return s;
}
} // namespace

// Echo n of a full-scale input stands at g^(n-1), g = Feed x 0.96; the tail
// ends with the last echo at or above -90 dB (3.1623e-5):
//   40 %: g = 0.384, 0.384^10 = 7.0e-5 and 0.384^11 = 2.7e-5: 11 echoes;
//   60 %: g = 0.576, 0.576^18 = 4.9e-5 and 0.576^19 = 2.8e-5: 19 echoes;
//  100 %: g = 0.96, 0.96^253 = 3.2e-5 and 0.96^254 = 3.1e-5: 254 echoes.
TEST (TailLengthTest, EchoesLastUntilTheyFallBelowMinus90Decibels)
{
    struct Case { float timeMs, feed; double seconds; };
    const Case cases[] = {
        { 50.0f, 40.0f, 11 * 0.05 },
        { 50.0f, 60.0f, 19 * 0.05 },
        { 1000.0f, 100.0f, 254 * 1.0 },
        { 50.0f, 0.0f, 0.05 },    // one echo, no repeats
        { 16000.0f, 0.0f, 2.0 },  // 8 bars at 120 BPM, halved until it fits the 4 s line
    };
    for (const auto& c : cases)
        EXPECT_NEAR (corvane::tailLengthSeconds (echo (c.timeMs, c.feed)), c.seconds, 1e-9) << c.timeMs << " ms, " << c.feed << " %";
}

TEST (TailLengthTest, QuietPathsAndSeriesChains)
{
    // A delay mixed fully dry leaves its echoes at -106 dB: nothing rings.
    auto dry = echo (50.0f, 60.0f);
    dry.chains[0].delayMixPercent = 0.0f;
    EXPECT_EQ (corvane::tailLengthSeconds (dry), 0.0);

    // At -70 dB the first echo is 3.2e-4: it and two repeats (4.7e-5, 1.8e-5 below) count.
    auto quiet = echo (50.0f, 40.0f);
    quiet.chains[0].gainDecibels = -70.0f;
    EXPECT_NEAR (corvane::tailLengthSeconds (quiet), 3 * 0.05, 1e-9);

    // Chain 2 the same echo: in parallel the longer counts, in series they add.
    auto two = echo (50.0f, 40.0f);
    two.chains[1] = two.chains[0];
    EXPECT_NEAR (corvane::tailLengthSeconds (two), 0.55, 1e-9);
    two.serial2 = true;
    EXPECT_NEAR (corvane::tailLengthSeconds (two), 1.1, 1e-9);

    // A chain switched off rings for nothing; with all of them off the input
    // runs through the filter alone, which at 11 kHz and no resonance rings
    // for ln(31623) x 0.5 / (pi x 11000) = 0.15 ms.
    two.chains[0].active = false;
    EXPECT_NEAR (corvane::tailLengthSeconds (two), 0.55, 1e-9);
    two.chains[1].active = false;
    EXPECT_NEAR (corvane::tailLengthSeconds (two), std::log (1.0 / 3.1622776601683795e-5) * 0.5 / (juce::MathConstants<double>::pi * 11000.0), 1e-9);

    // Modulation of the delay's mix can make it fully wet: counted as such.
    dry.chains[0].delayMixModulated = true;
    EXPECT_NEAR (corvane::tailLengthSeconds (dry), 0.95, 1e-9);
}

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;
constexpr double threshold = 3.1622776601683795e-5;

/** Renders a 20 ms full-scale burst of 1 kHz after the ramps settled and
    returns how long after its end the output stays at or above -90 dB. */
double measuredTail (CorvaneAudioProcessor& p)
{
    p.prepareToPlay (rate, blockSize);
    constexpr int settle = 48000, burst = 960, after = 48000 * 3;
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    int lastLoud = -1;

    for (int start = 0; start < settle + burst + after; start += blockSize)
    {
        for (int i = 0; i < blockSize; ++i)
        {
            const auto n = start + i - settle;
            const auto x = n >= 0 && n < burst ? (float) std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * n / rate) : 0.0f;
            buffer.setSample (0, i, x);
            buffer.setSample (1, i, x);
        }
        p.processBlock (buffer, midi);
        for (int i = 0; i < blockSize; ++i)
            if (start + i >= settle + burst
                && (std::abs (buffer.getSample (0, i)) >= threshold || std::abs (buffer.getSample (1, i)) >= threshold))
                lastLoud = start + i;
    }
    return lastLoud < 0 ? 0.0 : (double) (lastLoud - (settle + burst) + 1) / rate;
}

void setUpEcho (CorvaneAudioProcessor& p, float timeMs, float feed)
{
    makeChainAGainStage (p, 1, 0.0f);
    set (p, "Delay_1_Time", timeMs);
    set (p, "Delay_1_Feed", feed);
    set (p, "Delay_1_Mix", 100.0f);
}
} // namespace

TEST (TailLengthTest, TheReportedTailIsWhatTheOutputRingsFor)
{
    for (float feed : { 40.0f, 60.0f })
    {
        CorvaneAudioProcessor p;
        setUpEcho (p, 50.0f, feed);
        const auto reported = p.getTailLengthSeconds();
        const auto measured = measuredTail (p);
        RecordProperty ("feed" + std::to_string ((int) feed) + "_reported_vs_measured",
                        std::to_string (reported) + " / " + std::to_string (measured));
        EXPECT_NEAR (reported, measured, blockSize / rate) << feed << " %";
        EXPECT_GT (measured, 0.4) << feed << " %";
    }
}

namespace
{
struct ChangeCounter : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        ++changes;
        flagged |= details.programChanged || details.parameterInfoChanged || details.latencyChanged || details.nonParameterStateChanged;
    }
    int changes = 0;
    bool flagged = false;
};
} // namespace

TEST (TailLengthTest, FollowsTheSettingsAndTellsTheHostOncePerChange)
{
    CorvaneAudioProcessor p;
    setUpEcho (p, 50.0f, 40.0f);
    ChangeCounter counter;
    p.addListener (&counter);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
    EXPECT_NEAR (p.getTailLengthSeconds(), 0.55, 1e-9);
    const auto afterSetUp = counter.changes;
    EXPECT_GE (afterSetUp, 1);

    juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
    EXPECT_EQ (counter.changes, afterSetUp); // nothing moved, nothing said

    set (p, "Delay_1_Feed", 60.0f);
    EXPECT_NEAR (p.getTailLengthSeconds(), 0.95, 1e-9);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
    EXPECT_EQ (counter.changes, afterSetUp + 1);

    set (p, "Delay_1_Feed", 100.0f);
    set (p, "Delay_1_Time", 1000.0f);
    EXPECT_NEAR (p.getTailLengthSeconds(), 254.0, 1e-9);

    // A synced delay follows the host's tempo: 1/4 at 120 BPM is 500 ms.
    set (p, "Delay_1_Sync", 1.0f);
    set (p, "Delay_1_Synced_Time", 7.0f);
    set (p, "Delay_1_Feed", 0.0f);
    EXPECT_NEAR (p.getTailLengthSeconds(), 0.5, 1e-6);

    // The flags that a VST3 host would turn into program or parameter edits stay clear.
    EXPECT_FALSE (counter.flagged);
    p.removeListener (&counter);
}
