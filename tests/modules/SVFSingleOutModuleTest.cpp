#include "modules/SVFSingleOutModule.h"

#include "modules/ModuleTestSupport.h"

#include <complex>
#include <gtest/gtest.h>

using namespace corvane::test;

namespace
{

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

class SVFTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        filter.createParameters (processor.tree);
        filter.prepare (44100.0, 512);
    }

    void set (const char* suffix, float value) { setParameter (processor.tree, juce::String ("Filter") + suffix, value); }

    /** Lets both 60 ms ramps arrive without re-aiming them, then takes the
        coefficients from where they stopped. */
    void settle()
    {
        filter.updateFromParameters();
        const auto frames = (int) (filter.getSampleRate() * 0.06) + 10;
        for (int i = 0; i < frames; ++i)
            filter.advanceSample();
        filter.updateFromParameters();
    }

    TestProcessor processor;
    velm::SVFSingleOutModule filter;
};

TEST_F (SVFTest, CoefficientsFromCutoffAndResonance)
{
    struct Case { float cut; float res; double g; double gTolerance; double q; };
    const Case cases[] = {
        { 11000.0f, 0.0f, 0.99644, 1e-5, 0.5 },     // the defaults
        { 11000.0f, 100.0f, 0.99644, 1e-5, 10.0 },
        { 11000.0f, 50.0f, 0.99644, 1e-5, 2.875 },  // 0.5 + 9.5 x 0.25
        { 1000.0f, 0.0f, 0.0713587, 5e-6, 0.5 },
        // The float cutoff ramp stops about 0.6 Hz short of 18 kHz: g 3.3688.
        { 18000.0f, 0.0f, 3.3693, 1e-3, 0.5 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.cut) + " Hz, " + juce::String (c.res) + " %");
        velm::SVFSingleOutModule fresh;
        fresh.createParameters (processor.tree); // shares the "Filter" parameters
        fresh.prepare (44100.0, 512);
        set ("_Cut", c.cut);
        set ("_Res", c.res);
        fresh.updateFromParameters();
        for (int i = 0; i < 2700; ++i)
            fresh.advanceSample();
        fresh.updateFromParameters();

        EXPECT_NEAR (fresh.getG(), c.g, c.gTolerance);
        EXPECT_NEAR (fresh.getQ(), c.q, 1e-3); // the resonance ramp lands within 0.003 %
        const auto r = 1.0 / (2.0 * c.q);
        EXPECT_NEAR (fresh.getDamping(), r, 1e-4);
        EXPECT_NEAR (fresh.getK(), 2.0 * r + fresh.getG(), 2e-4);
        EXPECT_NEAR (fresh.getH(), 1.0 / (1.0 + 2.0 * fresh.getDamping() * fresh.getG() + fresh.getG() * fresh.getG()), 1e-12);
    }
}

TEST_F (SVFTest, ModesMatchTheLinearResponseAndTheNotchPassesHalfAwayFromCutoff)
{
    // Small signals keep the band-pass saturation in its near-linear range.
    // Reference: the bilinear-warped two-pole response with Q 0.5,
    // W = tan(pi f / fs) / tan(pi fc / fs), D = 1 - W^2 + jW / Q.
    const double fc = 1000.0, q = 0.5, fs = 44100.0;
    auto reference = [&] (int mode, double f)
    {
        const auto w = std::tan (juce::MathConstants<double>::pi * f / fs) / std::tan (juce::MathConstants<double>::pi * fc / fs);
        const std::complex<double> d (1.0 - w * w, w / q);
        switch (mode)
        {
            case 0: return std::abs (1.0 / d);
            case 1: return std::abs (-w * w / d);
            case 2: return std::abs (std::complex<double> (0.0, w) / d);
            default: return std::abs (0.5 * (1.0 - w * w) / d);
        }
    };

    set ("_Cut", (float) fc);
    for (int mode = 0; mode < 4; ++mode)
    {
        for (const auto f : { 50.0, 1000.0, 15000.0 })
        {
            SCOPED_TRACE ("mode " + juce::String (mode) + " at " + juce::String (f) + " Hz");
            set ("_Mode", (float) mode);
            filter.reset();
            settle();
            const auto out = renderPerSample (filter, sine (22050, f, fs, 0.01f), { 512 });
            // The 1.018 drive into the band-pass integrator is not in the
            // reference: it lifts the response at the cutoff by about 9 % and
            // leaves the notch at about 0.034 there rather than a perfect null.
            const auto tolerance = f == fc ? 0.05 : 0.02;
            EXPECT_NEAR (amplitudeAt (out.left, 11025, f, fs) / 0.01, reference (mode, f), tolerance);
        }
    }

    // The notch figures themselves: half level on both sides, a null at the cutoff.
    EXPECT_NEAR (reference (3, 50.0), 0.5, 0.005);
    EXPECT_NEAR (reference (3, 15000.0), 0.5, 0.005);
    EXPECT_NEAR (reference (3, 1000.0), 0.0, 1e-12);
}

TEST_F (SVFTest, ModulationTakesCutoffTo18kAndResonanceToQ10)
{
    ModulationRig rig (processor.tree, filter);
    rig.route ("Filter_Cut", 100.0f);
    rig.route ("Filter_Res", 100.0f);

    struct Case { float cut; float res; float m; double g; double q; };
    const Case cases[] = {
        { 80.0f, 0.0f, 1.0f, 3.3693, 10.0 },      // whatever the knobs say
        { 11000.0f, 30.0f, 1.0f, 3.3693, 10.0 },
        { 1000.0f, 0.0f, 0.5f, 0.392471, 2.875 }, // 1000 + 0.25 x 17000 = 5250 Hz; 50 %
        { 18000.0f, 0.0f, 0.0f, 3.3693, 0.5 },    // m 0: the knob itself, without the ramp
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.cut) + " Hz + " + juce::String (c.m));
        set ("_Cut", c.cut);
        set ("_Res", c.res);
        rig.source->set (c.m);
        rig.matrix.update();
        filter.updateFromParameters();
        ASSERT_TRUE (filter.getIsModulated());
        filter.advanceSample();
        EXPECT_NEAR (filter.getG(), c.g, 1e-4);
        EXPECT_NEAR (filter.getQ(), c.q, 1e-5);
    }
}

TEST_F (SVFTest, LowRatesKeepTheCutoffBelowNyquistAndStayStable)
{
    set ("_Cut", 18000.0f);
    set ("_Res", 100.0f);

    for (const auto rate : { 22050.0, 8000.0, 32000.0 })
    {
        SCOPED_TRACE (rate);
        filter.prepare (rate, 512);
        settle();
        // 18 kHz is out of reach: the cutoff stops at 0.45 of the rate.
        EXPECT_NEAR (filter.getG(), 6.31375, 1e-4);

        for (int mode = 0; mode < 4; ++mode)
        {
            set ("_Mode", (float) mode);
            const auto out = renderPerSample (filter, noise ((size_t) rate, 1.0f), { 256 });
            EXPECT_LT (peakFrom (out.left), 10.0f) << mode;
            EXPECT_LT (peakFrom (out.right), 10.0f) << mode;
            const auto tone = renderBlocks (filter, sine ((size_t) rate, rate * 0.4, rate, 1.0f), { 256 });
            EXPECT_LT (peakFrom (tone.left), 10.0f) << mode;
        }
    }
}

TEST_F (SVFTest, SilenceAfterResetAndPrepare)
{
    set ("_Res", 100.0f);
    set ("_Mode", 2.0f);

    for (const auto viaPrepare : { false, true })
    {
        SCOPED_TRACE (viaPrepare ? "prepare" : "reset");
        renderPerSample (filter, noise (4000, 1.0f), { 512 });
        ASSERT_NE (filter.getState1 (0), 0.0);
        if (viaPrepare)
            filter.prepare (96000.0, 128);
        else
            filter.reset();

        for (int ch = 0; ch < 2; ++ch)
        {
            EXPECT_EQ (filter.getState1 (ch), 0.0);
            EXPECT_EQ (filter.getState2 (ch), 0.0);
        }
        const auto out = renderPerSample (filter, StereoSignal (2000), { 128 });
        EXPECT_EQ (peakFrom (out.left), 0.0f);
        EXPECT_EQ (peakFrom (out.right), 0.0f);
    }
}

TEST_F (SVFTest, ParameterIDsAndValueTexts)
{
    EXPECT_EQ (filter.getName(), "Filter");
    EXPECT_EQ (filter.getParameterID (0), "Filter_Mode");
    EXPECT_EQ (filter.getParameterID (1), "Filter_Cut");
    EXPECT_EQ (filter.getParameterID (2), "Filter_Res");
    EXPECT_EQ (filter.getParameterID (3), juce::String());
    EXPECT_EQ (filter.getModulatableParameterIDs(), juce::StringArray ({ "Filter_Cut", "Filter_Res" }));
    EXPECT_EQ (processor.tree.getParameter ("Filter_Cut")->getName (100), "Filter Cut");

    struct Case { const char* id; float value; const char* text; };
    const Case cases[] = {
        { "Filter_Mode", 0.0f, "LPF" },
        { "Filter_Mode", 1.0f, "HPF" },
        { "Filter_Mode", 2.0f, "BPF" },
        { "Filter_Mode", 3.0f, "NOTCH" },
        { "Filter_Cut", 11000.0f, "11000 Hz" },
        { "Filter_Cut", 80.0f, "80 Hz" },
        { "Filter_Res", 0.0f, "0.00 %" },
        { "Filter_Res", 100.0f, "100.00 %" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (valueText (processor.tree, c.id, c.value), c.text) << c.id;

    EXPECT_EQ (processor.tree.getParameter ("Filter_Mode")->getCurrentValueAsText(), "LPF");
    EXPECT_EQ (processor.tree.getParameter ("Filter_Cut")->getCurrentValueAsText(), "11000 Hz");
}

TEST_F (SVFTest, BlockPathEqualsPerSamplePath)
{
    for (const auto mode : { 0.0f, 1.0f, 2.0f, 3.0f })
    {
        SCOPED_TRACE (mode);
        set ("_Mode", mode);
        set ("_Cut", 2000.0f);
        set ("_Res", 70.0f);

        velm::SVFSingleOutModule perSample, block;
        for (auto* m : { &perSample, &block })
        {
            m->createParameters (processor.tree); // same IDs: both read the same parameters
            m->prepare (44100.0, 512);
        }

        // The ramps move from their start (11 kHz, 0 %) during these blocks.
        const auto input = noise (6000, 0.8f);
        const std::vector<int> sizes { 512, 17, 1, 300 };
        const auto a = renderPerSample (perSample, input, sizes);
        const auto b = renderBlocks (block, input, sizes);
        for (size_t i = 0; i < input.size(); ++i)
        {
            ASSERT_FLOAT_EQ (a.left[i], b.left[i]) << i;
            ASSERT_FLOAT_EQ (a.right[i], b.right[i]) << i;
        }
    }
}

TEST_F (SVFTest, AnyRateAndBlockSizeGivesFiniteOutput)
{
    set ("_Res", 100.0f);

    const std::vector<std::vector<int>> blockPatterns { { 1 }, { 64 }, { 4096 }, { 1, 333, 4096, 7, 64 } };
    const double rates[] = { 44100.0, 192000.0, 8000.0, 96000.0, 22050.0, 48000.0, 11025.0 };
    for (const auto rate : rates)
    {
        for (const auto cut : { 80.0f, 18000.0f })
        {
            set ("_Cut", cut);
            for (const auto& pattern : blockPatterns)
            {
                SCOPED_TRACE (juce::String (rate) + " Hz, block " + juce::String (pattern.front()) + ", cut " + juce::String (cut));
                filter.prepare (rate, 4096);
                const auto input = noise (6000, 1.0f, (juce::int64) rate);
                for (const auto& out : { renderPerSample (filter, input, pattern), renderBlocks (filter, input, pattern) })
                {
                    EXPECT_LT (peakFrom (out.left), 10.0f);
                    EXPECT_LT (peakFrom (out.right), 10.0f);
                }
            }
        }
    }
}

} // namespace
