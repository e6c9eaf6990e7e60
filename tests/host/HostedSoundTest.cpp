#include "host/support/HostedPlugin.h"

namespace
{
using corvane::test::HostedPluginTest;

class HostedSoundTest : public HostedPluginTest
{
protected:
    /** Chain 1 alone, not sent to the filter, with its pitch shifter silent. */
    void plainChain()
    {
        set ("Pitch_Shifter_1_Mix", 0.0);
        set ("Chain_To_Filter_1", 0.0);
    }

    /** Renders a unit impulse after the ramps have settled; returns the output
        and the impulse's position in it. */
    std::pair<juce::AudioBuffer<float>, int> impulseResponse (int length)
    {
        constexpr int settle = 44100;
        juce::AudioBuffer<float> audio (2, settle + length);
        audio.clear();
        audio.setSample (0, settle, 1.0f);
        audio.setSample (1, settle, 1.0f);
        corvane::hosting::renderInBlocks (*plugin, audio, blockSize);
        return { std::move (audio), settle };
    }

    static int loudestAfter (const juce::AudioBuffer<float>& audio, int channel, int from)
    {
        int best = from;
        for (int i = from; i < audio.getNumSamples(); ++i)
            if (std::abs (audio.getSample (channel, i)) > std::abs (audio.getSample (channel, best)))
                best = i;
        return best;
    }

    /** Frequency of the output's dominant tone from its zero crossings. */
    double outputFrequency (double inputFrequency)
    {
        constexpr int settle = 44100, measured = 44100;
        juce::AudioBuffer<float> audio (2, settle + measured);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < audio.getNumSamples(); ++i)
                audio.setSample (ch, i, 0.3f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * inputFrequency * i / rate));
        corvane::hosting::renderInBlocks (*plugin, audio, blockSize);

        int crossings = 0;
        for (int i = settle + 1; i < settle + measured; ++i)
            if ((audio.getSample (0, i - 1) < 0.0f) != (audio.getSample (0, i) < 0.0f))
                ++crossings;
        return crossings / 2.0; // one second measured
    }
};
} // namespace

TEST_F (HostedSoundTest, EchoesArriveAfterTheDelayTime)
{
    plainChain();
    set ("Delay_1_Mix", 100.0);

    struct Case { const char* description; std::function<void()> configure; int delaySamples; };
    const Case cases[] = {
        { "free 250 ms", [this] { set ("Delay_1_Time", 250.0); }, 11025 },
        { "synced 1/4 at the default 120 BPM", [this] { set ("Delay_1_Sync", 1.0); set ("Delay_1_Synced_Time", 7.0); }, 22050 },
    };

    for (const auto& c : cases)
    {
        c.configure();
        auto [audio, impulse] = impulseResponse (30000);
        // The read follows the already advanced write position, so the echo
        // sounds one sample before the full delay.
        EXPECT_EQ (loudestAfter (audio, 0, impulse) - impulse, c.delaySamples - 1) << c.description;
    }
}

TEST_F (HostedSoundTest, FeedbackRepeatsAtNinetySixPercent)
{
    plainChain();
    set ("Delay_1_Mix", 100.0);
    set ("Delay_1_Time", 100.0);
    set ("Delay_1_Feed", 100.0);

    auto [audio, impulse] = impulseResponse (4 * 4410 + 100);
    const auto first = std::abs (audio.getSample (0, impulse + 4409));
    const auto second = std::abs (audio.getSample (0, impulse + 2 * 4410 - 1));
    const auto third = std::abs (audio.getSample (0, impulse + 3 * 4410 - 1));
    EXPECT_NEAR (second / first, 0.96, 0.01);
    EXPECT_NEAR (third / second, 0.96, 0.01);
}

TEST_F (HostedSoundTest, PingPongEchoesRightThenLeft)
{
    plainChain();
    set ("Delay_1_Mix", 100.0);
    set ("Delay_1_Time", 100.0);
    set ("Delay_1_Feed", 50.0);
    set ("Delay_1_PingPong", 1.0);

    // An impulse on the left only.
    constexpr int settle = 44100;
    juce::AudioBuffer<float> audio (2, settle + 10000);
    audio.clear();
    audio.setSample (0, settle, 1.0f);
    corvane::hosting::renderInBlocks (*plugin, audio, blockSize);

    const auto firstEcho = settle + 4409;
    EXPECT_GT (std::abs (audio.getSample (1, firstEcho)), 0.5f);
    EXPECT_LT (std::abs (audio.getSample (0, firstEcho)), 0.01f);
    const auto right = loudestAfter (audio, 1, settle + 10);
    const auto left = loudestAfter (audio, 0, settle + 10);
    EXPECT_LT (right, left);
    EXPECT_NEAR (left - right, 4410, 2);
}

TEST_F (HostedSoundTest, PitchShiftMovesTheFrequency)
{
    plainChain();
    set ("Pitch_Shifter_1_Mix", 100.0);
    set ("Pitch_Shifter_1_Size", 200.0);

    struct Case { double semitones; double ratio; };
    for (const auto& c : { Case { 12.0, 2.0 }, Case { -12.0, 0.5 }, Case { 7.0, std::pow (2.0, 7.0 / 12.0) } })
    {
        set ("Pitch_Shifter_1_Pitch", c.semitones);
        EXPECT_NEAR (outputFrequency (300.0), 300.0 * c.ratio, 300.0 * c.ratio * 0.02) << c.semitones;
    }
}

TEST_F (HostedSoundTest, FilterModesShapeTheSentChain)
{
    set ("Pitch_Shifter_1_Mix", 0.0);
    set ("Filter_Cut", 1000.0);

    struct Case { float mode; double frequency; double minimum; double maximum; };
    const Case cases[] = {
        { 0.0f, 100.0, 0.9, 1.1 },   // low-pass keeps a low tone
        { 0.0f, 10000.0, 0.0, 0.05 }, // and removes a high one
        { 1.0f, 100.0, 0.0, 0.05 },   // high-pass the other way round
        { 1.0f, 10000.0, 0.9, 1.1 },
        { 3.0f, 100.0, 0.45, 0.55 },  // the notch passes the bands away from the cutoff at half level
        { 3.0f, 10000.0, 0.45, 0.55 },
    };
    for (const auto& c : cases)
    {
        set ("Filter_Mode", c.mode);
        const auto gain = steadyGain (c.frequency, 0.1f) / dcBlockerMagnitude (c.frequency);
        EXPECT_GE (gain, c.minimum) << c.mode << " at " << c.frequency;
        EXPECT_LE (gain, c.maximum) << c.mode << " at " << c.frequency;
    }
}
