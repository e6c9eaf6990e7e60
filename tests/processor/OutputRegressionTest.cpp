// Renders a fixed set of configurations through the whole processor and
// compares the output with reference renders kept in tests/data/output-regression,
// so that work on the audio path (speed-ups above all) cannot change the sound
// by more than float rounding.
//
// After a deliberate change of the sound, regenerate the references with
//   CORVANE_REGENERATE_REFERENCE=1 corvane_unit_tests --gtest_filter='*OutputRegression*'
// and commit the new files together with the change.
//
// The LFO's two random waves draw their tables from clock-seeded generators,
// so no configuration here selects them, and modulation of the wave rows is
// kept shallow enough never to reach them.

#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>

using namespace corvane::test;

namespace
{
constexpr int renderFrames = 6000;
constexpr int storedStride = 3; // odd, so stored frames do not line up with power-of-two block sizes
constexpr int storedFrames = renderFrames / storedStride;
constexpr int fileMagic = 0x524f5643; // "CVOR"
constexpr int fileVersion = 1;

// Float rounding only: reordered or fused arithmetic, never a different sound.
constexpr double tolerance = 1.0e-5;

struct Configuration
{
    const char* name;
    double rate;
    int blockSize;
    void (*setUp) (CorvaneAudioProcessor&);
};

//==============================================================================
void allChainsFilterPingPongSyncFeedback (CorvaneAudioProcessor& p)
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
void everythingModulated (CorvaneAudioProcessor& p, std::array<int, 4> waves)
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

void modulatedSineSquareSaws (CorvaneAudioProcessor& p) { everythingModulated (p, { 0, 1, 2, 3 }); }

void modulatedTriangleFirstAtReducedScale (CorvaneAudioProcessor& p)
{
    everythingModulated (p, { 4, 2, 0, 1 });
    set (p, "Modulations_Global_Scale", 70.0f);
}

void modulatedSawDownFirstHighCutoff (CorvaneAudioProcessor& p)
{
    everythingModulated (p, { 3, 4, 1, 2 });
    set (p, "Filter_Mode", 0.0f);
    set (p, "Filter_Cut", 15000.0f);
}

void serialChainsIntoNotch (CorvaneAudioProcessor& p)
{
    allChainsFilterPingPongSyncFeedback (p);
    set (p, "Chain2_Serial_Mode", 1.0f);
    set (p, "Chain3_Serial_Mode", 1.0f);
    set (p, "Filter_Mode", 3.0f);
}

void serialTwoParallelThreeHighPass (CorvaneAudioProcessor& p)
{
    allChainsFilterPingPongSyncFeedback (p);
    set (p, "Chain2_Serial_Mode", 1.0f);
    set (p, "Chain_To_Filter_1", 0.0f);
    set (p, "Chain_To_Filter_3", 0.0f);
    set (p, "Filter_Mode", 1.0f);
    set (p, "Filter_Cut", 900.0f);
}

void chainOneBypassedThreeSerialUnsent (CorvaneAudioProcessor& p)
{
    allChainsFilterPingPongSyncFeedback (p);
    set (p, "Chain_Bypass_0", 1.0f);
    set (p, "Chain3_Serial_Mode", 1.0f);
    set (p, "Chain_To_Filter_3", 0.0f);
}

void pitchPlusMinus24 (CorvaneAudioProcessor& p)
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

void everyChainBypassedFilterOnly (CorvaneAudioProcessor& p)
{
    set (p, "Chain_Bypass_0", 1.0f);
    set (p, "Filter_Mode", 0.0f);
    set (p, "Filter_Cut", 1200.0f);
    set (p, "Filter_Res", 100.0f);
    set (p, "Global_Gain", 6.0f);
}

void defaults (CorvaneAudioProcessor&) {}

const Configuration configurations[] = {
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

//==============================================================================
/** Two tones and some noise per channel, louder and softer in turns of 1500
    frames, from a fixed integer generator: the same input on every run. */
class TestSignal
{
public:
    TestSignal (double rate, int channel) : rate (rate), channel (channel), state (channel == 0 ? 0x1234567u : 0x89abcdeu) {}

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

struct Render
{
    std::array<std::vector<float>, 2> stored; // every storedStride-th frame
    std::array<double, 2> rms {};
};

Render render (const Configuration& c)
{
    CorvaneAudioProcessor processor;
    c.setUp (processor);
    processor.prepareToPlay (c.rate, c.blockSize);

    juce::AudioBuffer<float> buffer (2, c.blockSize);
    juce::MidiBuffer midi;
    std::array<TestSignal, 2> signals { TestSignal (c.rate, 0), TestSignal (c.rate, 1) };
    Render result;
    std::array<double, 2> sumOfSquares {};

    for (int start = 0; start < renderFrames; start += c.blockSize)
    {
        const auto n = juce::jmin (c.blockSize, renderFrames - start);
        buffer.setSize (2, n, false, false, true);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < n; ++i)
                buffer.setSample (ch, i, signals[(size_t) ch].next());

        processor.processBlock (buffer, midi);

        for (int ch = 0; ch < 2; ++ch)
        {
            for (int i = 0; i < n; ++i)
            {
                const auto y = buffer.getSample (ch, i);
                sumOfSquares[(size_t) ch] += (double) y * y;
                if ((start + i) % storedStride == 0)
                    result.stored[(size_t) ch].push_back (y);
            }
        }
    }

    for (size_t ch = 0; ch < 2; ++ch)
        result.rms[ch] = std::sqrt (sumOfSquares[ch] / renderFrames);
    return result;
}

//==============================================================================
juce::File referenceFile (const char* name)
{
    // The factory presets' folder is the one absolute path the test binary
    // is given; the references live beside the tests in the same repository.
    return juce::File (CORVANE_FACTORY_PRESETS).getParentDirectory().getParentDirectory()
        .getChildFile ("tests/data/output-regression").getChildFile (juce::String (name) + ".bin");
}

bool write (const Render& r, const juce::File& file)
{
    juce::MemoryOutputStream out;
    out.writeInt (fileMagic);
    out.writeInt (fileVersion);
    out.writeInt (renderFrames);
    out.writeInt (storedStride);
    out.writeInt (storedFrames);
    for (size_t ch = 0; ch < 2; ++ch)
        out.writeDouble (r.rms[ch]);
    for (size_t ch = 0; ch < 2; ++ch)
        for (auto v : r.stored[ch])
            out.writeFloat (v);

    return file.getParentDirectory().createDirectory() && file.replaceWithData (out.getData(), out.getDataSize());
}

std::optional<Render> read (const juce::File& file)
{
    juce::MemoryBlock data;
    if (! file.loadFileAsData (data))
        return std::nullopt;

    juce::MemoryInputStream in (data, false);
    if (in.readInt() != fileMagic || in.readInt() != fileVersion || in.readInt() != renderFrames
        || in.readInt() != storedStride || in.readInt() != storedFrames)
        return std::nullopt;

    Render r;
    for (size_t ch = 0; ch < 2; ++ch)
        r.rms[ch] = in.readDouble();
    for (size_t ch = 0; ch < 2; ++ch)
        for (int i = 0; i < storedFrames; ++i)
            r.stored[ch].push_back (in.readFloat());

    if (in.getNumBytesRemaining() != 0)
        return std::nullopt;
    return r;
}

bool withinTolerance (double actual, double expected)
{
    return std::abs (actual - expected) <= tolerance * juce::jmax (1.0, std::abs (expected));
}

class OutputRegressionTest : public ::testing::TestWithParam<Configuration> {};
} // namespace

TEST_P (OutputRegressionTest, OutputMatchesTheReferenceRender)
{
    const auto& c = GetParam();
    const auto file = referenceFile (c.name);
    const auto actual = render (c);

    ASSERT_EQ (actual.stored[0].size(), (size_t) storedFrames);

    const auto* regenerate = std::getenv ("CORVANE_REGENERATE_REFERENCE");
    if (regenerate != nullptr && juce::String (regenerate) == "1")
    {
        ASSERT_TRUE (write (actual, file)) << file.getFullPathName();
        GTEST_SKIP() << "reference written to " << file.getFullPathName();
    }

    const auto expected = read (file);
    ASSERT_TRUE (expected.has_value()) << "missing or unreadable reference " << file.getFullPathName();

    for (size_t ch = 0; ch < 2; ++ch)
    {
        // A silent or exploding render would make the sample comparison below meaningless.
        EXPECT_GT (expected->rms[ch], 1.0e-3) << "channel " << ch;
        EXPECT_LT (expected->rms[ch], 4.0) << "channel " << ch;
        EXPECT_TRUE (withinTolerance (actual.rms[ch], expected->rms[ch]))
            << "channel " << ch << " RMS " << actual.rms[ch] << ", reference " << expected->rms[ch];

        int mismatches = 0, firstMismatch = -1;
        double worst = 0.0;
        for (size_t i = 0; i < (size_t) storedFrames; ++i)
        {
            const auto a = (double) actual.stored[ch][i];
            const auto e = (double) expected->stored[ch][i];
            worst = juce::jmax (worst, std::abs (a - e));
            if (! withinTolerance (a, e) || std::isnan (a))
            {
                ++mismatches;
                if (firstMismatch < 0)
                    firstMismatch = (int) i * storedStride;
            }
        }

        EXPECT_EQ (mismatches, 0) << "channel " << ch << ": first differing frame " << firstMismatch
                                  << ", largest difference " << worst;
    }
}

INSTANTIATE_TEST_SUITE_P (Renders, OutputRegressionTest, ::testing::ValuesIn (configurations),
                          [] (const auto& info) { return std::string (info.param.name); });
