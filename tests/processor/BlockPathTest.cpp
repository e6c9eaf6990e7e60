// The block path (chains run module by module over whole blocks, the matrix's
// values worked out for a block at a time) must give exactly the samples of
// the frame-by-frame path, which calls every module once per frame and
// channel. Both are run side by side on two processors set up alike: every
// output-regression configuration, then randomised settings with automation
// between blocks, odd block sizes and modulation switched on and off mid-run.

#include "support/ReferenceConfigurations.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

using namespace corvane::test;
using namespace corvane::test::reference;

namespace
{
/** Two processors, one on each path, fed the same input and parameter moves. */
struct PathPair
{
    CorvaneAudioProcessor blockPath, framePath;

    PathPair() { framePath.setBlockPathEnabled (false); }

    void forBoth (const std::function<void (CorvaneAudioProcessor&)>& f)
    {
        f (blockPath);
        f (framePath);
    }

    void prepare (double rate, int blockSize)
    {
        forBoth ([&] (auto& p) { p.prepareToPlay (rate, blockSize); });
    }

    /** Runs one block through both; returns a description of the first
        sample that differs, empty when every sample is the same. */
    std::string process (std::array<TestSignal, 2>& signals, int numFrames, int startFrame)
    {
        juce::AudioBuffer<float> a (2, numFrames), b (2, numFrames);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < numFrames; ++i)
                a.setSample (ch, i, signals[(size_t) ch].next());
        b.makeCopyOf (a);

        juce::MidiBuffer midi;
        blockPath.processBlock (a, midi);
        framePath.processBlock (b, midi);

        for (int ch = 0; ch < 2; ++ch)
        {
            for (int i = 0; i < numFrames; ++i)
            {
                const auto x = a.getSample (ch, i), y = b.getSample (ch, i);
                // Bit for bit: the same float, with the same sign of zero.
                if (std::memcmp (&x, &y, sizeof (float)) != 0)
                    return "frame " + std::to_string (startFrame + i) + ", channel " + std::to_string (ch) + ": block path "
                           + juce::String (x, 10).toStdString() + ", frame path " + juce::String (y, 10).toStdString();
            }
        }
        return {};
    }
};

class BlockPathMatchesFramePath : public ::testing::TestWithParam<Configuration> {};

TEST_P (BlockPathMatchesFramePath, OnEveryReferenceConfiguration)
{
    const auto& c = GetParam();
    PathPair pair;
    pair.forBoth (c.setUp);
    pair.prepare (c.rate, c.blockSize);

    std::array<TestSignal, 2> signals { TestSignal (c.rate, 0), TestSignal (c.rate, 1) };
    constexpr int frames = 6000;
    for (int start = 0; start < frames; start += c.blockSize)
    {
        const auto difference = pair.process (signals, juce::jmin (c.blockSize, frames - start), start);
        ASSERT_EQ (difference, "");
    }
}

INSTANTIATE_TEST_SUITE_P (References, BlockPathMatchesFramePath, ::testing::ValuesIn (configurations),
                          [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
/** Random settings of everything that shapes the sound. The LFO waves stay off
    the two random waves (their tables differ between instances) and nothing
    modulates the wave rows. */
class RandomSettings
{
public:
    explicit RandomSettings (int seed) : random (seed) {}

    void randomiseAll (PathPair& pair)
    {
        for (const auto& id : effectIDs())
            setNormalised (pair, id, random.nextFloat());

        for (int n = 1; n <= 4; ++n)
        {
            const auto lfo = "LFO_" + juce::String (n);
            set (pair, lfo + "_Wave", (float) random.nextInt (5));
            for (const auto* suffix : { "_Rate", "_Sync", "_Synced_Rate", "_High_Rate_Enable", "_High_Rate" })
                setNormalised (pair, lfo + suffix, random.nextFloat());
        }

        for (int n = 1; n <= 3; ++n)
            setNormalised (pair, "Macro_" + juce::String (n) + "_Offset", random.nextFloat());

        randomiseRouting (pair);
    }

    /** A few parameters moved, as automation does between blocks. */
    void moveSome (PathPair& pair)
    {
        const auto ids = effectIDs();
        for (int i = random.nextInt (4); --i >= 0;)
            setNormalised (pair, ids[random.nextInt (ids.size())], random.nextFloat());

        if (random.nextInt (4) == 0)
            setNormalised (pair, "Macro_" + juce::String (1 + random.nextInt (3)) + "_Offset", random.nextFloat());

        // Rows switched on and off: modules move between being modulated and not.
        if (random.nextInt (6) == 0)
            randomiseRouting (pair);
    }

private:
    static juce::StringArray effectIDs()
    {
        juce::StringArray ids;
        for (int n = 1; n <= 3; ++n)
        {
            const auto c = juce::String (n);
            ids.add ("Chain_Bypass_" + juce::String (n - 1));
            ids.add ("Chain_To_Filter_" + c);
            for (const auto* suffix : { "_Pitch", "_Size", "_Feedback", "_Mix" })
                ids.add ("Pitch_Shifter_" + c + suffix);
            for (const auto* suffix : { "_Time", "_Sync", "_Synced_Time", "_Feed", "_Mix", "_PingPong" })
                ids.add ("Delay_" + c + suffix);
            ids.add ("Gainer_" + c + "_Gain");
            ids.add ("Panner_" + c + "_Pan");
        }
        ids.addArray ({ "Chain2_Serial_Mode", "Chain3_Serial_Mode", "Filter_Mode", "Filter_Cut", "Filter_Res", "Global_Gain", "Dry_Wet" });
        return ids;
    }

    void randomiseRouting (PathPair& pair)
    {
        const juce::StringArray sources { "LFO_1", "LFO_2", "LFO_3", "LFO_4", "Macro_1", "Macro_2", "Macro_3" };
        const auto targets = pair.blockPath.getModulationMatrix().getTargetIDs();
        const auto share = random.nextFloat(); // from nearly nothing modulated to nearly everything

        for (const auto& target : targets)
        {
            const auto routed = ! target.endsWith ("_Wave") && random.nextFloat() < share;
            for (const auto& source : sources)
                set (pair, "Matrix_" + source + "_to_" + target, routed && random.nextBool() ? random.nextFloat() * 200.0f - 100.0f : 0.0f);
            set (pair, "Matrix_" + target + "_Global_Scale", random.nextInt (5) == 0 ? 0.0f : 100.0f * random.nextFloat());
        }
        set (pair, "Modulations_Global_Scale", random.nextInt (8) == 0 ? 0.0f : 100.0f * random.nextFloat());
    }

    static void set (PathPair& pair, const juce::String& id, float value)
    {
        pair.forBoth ([&] (auto& p) { corvane::test::set (p, id, value); });
    }

    static void setNormalised (PathPair& pair, const juce::String& id, float value)
    {
        pair.forBoth ([&] (auto& p) { p.parameters.getParameter (id)->setValueNotifyingHost (value); });
    }

    juce::Random random;
};

TEST (BlockPathMatchesFramePath, OnRandomSettingsWithAutomation)
{
    constexpr double rates[] = { 44100.0, 48000.0, 96000.0 };

    for (int seed = 1; seed <= 16; ++seed)
    {
        SCOPED_TRACE ("seed " + std::to_string (seed));
        juce::Random blocks (seed * 7919);
        RandomSettings settings (seed);
        PathPair pair;
        settings.randomiseAll (pair);

        const auto rate = rates[seed % 3];
        const auto maximumBlock = 1 + blocks.nextInt (700);
        pair.prepare (rate, maximumBlock);

        std::array<TestSignal, 2> signals { TestSignal (rate, 0), TestSignal (rate, 1) };
        int frame = 0;
        for (int block = 0; block < 60; ++block)
        {
            // Mostly the prepared size, sometimes shorter, now and then longer
            // (hosts do that too).
            auto size = maximumBlock;
            if (blocks.nextInt (3) == 0)
                size = 1 + blocks.nextInt (maximumBlock);
            else if (blocks.nextInt (10) == 0)
                size = maximumBlock + blocks.nextInt (300);

            const auto difference = pair.process (signals, size, frame);
            ASSERT_EQ (difference, "") << "block " << block << " of " << size << " frames";
            frame += size;

            settings.moveSome (pair);
        }
    }
}
} // namespace
