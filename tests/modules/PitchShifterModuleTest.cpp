#include "modules/PitchShifterModule.h"

#include "modules/ModuleTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace corvane::test;

namespace
{

constexpr float mixLeak = 4.76837158e-6f; // 1 + t^2 (0.03705 t^2 - 0.4967) at t = pi/2, in float

/** Amplitude of the component at `frequency` from `from` on (one-bin DFT). */
double amplitudeAt (const std::vector<float>& x, size_t from, double frequency, double sampleRate)
{
    double re = 0.0, im = 0.0;
    for (size_t i = from; i < x.size(); ++i)
    {
        const auto phase = 2.0 * juce::MathConstants<double>::pi * frequency * (double) i / sampleRate;
        re += x[i] * std::cos (phase);
        im += x[i] * std::sin (phase);
    }
    return 2.0 * std::sqrt (re * re + im * im) / (double) (x.size() - from);
}

/** Frequency from the spacing of the first and last sign change. */
double zeroCrossingFrequency (const std::vector<float>& x, size_t from, double sampleRate)
{
    int crossings = 0;
    size_t first = 0, last = 0;
    for (size_t i = from + 1; i < x.size(); ++i)
    {
        if ((x[i - 1] < 0.0f) != (x[i] < 0.0f))
        {
            if (crossings == 0)
                first = i;
            last = i;
            ++crossings;
        }
    }
    return crossings < 2 ? 0.0 : (crossings - 1) * 0.5 * sampleRate / (double) (last - first);
}

class PitchShifterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        shifter.createParameters (processor.tree);
        shifter.prepare (44100.0, 512);
    }

    void set (const char* suffix, float value) { setParameter (processor.tree, juce::String ("Pitch_Shifter_1") + suffix, value); }

    /** A constant on both channels through the per-sample path. */
    StereoSignal constant (float value, size_t length)
    {
        StereoSignal input (length);
        std::fill (input.left.begin(), input.left.end(), value);
        std::fill (input.right.begin(), input.right.end(), value);
        return renderPerSample (shifter, input, { 512 });
    }

    TestProcessor processor;
    velm::PitchShifterModule shifter { "Pitch_Shifter_1", 2 };
};

TEST_F (PitchShifterTest, TablesAreSharedAndHoldTheWindowAndSemitoneRatios)
{
    velm::PitchShifterModule other { "Pitch_Shifter_2", 2 };
    EXPECT_EQ (&velm::PitchShifterModule::windowTable(), &velm::PitchShifterModule::windowTable());

    const auto& window = velm::PitchShifterModule::windowTable();
    ASSERT_EQ (window.size(), 8192u);
    EXPECT_NEAR (window[0], 0.0, 1e-15);
    EXPECT_NEAR (window[8191], 0.0, 1e-12);           // zero at both ends
    EXPECT_NEAR (window[2048], 1.0, 1e-6);            // peak at a quarter
    EXPECT_NEAR (window[4095] + window[4096], 0.0, 1e-6); // and zero in the middle
    EXPECT_NEAR (window[1000], (1.0 - std::cos (1000.0 * 4.0 * juce::MathConstants<double>::pi / 8191.0)) * 0.5, 1e-15);

    const auto& ratios = velm::PitchShifterModule::ratioTable();
    ASSERT_EQ (ratios.size(), 97u);
    EXPECT_DOUBLE_EQ (ratios[0], 1.0 / 16.0);
    EXPECT_DOUBLE_EQ (ratios[48], 1.0);
    EXPECT_DOUBLE_EQ (ratios[96], 16.0);
    EXPECT_NEAR (ratios[55], 1.4983070768766815, 1e-14); // a fifth up
}

TEST_F (PitchShifterTest, SemitonesGiveTheirRatio)
{
    const std::pair<float, double> cases[] = { { -24.0f, 0.25 }, { -12.0f, 0.5 }, { 0.0f, 1.0 }, { 7.0f, 1.4983070768766815 }, { 12.0f, 2.0 }, { 24.0f, 4.0 } };
    for (const auto& [pitch, ratio] : cases)
    {
        set ("_Pitch", pitch);
        shifter.updateFromParameters();
        EXPECT_EQ (shifter.getSemitones(), (int) pitch);
        EXPECT_NEAR (shifter.getRatio (0), ratio, 1e-14) << pitch;
        EXPECT_NEAR (shifter.getRatio (1), ratio, 1e-14) << pitch;
    }
}

TEST_F (PitchShifterTest, ShiftedSineComesOutAtRatioTimesItsFrequency)
{
    // Sizes and frequencies where a quarter circle holds whole cycles, so the
    // four heads add up in phase and the shifted line stands out cleanly.
    struct Case { float sizeMs; double frequency; };
    const Case setups[] = { { 30.0f, 400.0 }, { 200.0f, 440.0 } };
    const std::pair<float, double> shifts[] = { { -24.0f, 0.25 }, { -12.0f, 0.5 }, { 0.0f, 1.0 }, { 12.0f, 2.0 }, { 24.0f, 4.0 } };

    for (const auto& setup : setups)
    {
        for (const auto& [pitch, ratio] : shifts)
        {
            SCOPED_TRACE (juce::String (setup.sizeMs) + " ms, " + juce::String (pitch) + " semitones");
            velm::PitchShifterModule module { "Pitch_Shifter_1", 2 };
            module.createParameters (processor.tree);
            module.prepare (44100.0, 512);
            set ("_Pitch", pitch);
            set ("_Size", setup.sizeMs);

            const auto out = renderPerSample (module, sine (88200, setup.frequency, 44100.0, 0.5f), { 512 });
            const size_t from = 44100; // the circle has long filled

            const auto expected = setup.frequency * ratio;
            EXPECT_NEAR (zeroCrossingFrequency (out.left, from, 44100.0), expected, expected * 0.005);
            EXPECT_NEAR (zeroCrossingFrequency (out.right, from, 44100.0), expected, expected * 0.005);
            EXPECT_NEAR (amplitudeAt (out.left, from, expected, 44100.0), 0.45, 0.01); // 0.5 in, about 0.9 through
            if (ratio != 1.0)
            {
                EXPECT_LT (amplitudeAt (out.left, from, setup.frequency, 44100.0), 0.01);
            }
        }
    }
}

TEST_F (PitchShifterTest, CircleSizeFromSizeAndRate)
{
    struct Case { double rate; float sizeMs; double circle; int bufferLength; };
    const Case cases[] = {
        { 44100.0, 30.0f, 1323.0, 17640 },
        { 44100.0, 200.0f, 8820.0, 17640 },
        { 44100.0, 10.0f, 441.0, 17640 },
        { 44100.0, 17.0f, 750.0, 17640 },   // 749.7, rounded to whole samples
        { 48000.0, 30.0f, 1440.0, 19200 },
        { 8000.0, 10.0f, 80.0, 3200 },
        { 8000.0, 200.0f, 1600.0, 3200 },
        { 192000.0, 200.0f, 38400.0, 76800 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.rate) + " Hz, " + juce::String (c.sizeMs) + " ms");
        shifter.prepare (c.rate, 512);
        set ("_Size", c.sizeMs);
        shifter.updateFromParameters();
        EXPECT_EQ (shifter.getBufferLength(), c.bufferLength);
        for (int ch = 0; ch < 2; ++ch)
        {
            EXPECT_NEAR (shifter.getCircleSize (ch), c.circle, 1e-9);
            for (int k = 0; k < 4; ++k)
                EXPECT_NEAR (shifter.getHeadOffset (ch, k), k * c.circle / 4.0, 1e-9);
        }
    }
}

TEST_F (PitchShifterTest, SizeChangeWrapsThePhaseIntoTheNewCircle)
{
    set ("_Size", 200.0f);
    set ("_Pitch", 24.0f); // the phase runs at 4 samples per sample
    renderPerSample (shifter, noise (1500, 0.5f), { 500 });
    const auto phase = shifter.getPhase (0);
    ASSERT_NEAR (phase, 6000.0, 1e-6); // 1500 x 4, inside the 8820 circle

    set ("_Size", 10.0f); // 441 samples
    shifter.updateFromParameters();
    EXPECT_NEAR (shifter.getPhase (0), 6000.0 - 13.0 * 441.0, 1e-9);
    EXPECT_NEAR (shifter.getPhase (1), 6000.0 - 13.0 * 441.0, 1e-9);
    EXPECT_NEAR (shifter.getHeadOffset (0, 1), 110.25, 1e-12);
    EXPECT_NEAR (shifter.getHeadOffset (0, 3), 330.75, 1e-12);

    // And the smaller circle plays on without fault.
    const auto out = renderPerSample (shifter, noise (5000, 0.5f), { 512 });
    EXPECT_LT (peakFrom (out.left), 2.0f);
}

TEST_F (PitchShifterTest, SteadySignalPassesAtAboutNineTenths)
{
    for (const auto pitch : { 0.0f, 12.0f, -7.0f })
    {
        SCOPED_TRACE (pitch);
        shifter.reset();
        set ("_Pitch", pitch);
        const auto out = constant (1.0f, 6000);

        // After the circle (1323 samples) has filled, the four windows a quarter
        // apart always add up to about 2, times 0.45.
        float low = 1.0f, high = 0.0f;
        for (size_t i = 3000; i < out.size(); ++i)
        {
            low = std::min (low, out.left[i]);
            high = std::max (high, out.left[i]);
        }
        EXPECT_NEAR (low, 0.9f, 0.01f);
        EXPECT_NEAR (high, 0.9f, 0.01f);
        if (pitch == 0.0f)
        {
            EXPECT_NEAR (high - low, 0.0f, 1e-6f); // fixed heads: perfectly steady
        }
    }
}

TEST_F (PitchShifterTest, AtPitchZeroAnImpulseReturnsFromFixedWindowedHeads)
{
    // Circle 1323, heads 330.75, 661.5 and 992.25 ahead of the write position,
    // which is where head 0 reads. A head o ahead of the write reads what was
    // written 1323 - o samples ago, split over two samples by interpolation,
    // with the gain of the window at its whole distance d: index
    // trunc(d x 8192 / 1323) into (1 - cos(i x 4 pi / 8191)) / 2.
    auto window = [] (int i) { return (1.0 - std::cos (i * 4.0 * juce::MathConstants<double>::pi / 8191.0)) * 0.5; };
    const auto w3 = window (6142); // head 3: d 992, echo after 330.75 samples
    const auto w2 = window (4092); // head 2: d 661, echo after 661.5: near the middle zero
    const auto w1 = window (2043); // head 1: d 330, echo after 992.25
    // head 0: d 0, window 0, silent

    StereoSignal impulse (1323);
    impulse.left[0] = 1.0f;
    auto out = renderPerSample (shifter, impulse, { 512 });

    const std::pair<size_t, double> taps[] = {
        { 330, 0.45 * w3 * 0.25 }, { 331, 0.45 * w3 * 0.75 },
        { 661, 0.45 * w2 * 0.5 }, { 662, 0.45 * w2 * 0.5 },
        { 992, 0.45 * w1 * 0.75 }, { 993, 0.45 * w1 * 0.25 },
    };
    for (const auto& [frame, level] : taps)
    {
        EXPECT_NEAR (out.left[frame], level, 1e-6) << frame;
        out.left[frame] = 0.0f;
    }
    out.left[0] = 0.0f; // the dry leak
    EXPECT_LT (peakFrom (out.left), 1e-9f);
    EXPECT_LT (peakFrom (out.right), 1e-9f);
}

TEST_F (PitchShifterTest, MixExtremesLeakTheMutedSide)
{
    // Default mix 100 %: an impulse into the empty circle comes out at the leak
    // (no head has reached it yet).
    StereoSignal impulse (2000);
    impulse.left[0] = impulse.right[0] = 1.0f;
    auto out = renderPerSample (shifter, impulse, { 512 });
    EXPECT_FLOAT_EQ (shifter.getCurrentMix(), 1.0f);
    EXPECT_NEAR (out.left[0], mixLeak, 1e-10);
    EXPECT_GT (peakFrom (out.left, 1), 0.1f); // the wet echoes

    // Mix 0: the input whole; the wet part only leaks. The float mix ramp stops
    // about 1e-5 short of 0, so the leak is a little above 4.8e-6 here.
    set ("_Mix", 0.0f);
    renderPerSample (shifter, StereoSignal (20000), { 512 });
    shifter.reset();
    out = renderPerSample (shifter, impulse, { 512 });
    EXPECT_NEAR (shifter.getCurrentMix(), 0.0f, 2e-5f);
    EXPECT_NEAR (out.left[0], 1.0f, 1e-6);
    EXPECT_LT (peakFrom (out.left, 1), 3e-5f);
}

TEST_F (PitchShifterTest, FeedbackLoopGainAndClipping)
{
    // Wet gain S of a steady signal without feedback.
    const auto s = constant (1.0f, 6000).left.back();
    ASSERT_NEAR (s, 0.9f, 0.01f);

    struct Case { float input; float feedbackPercent; double expected; };
    const double f100 = 0.96, f50 = 0.48;
    const Case cases[] = {
        // Unclipped: the circle settles where b = x + f S b; the output is S b.
        { 0.1f, 50.0f, s * 0.1 / (1.0 - f50 * s) },
        { 0.1f, 100.0f, s * 0.1 / (1.0 - f100 * s) },
        // Clipped: the fed-back part is held at 1, so b = 10 + 1.
        { 10.0f, 100.0f, s * 11.0 },
        { -10.0f, 100.0f, -s * 11.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.input) + " at " + juce::String (c.feedbackPercent) + " %");
        shifter.reset();
        set ("_Feedback", c.feedbackPercent);
        const auto out = constant (c.input, 80000);
        EXPECT_FLOAT_EQ (shifter.getFeedbackGain(), c.feedbackPercent * 0.01f * 0.96f);
        EXPECT_NEAR (out.left.back(), c.expected + mixLeak * c.input, std::abs (c.expected) * 1e-4);
    }
}

TEST_F (PitchShifterTest, ModulationRaisesPitchToPlus24AndMixToFull)
{
    ModulationRig rig (processor.tree, shifter);
    rig.route ("Pitch_Shifter_1_Pitch", 100.0f);
    rig.route ("Pitch_Shifter_1_Mix", 100.0f);
    set ("_Mix", 0.0f);

    struct Case { float pitch; float m; int semitones; double ratio; };
    const Case cases[] = {
        { -24.0f, 1.0f, 24, 4.0 },  // whatever the knob says
        { 5.0f, 1.0f, 24, 4.0 },
        { 0.0f, 0.5f, 12, 2.0 },
        { -24.0f, 0.5f, 0, 1.0 },
        { -10.0f, 0.25f, -2, 0.8908987181403393 }, // -10 + 8.5 = -1.5, halves to even
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.pitch) + " + " + juce::String (c.m));
        set ("_Pitch", c.pitch);
        rig.source->set (c.m);
        rig.matrix.update();
        shifter.updateFromParameters();
        ASSERT_TRUE (shifter.getIsModulated());
        shifter.advanceSample();
        EXPECT_EQ (shifter.getSemitones(), c.semitones);
        EXPECT_NEAR (shifter.getRatio (1), c.ratio, 1e-14);
        EXPECT_NEAR (shifter.getCurrentMix(), c.m, 1e-6); // Mix 0 + m * 100

        // The block path takes the same modulation once, by parameter ID.
        shifter.updateFromParameters();
        juce::AudioBuffer<float> buffer (2, 8);
        buffer.clear();
        juce::MidiBuffer midi;
        shifter.processBlock (buffer, midi, 8);
        EXPECT_EQ (shifter.getSemitones(), c.semitones);
    }
}

TEST_F (PitchShifterTest, ParameterIDsAndValueTexts)
{
    const char* suffixes[] = { "_Pitch", "_Size", "_Feedback", "_Mix" };
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (shifter.getParameterID (i), juce::String ("Pitch_Shifter_1") + suffixes[i]);
    EXPECT_EQ (shifter.getParameterID (4), juce::String());
    EXPECT_EQ (shifter.getModulatableParameterIDs(), juce::StringArray ({ "Pitch_Shifter_1_Pitch", "Pitch_Shifter_1_Mix" }));
    EXPECT_EQ (processor.tree.getParameter ("Pitch_Shifter_1_Feedback")->getName (100), "Pitch_Shifter_1 Feed");

    struct Case { const char* id; float value; const char* text; };
    const Case cases[] = {
        { "Pitch_Shifter_1_Pitch", 0.0f, "0 Semi" },
        { "Pitch_Shifter_1_Pitch", -12.0f, "-12 Semi" },
        { "Pitch_Shifter_1_Pitch", 24.0f, "24 Semi" },
        { "Pitch_Shifter_1_Size", 30.0f, "30 Ms" },
        { "Pitch_Shifter_1_Size", 200.0f, "200 Ms" },
        { "Pitch_Shifter_1_Feedback", 0.0f, "0.00 %" },
        { "Pitch_Shifter_1_Mix", 100.0f, "100.00 %" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (valueText (processor.tree, c.id, c.value), c.text) << c.id;

    EXPECT_EQ (processor.tree.getParameter ("Pitch_Shifter_1_Size")->getCurrentValueAsText(), "30 Ms");
    EXPECT_EQ (processor.tree.getParameter ("Pitch_Shifter_1_Mix")->getCurrentValueAsText(), "100.00 %");
}

TEST_F (PitchShifterTest, BlockPathEqualsPerSamplePath)
{
    set ("_Pitch", 7.0f);
    set ("_Size", 50.0f);
    set ("_Feedback", 30.0f);
    set ("_Mix", 60.0f);

    velm::PitchShifterModule perSample { "Pitch_Shifter_1", 2 }, block { "Pitch_Shifter_1", 2 };
    for (auto* m : { &perSample, &block })
    {
        m->createParameters (processor.tree); // same IDs: both read the same parameters
        m->prepare (44100.0, 512);
    }

    const auto input = noise (8000, 0.5f);
    const std::vector<int> sizes { 512, 17, 1, 300 };
    const auto a = renderPerSample (perSample, input, sizes);
    const auto b = renderBlocks (block, input, sizes);
    for (size_t i = 0; i < input.size(); ++i)
    {
        ASSERT_FLOAT_EQ (a.left[i], b.left[i]) << i;
        ASSERT_FLOAT_EQ (a.right[i], b.right[i]) << i;
    }
}

// The frames path runs both voices as the lanes of one register; every
// sample must be the per-sample path's to the bit, the fed-back part's
// clipping included (a loud input into full feedback).
TEST_F (PitchShifterTest, FramesPathGivesThePerSamplePathsBits)
{
    struct Case { float pitch, feedback, mix, amplitude; };
    for (const auto& c : { Case { 0.0f, 0.0f, 100.0f, 0.5f }, Case { 7.0f, 100.0f, 70.0f, 3.0f }, Case { -12.0f, 50.0f, 0.0f, 1.0f } })
    {
        SCOPED_TRACE ("pitch " + std::to_string (c.pitch) + ", feedback " + std::to_string (c.feedback));
        set ("_Pitch", c.pitch);
        set ("_Feedback", c.feedback);
        set ("_Mix", c.mix);

        velm::PitchShifterModule perSample { "Pitch_Shifter_1", 2 }, frames { "Pitch_Shifter_1", 2 };
        for (auto* m : { &perSample, &frames })
        {
            m->createParameters (processor.tree);
            m->prepare (48000.0, 128);
        }

        const auto input = noise (6000, c.amplitude);
        const std::vector<int> sizes { 128, 17, 1, 100 };
        const auto a = renderPerSample (perSample, input, sizes);
        const auto b = renderFrames (frames, input, sizes);
        ASSERT_EQ (std::memcmp (a.left.data(), b.left.data(), a.left.size() * sizeof (float)), 0);
        ASSERT_EQ (std::memcmp (a.right.data(), b.right.data(), a.right.size() * sizeof (float)), 0);
    }
}

// The second voice reads its heads together with the first whenever both sit
// at the same place; whatever order the channels come in, each voice must give
// exactly what it gives on its own.
TEST_F (PitchShifterTest, EachVoiceGivesItsOwnSamplesWhateverOrderTheChannelsComeIn)
{
    set ("_Pitch", 5.0f);
    set ("_Size", 40.0f);
    set ("_Feedback", 45.0f);
    set ("_Mix", 70.0f);

    const auto input = noise (6000, 0.5f, 3);
    const std::vector<int> blocks { 512, 1, 77, 300 };
    const float sizes[] = { 40.0f, 25.0f, 90.0f, 13.0f };
    const float pitches[] = { 5.0f, -12.0f, 0.0f, 19.0f };

    // Each channel alone, as channel 0 of an instance of its own.
    auto alone = [&] (int channel)
    {
        velm::PitchShifterModule single { "Pitch_Shifter_1", 2 };
        single.createParameters (processor.tree);
        single.prepare (44100.0, 512);
        std::vector<float> out (input.size());
        size_t frame = 0;
        for (size_t b = 0; frame < input.size(); ++b)
        {
            set ("_Size", sizes[b % 4]);
            set ("_Pitch", pitches[b % 4]);
            single.updateFromParameters();
            for (int i = 0; i < blocks[b % blocks.size()] && frame < input.size(); ++i, ++frame)
            {
                single.advanceSample();
                out[frame] = single.processSample (input.channel (channel)[frame], 0);
            }
        }
        return out;
    };
    const std::vector<float> expected[] = { alone (0), alone (1) };

    for (const auto channelMajor : { false, true })
    {
        velm::PitchShifterModule stereo { "Pitch_Shifter_1", 2 };
        stereo.createParameters (processor.tree);
        stereo.prepare (44100.0, 512);
        StereoSignal out (input.size());
        size_t frame = 0;
        for (size_t b = 0; frame < input.size(); ++b)
        {
            set ("_Size", sizes[b % 4]);
            set ("_Pitch", pitches[b % 4]);
            stereo.updateFromParameters();
            const auto length = std::min ((size_t) blocks[b % blocks.size()], input.size() - frame);
            for (size_t i = 0; i < length; ++i)
            {
                stereo.advanceSample();
                for (int ch = 0; ch < (channelMajor ? 1 : 2); ++ch)
                    out.channel (ch)[frame + i] = stereo.processSample (input.channel (ch)[frame + i], ch);
            }
            if (channelMajor)
                for (size_t i = 0; i < length; ++i)
                    out.right[frame + i] = stereo.processSample (input.right[frame + i], 1);
            frame += length;
        }

        for (int ch = 0; ch < 2; ++ch)
            for (size_t i = 0; i < input.size(); ++i)
                ASSERT_EQ (out.channel (ch)[i], expected[ch][i]) << (channelMajor ? "channel-major" : "frame-major") << ", channel " << ch << ", frame " << i;
    }
}

// A read made for the second voice must not outlive a change of circle that
// comes before the second voice's turn.
TEST_F (PitchShifterTest, ACircleChangeBetweenTheChannelsDropsTheSecondVoicesEarlyRead)
{
    set ("_Pitch", 7.0f);
    set ("_Size", 30.0f);
    const auto input = noise (2000, 0.5f, 5);

    velm::PitchShifterModule stereo { "Pitch_Shifter_1", 2 }, reference { "Pitch_Shifter_1", 2 };
    for (auto* m : { &stereo, &reference })
    {
        m->createParameters (processor.tree);
        m->prepare (44100.0, 512);
        m->updateFromParameters();
    }

    for (size_t i = 0; i + 1 < input.size(); ++i)
    {
        stereo.processSample (input.left[i], 0);
        stereo.processSample (input.right[i], 1);
        reference.processSample (input.right[i], 0);
    }

    const auto last = input.size() - 1;
    stereo.processSample (input.left[last], 0); // reads for both voices
    set ("_Size", 21.0f);
    stereo.updateFromParameters();
    reference.updateFromParameters();
    EXPECT_EQ (stereo.processSample (input.right[last], 1), reference.processSample (input.right[last], 0));
}

TEST_F (PitchShifterTest, SilenceAfterResetAndPrepare)
{
    set ("_Feedback", 100.0f);
    set ("_Pitch", 5.0f);

    for (const auto viaPrepare : { false, true })
    {
        SCOPED_TRACE (viaPrepare ? "prepare" : "reset");
        renderPerSample (shifter, noise (5000, 1.0f), { 512 });
        if (viaPrepare)
            shifter.prepare (48000.0, 256);
        else
            shifter.reset();

        EXPECT_EQ (shifter.getWriteIndex (0), 0);
        EXPECT_EQ (shifter.getPhase (1), 0.0);
        const auto out = renderPerSample (shifter, StereoSignal (5000), { 256 });
        EXPECT_EQ (peakFrom (out.left), 0.0f);
        EXPECT_EQ (peakFrom (out.right), 0.0f);
    }
}

TEST_F (PitchShifterTest, AnyRateAndBlockSizeGivesFiniteOutput)
{
    set ("_Size", 200.0f);
    set ("_Feedback", 100.0f);
    set ("_Pitch", 24.0f);
    set ("_Mix", 50.0f);

    // The largest circle at 192 kHz, then a prepare at 8 kHz with no block in
    // between: the circle must fit the smaller buffer at once.
    shifter.prepare (192000.0, 512);
    shifter.updateFromParameters();
    ASSERT_NEAR (shifter.getCircleSize (0), 38400.0, 1e-9);
    shifter.prepare (8000.0, 512);
    EXPECT_LE (shifter.getCircleSize (0), shifter.getBufferLength() - 1);
    for (int i = 0; i < 5000; ++i)
    {
        shifter.advanceSample();
        ASSERT_TRUE (std::isfinite (shifter.processSample (0.5f, 0)));
    }

    const std::vector<std::vector<int>> blockPatterns { { 1 }, { 64 }, { 4096 }, { 1, 333, 4096, 7, 64 } };
    const double rates[] = { 44100.0, 192000.0, 8000.0, 96000.0, 22050.0, 48000.0, 11025.0 };
    for (const auto rate : rates)
    {
        for (const auto pitch : { -24.0f, 24.0f })
        {
            set ("_Pitch", pitch);
            for (const auto& pattern : blockPatterns)
            {
                SCOPED_TRACE (juce::String (rate) + " Hz, block " + juce::String (pattern.front()) + ", pitch " + juce::String (pitch));
                shifter.prepare (rate, 4096);
                const auto input = noise (6000, 1.0f, (juce::int64) rate);
                // The circle holds at most input + 1 per sample, 0.9 of which comes out.
                for (const auto& out : { renderPerSample (shifter, input, pattern), renderBlocks (shifter, input, pattern) })
                {
                    EXPECT_LT (peakFrom (out.left), 3.0f);
                    EXPECT_LT (peakFrom (out.right), 3.0f);
                }
            }
        }
    }
}

} // namespace
