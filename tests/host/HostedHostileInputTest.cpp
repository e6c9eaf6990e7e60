#include "host/support/HostedPlugin.h"

#include <limits>

using corvane::test::HostedPluginTest;

TEST_F (HostedPluginTest, NonFiniteInputCountsAsSilenceAndTailsContinue)
{
    // Every chain active with delays, feedback, pitch shifting and the filter.
    for (int n = 1; n <= 3; ++n)
    {
        const auto c = juce::String (n);
        set ("Chain_Bypass_" + juce::String (n - 1), 0.0);
        set ("Delay_" + c + "_Time", 200.0 * n);
        set ("Delay_" + c + "_Feed", 70.0);
        set ("Delay_" + c + "_Mix", 50.0);
        set ("Pitch_Shifter_" + c + "_Feedback", 50.0);
    }
    set ("Dry_Wet", 50.0);

    constexpr int length = 44100 * 2, burstStart = 44100, burstLength = 64;
    juce::AudioBuffer<float> audio (2, length);
    juce::Random random (99);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < length; ++i)
            audio.setSample (ch, i, i < burstStart ? 0.3f * (float) std::sin (0.05 * i) + 0.05f * (random.nextFloat() - 0.5f) : 0.0f);

    // A burst of NaN and infinities in the middle of a block, then silence.
    const float poison[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity() };
    for (int i = 0; i < burstLength; ++i)
        for (int ch = 0; ch < 2; ++ch)
            audio.setSample (ch, burstStart + 100 + i, poison[i % 3]);

    corvane::hosting::renderInBlocks (*plugin, audio, blockSize);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < length; ++i)
            ASSERT_TRUE (std::isfinite (audio.getSample (ch, i))) << "channel " << ch << " sample " << i;

    // The echoes of what came before the burst still sound after it.
    EXPECT_GT (audio.getMagnitude (0, burstStart + 100 + burstLength, 20000), 0.01f);
}
