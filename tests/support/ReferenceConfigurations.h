#pragma once

// The configurations the output-regression references were rendered from, and
// their input signal: shared by the reference comparison and by the test that
// holds the block path to the frame-by-frame path.
//
// The LFO's two random waves draw their tables from clock-seeded generators,
// so no configuration here selects them, and modulation of the wave rows is
// kept shallow enough never to reach them.

#include "support/ProcessorHarness.h"

#include <array>
#include <cmath>
#include <cstdint>

namespace corvane::test::reference
{
struct Configuration
{
    const char* name;
    double rate;
    int blockSize;
    void (*setUp) (CorvaneAudioProcessor&);
};

inline void PrintTo (const Configuration& c, std::ostream* os) { *os << c.name; }

inline void allChainsFilterPingPongSyncFeedback (CorvaneAudioProcessor& p)
{
    const float pitches[] = { 7.0f, -5.0f, 12.0f };
    const float pitchMixes[] = { 60.0f, 100.0f, 40.0f };
    const float sizes[] = { 30.0f, 45.0f, 20.0f };
    const float times[] = { 23.0f, 41.0f, 67.0f };
    const float feeds[] = { 55.0f, 70.0f, 40.0f };
    const float delayMixes[] = { 50.0f, 60.0f, 35.0f };
    const float gains[] = { -3.0f, -8.0f, -1.5f };
    const float pans[] = { 30.0f, 50.0f, 80.0f };

    for (int i = 0; i < 3; ++i)
    {
        const auto n = juce::String (i + 1);
        set (p, "Chain_Bypass_" + juce::String (i), 0.0f);
        set (p, "Pitch_Shifter_" + n + "_Pitch", pitches[i]);
        set (p, "Pitch_Shifter_" + n + "_Size", sizes[i]);
        set (p, "Pitch_Shifter_" + n + "_Feedback", 35.0f);
        set (p, "Pitch_Shifter_" + n + "_Mix", pitchMixes[i]);
        set (p, "Delay_" + n + "_Time", times[i]);
        set (p, "Delay_" + n + "_Feed", feeds[i]);
        set (p, "Delay_" + n + "_Mix", delayMixes[i]);
        set (p, "Gainer_" + n + "_Gain", gains[i]);
        set (p, "Panner_" + n + "_Pan", pans[i]);
        set (p, "Chain_To_Filter_" + n, 1.0f);
    }

    set (p, "Delay_2_PingPong", 1.0f);
    set (p, "Delay_3_Sync", 1.0f);
    set (p, "Delay_3_Synced_Time", 15.0f); // "1/64": 31.25 ms at the default 120 BPM
    set (p, "Filter_Mode", 2.0f);
    set (p, "Filter_Cut", 2500.0f);
    set (p, "Filter_Res", 60.0f);
    set (p, "Global_Gain", -2.0f);
    set (p, "Dry_Wet", 80.0f);
}

/** Every target modulated by every source, the LFOs on the given waves: one
    free, one at a high rate, one tempo-synced, one slow. */
inline void everythingModulated (CorvaneAudioProcessor& p, std::array<int, 4> waves)
{
    allChainsFilterPingPongSyncFeedback (p);

    for (int i = 0; i < 4; ++i)
        set (p, "LFO_" + juce::String (i + 1) + "_Wave", (float) waves[(size_t) i]);
    set (p, "LFO_1_Rate", 7.0f);
    set (p, "LFO_2_High_Rate_Enable", 1.0f);
    set (p, "LFO_2_High_Rate", 45.0f);
    set (p, "LFO_3_Sync", 1.0f);
    set (p, "LFO_3_Synced_Rate", 11.0f); // "1/16": 8 Hz at 120 BPM
    set (p, "LFO_4_Rate", 3.5f);
    for (int n = 1; n <= 3; ++n)
        set (p, "Macro_" + juce::String (n) + "_Offset", 20.0f + 25.0f * (float) (n - 1));

    const juce::StringArray sources { "LFO_1", "LFO_2", "LFO_3", "LFO_4", "Macro_1", "Macro_2", "Macro_3" };
    const auto& targets = p.getModulationMatrix().getTargetIDs();
    for (int row = 0; row < targets.size(); ++row)
    {
        for (int s = 0; s < sources.size(); ++s)
        {
            // At most 4 x 16 % + 3 x 8 % = 88 % of routing on any row.
            const auto amount = s % 2 == 0 ? 12.0f + (float) ((row + s) % 5) : -6.0f - (float) ((row + s) % 3);
            set (p, "Matrix_" + sources[s] + "_to_" + targets[row], amount);
        }

        // Half scale on the wave rows keeps their value below 0.44, so a wave
        // set to TRIANGLE or lower is never moved onto a random wave.
        if (targets[row].endsWith ("_Wave"))
            set (p, "Matrix_" + targets[row] + "_Global_Scale", 50.0f);
    }
}

inline void modulatedSineSquareSaws (CorvaneAudioProcessor& p) { everythingModulated (p, { 0, 1, 2, 3 }); }

inline void modulatedTriangleFirstAtReducedScale (CorvaneAudioProcessor& p)
{
    everythingModulated (p, { 4, 2, 0, 1 });
    set (p, "Modulations_Global_Scale", 70.0f);
}

inline void modulatedSawDownFirstHighCutoff (CorvaneAudioProcessor& p)
{
    everythingModulated (p, { 3, 4, 1, 2 });
    set (p, "Filter_Mode", 0.0f);
    set (p, "Filter_Cut", 15000.0f);
}

inline void serialChainsIntoNotch (CorvaneAudioProcessor& p)
{
    allChainsFilterPingPongSyncFeedback (p);
    set (p, "Chain2_Serial_Mode", 1.0f);
    set (p, "Chain3_Serial_Mode", 1.0f);
    set (p, "Filter_Mode", 3.0f);
}

inline void serialTwoParallelThreeHighPass (CorvaneAudioProcessor& p)
{
    allChainsFilterPingPongSyncFeedback (p);
    set (p, "Chain2_Serial_Mode", 1.0f);
    set (p, "Chain_To_Filter_1", 0.0f);
    set (p, "Chain_To_Filter_3", 0.0f);
    set (p, "Filter_Mode", 1.0f);
    set (p, "Filter_Cut", 900.0f);
}

inline void chainOneBypassedThreeSerialUnsent (CorvaneAudioProcessor& p)
{
    allChainsFilterPingPongSyncFeedback (p);
    set (p, "Chain_Bypass_0", 1.0f);
    set (p, "Chain3_Serial_Mode", 1.0f);
    set (p, "Chain_To_Filter_3", 0.0f);
}

inline void pitchPlusMinus24 (CorvaneAudioProcessor& p)
{
    set (p, "Chain_Bypass_1", 0.0f);
    set (p, "Pitch_Shifter_1_Pitch", 24.0f);
    set (p, "Pitch_Shifter_1_Size", 10.0f);
    set (p, "Pitch_Shifter_1_Feedback", 80.0f);
    set (p, "Pitch_Shifter_2_Pitch", -24.0f);
    set (p, "Pitch_Shifter_2_Size", 200.0f);
    set (p, "Pitch_Shifter_2_Feedback", 50.0f);
    set (p, "Chain_To_Filter_1", 0.0f);
    set (p, "Chain_To_Filter_2", 0.0f);
}

inline void everyChainBypassedFilterOnly (CorvaneAudioProcessor& p)
{
    set (p, "Chain_Bypass_0", 1.0f);
    set (p, "Filter_Mode", 0.0f);
    set (p, "Filter_Cut", 1200.0f);
    set (p, "Filter_Res", 100.0f);
    set (p, "Global_Gain", 6.0f);
}

inline void defaults (CorvaneAudioProcessor&) {}

inline const Configuration configurations[] = {
    { "Defaults", 48000.0, 512, defaults },
    { "AllChainsFilterPingPongSyncFeedback", 48000.0, 512, allChainsFilterPingPongSyncFeedback },
    { "AllChainsBlocksOf1", 48000.0, 1, allChainsFilterPingPongSyncFeedback },
    { "AllChainsBlocksOf37", 48000.0, 37, allChainsFilterPingPongSyncFeedback },
    { "AllChainsAt44k", 44100.0, 256, allChainsFilterPingPongSyncFeedback },
    { "ModulatedSineSquareSaws", 48000.0, 512, modulatedSineSquareSaws },
    { "ModulatedBlocksOf1", 48000.0, 1, modulatedSineSquareSaws },
    { "ModulatedBlocksOf37", 48000.0, 37, modulatedSineSquareSaws },
    { "ModulatedTriangleAt96k", 96000.0, 480, modulatedTriangleFirstAtReducedScale },
    { "ModulatedHighCutoffAt44k", 44100.0, 128, modulatedSawDownFirstHighCutoff },
    { "SerialChainsIntoNotch", 48000.0, 512, serialChainsIntoNotch },
    { "SerialTwoParallelThreeHighPass", 96000.0, 64, serialTwoParallelThreeHighPass },
    { "ChainOneBypassedThreeSerial", 44100.0, 100, chainOneBypassedThreeSerialUnsent },
    { "PitchPlusMinus24", 48000.0, 512, pitchPlusMinus24 },
    { "EveryChainBypassedFilterOnly", 48000.0, 37, everyChainBypassedFilterOnly },
};

/** Two tones and some noise per channel, louder and softer in turns of 1500
    frames, from a fixed integer generator: the same input on every run. */
class TestSignal
{
public:
    TestSignal (double sampleRate, int channelIndex) : rate (sampleRate), channel (channelIndex), state (channelIndex == 0 ? 0x1234567u : 0x89abcdeu) {}

    float next()
    {
        state = state * 1664525u + 1013904223u;
        const auto noise = (double) (state >> 8) / 16777216.0 * 2.0 - 1.0;
        const auto t = (double) frame / rate;
        const auto low = channel == 0 ? 220.0 : 330.0;
        const auto high = channel == 0 ? 1375.5 : 2010.0;
        const auto envelope = (frame / 1500) % 2 == 0 ? 1.0 : 0.2;
        ++frame;
        constexpr auto twoPi = juce::MathConstants<double>::twoPi;
        return (float) (envelope * (0.3 * std::sin (twoPi * low * t) + 0.15 * std::sin (twoPi * high * t) + 0.1 * noise));
    }

private:
    double rate;
    int channel;
    std::uint32_t state;
    int frame = 0;
};

} // namespace corvane::test::reference
