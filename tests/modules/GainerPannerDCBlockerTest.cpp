/*
 * Checks the gain, balance and DC blocking modules on their own, and the first two strung together
 * in a chain. The gain and balance tests create parameters, prepare, set values, run update and
 * advance steps until the smoothing has settled, and compare the gains with known figures.
 * Modulated cases also route a source to the parameter and update the matrix before settling,
 * since settling runs only the module itself.
 */
#include "modules/AudioEffectModulesChain.h"
#include "modules/DCBlockerModule.h"
#include "modules/GainerModule.h"
#include "modules/PannerModule.h"
#include "modules/ModuleTestSupport.h"

#include <gtest/gtest.h>

using namespace corvane::test;

namespace
{
/** Settles a module's 30 ms ramp by running plenty of blocks. */
void settle (velm::AudioEffectModule& module)
{
    // 200 blocks of 512 are 102400 samples, over two seconds at 44.1 or 48 kHz. Each block updates
    // before it advances, because the gainer takes up the ramp's position only in its update.
    for (int block = 0; block < 200; ++block)
    {
        module.updateFromParameters();
        for (int i = 0; i < 512; ++i)
            module.advanceSample();
    }
}
} // namespace

TEST (GainerModuleTest, LinearGainFromDecibels)
{
    // A modulation of -1 stands for no routing. Otherwise the source closes that share of the
    // distance from the set gain to 1, in linear gain and not in dB.
    struct Case { float db; float modulation; float expected; };
    const Case cases[] = {
        { -6.0f, -1.0f, 0.501187f },  // 10^-0.3
        { -70.0f, -1.0f, 0.000316228f }, // 10^-3.5, not silence
        { 0.0f, -1.0f, 1.0f },
        { -20.0f, 0.5f, 0.55f },       // 0.5 * (1 - 0.1) + 0.1
        { -70.0f, 1.0f, 1.0f },        // full modulation reaches 0 dB
    };

    for (const auto& c : cases)
    {
        TestProcessor p;
        velm::GainerModule gainer ("Gainer_1", 2);
        gainer.createParameters (p.tree);
        ModulationRig rig (p.tree, gainer);
        gainer.prepare (44100.0, 512);
        setParameter (p.tree, "Gainer_1_Gain", c.db);
        if (c.modulation >= 0.0f)
        {
            rig.route ("Gainer_1_Gain", 100.0f);
            rig.source->set (c.modulation);
        }
        rig.matrix.update();
        settle (gainer);
        // The tolerance is relative, so at -70 dB it is about 3e-7 and still tells the gain from
        // silence.
        EXPECT_NEAR (gainer.getGainLinear(), c.expected, c.expected * 1e-3f) << c.db;
        EXPECT_FLOAT_EQ (gainer.processSample (0.5f, 1), 0.5f * gainer.getGainLinear());
    }
}

TEST (GainerModuleTest, GainChangesOnlyAtBlockStartsAlongTheRamp)
{
    TestProcessor p;
    velm::GainerModule gainer ("Gainer_2", 2);
    gainer.createParameters (p.tree);
    gainer.prepare (44100.0, 512);
    EXPECT_EQ (valueText (p.tree, "Gainer_2_Gain", -70.0f), "-INF dB");
    EXPECT_EQ (valueText (p.tree, "Gainer_2_Gain", -6.0f), "-6.00 dB");

    setParameter (p.tree, "Gainer_2_Gain", 0.0f);
    gainer.updateFromParameters();
    const auto first = gainer.getGainLinear();
    EXPECT_NEAR (first, 0.501187f, 1e-5f); // the ramp starts at -6 dB
    for (int i = 0; i < 512; ++i)
        gainer.advanceSample();
    EXPECT_EQ (gainer.getGainLinear(), first); // held for the whole block

    // The 512 advances show up only at this update. The ramp is linear in dB and now stands at -6
    // + 2.32 = -3.68 dB, a gain of about 0.655.
    gainer.updateFromParameters();
    const auto expectedDb = -6.0 + 6.0 * 512.0 / 1323.0; // 30 ms at 44.1 kHz
    EXPECT_NEAR (gainer.getGainLinear(), std::pow (10.0, expectedDb / 20.0), 1e-5);
}

TEST (PannerModuleTest, BalanceLaw)
{
    // The side panned towards stays at 1 and the other falls in a straight line: at 25 the right
    // gain is 25 / 50 = 0.5, and at 50 both are 1. Modulation moves the position from where it is
    // set towards 100.
    struct Case { float pan; float modulation; float left; float right; };
    const Case cases[] = {
        { 0.0f, -1.0f, 1.0f, 0.0f },
        { 25.0f, -1.0f, 1.0f, 0.5f },
        { 50.0f, -1.0f, 1.0f, 1.0f },
        { 75.0f, -1.0f, 0.5f, 1.0f },
        { 100.0f, -1.0f, 0.0f, 1.0f },
        { 50.0f, 1.0f, 0.0f, 1.0f },   // modulation pushes to full right
        { 0.0f, 0.5f, 1.0f, 1.0f },    // halfway from full left: centre
    };

    for (const auto& c : cases)
    {
        TestProcessor p;
        velm::PannerModule panner ("Panner_1", 2);
        panner.createParameters (p.tree);
        ModulationRig rig (p.tree, panner);
        panner.prepare (48000.0, 256);
        setParameter (p.tree, "Panner_1_Pan", c.pan);
        if (c.modulation >= 0.0f)
        {
            rig.route ("Panner_1_Pan", 100.0f);
            rig.source->set (c.modulation);
        }
        rig.matrix.update();
        settle (panner);
        EXPECT_NEAR (panner.getLeftGain(), c.left, 1e-4f) << c.pan;
        EXPECT_NEAR (panner.getRightGain(), c.right, 1e-4f) << c.pan;
        EXPECT_FLOAT_EQ (panner.processSample (2.0f, 0), 2.0f * panner.getLeftGain());
        EXPECT_FLOAT_EQ (panner.processSample (2.0f, 1), 2.0f * panner.getRightGain());
    }
}

TEST (DCBlockerModuleTest, CoefficientKeepsTheCornerNearTwentyHertz)
{
    // The coefficient is 1 - 126 / rate, with 126 close to 2 pi * 20: at 48000 Hz that is 1 -
    // 0.002625 = 0.997375. One blocker serves all three rates, so prepare() must work it out anew
    // on each call.
    velm::DCBlockerModule blocker ("DC", 2);
    struct Case { double rate; double coefficient; };
    for (const auto& c : { Case { 44100.0, 0.997143 }, Case { 48000.0, 0.997375 }, Case { 96000.0, 0.998688 } })
    {
        blocker.prepare (c.rate, 512);
        EXPECT_NEAR (blocker.getCoefficient (0), c.coefficient, 1e-6) << c.rate;
        EXPECT_NEAR (blocker.getCoefficient (1), c.coefficient, 1e-6) << c.rate;
    }
}

TEST (DCBlockerModuleTest, ConstantInputDecaysByTheCoefficient)
{
    velm::DCBlockerModule blocker ("DC", 2);
    blocker.prepare (44100.0, 64);
    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    for (int ch = 0; ch < 2; ++ch)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 1.0f, 64);

    blocker.processBlock (buffer, midi, 64);
    // A constant input does not change after its first sample, so from then on the output only
    // shrinks by c per sample: 1, c, c squared.
    const auto c = 1.0 - 126.0 / 44100.0;
    for (int i = 0; i < 64; ++i)
        EXPECT_NEAR (buffer.getSample (1, i), std::pow (c, i), 1e-6) << i;

    // Neither reset nor a preset load clears it: only prepare does.
    blocker.reset();
    // Carries on from the state the block left, so even after reset() it gives c^64, about 0.833,
    // where a cleared blocker would give 1.
    EXPECT_NEAR (blocker.processSample (1.0f, 0), std::pow (c, 64), 1e-6);
    blocker.prepare (44100.0, 64);
    EXPECT_EQ (blocker.processSample (1.0f, 0), 1.0f);
}

TEST (AudioEffectModulesChainTest, EmptyChainPassesItsInput)
{
    velm::AudioEffectModulesChain chain ("Chain_1", 2);
    EXPECT_EQ (chain.processSample (0.25f, 1), 0.25f);

    juce::AudioBuffer<float> buffer (2, 8);
    juce::MidiBuffer midi;
    for (int i = 0; i < 8; ++i)
        buffer.setSample (0, i, (float) i);
    chain.processBlock (buffer, midi, 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (buffer.getSample (0, i), (float) i);
}

TEST (AudioEffectModulesChainTest, SamplePassesThroughModulesInOrder)
{
    TestProcessor p;
    velm::AudioEffectModulesChain chain ("Chain_1", 2);
    // The chain takes ownership and hands back a reference, which the test uses to create each
    // module's parameters.
    auto& gainer = chain.addModule (std::make_unique<velm::GainerModule> ("Gainer_1", 2));
    auto& panner = chain.addModule (std::make_unique<velm::PannerModule> ("Panner_1", 2));
    gainer.createParameters (p.tree);
    panner.createParameters (p.tree);
    setParameter (p.tree, "Gainer_1_Gain", -6.0f);
    setParameter (p.tree, "Panner_1_Pan", 75.0f);

    chain.prepare (44100.0, 512);
    settle (chain);

    // Float ramps re-aimed every block stop a hair short of their targets.
    EXPECT_NEAR (chain.processSample (1.0f, 0), 0.501187f * 0.5f, 1e-4f);
    EXPECT_NEAR (chain.processSample (1.0f, 1), 0.501187f, 1e-4f);
    // The index counts from 0, the name from 1.
    EXPECT_EQ (velm::makeModuleName ("Pitch_Shifter", 0), "Pitch_Shifter_1");
}

TEST (AudioEffectModuleTest, ModuleWithoutTargetsIsNeverModulated)
{
    // The blocker runs its update here without parameters, a matrix or prepare(), and an index
    // with no parameter behind it gives an empty ID.
    velm::DCBlockerModule blocker ("DC", 2);
    blocker.updateFromParameters();
    EXPECT_FALSE (blocker.getIsModulated());
    EXPECT_TRUE (blocker.getModulatableParameterIDs().isEmpty());
    EXPECT_TRUE (blocker.getParameterID (0).isEmpty());
}
