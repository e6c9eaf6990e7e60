#include "modules/SVFSingleOutModule.h"

#include "modules/CompilerHints.h"
#include "modules/ParameterFactory.h"
#include "modules/TempoDivisions.h"
#include "modulation/ModulationMatrix.h"

#include <cmath>

#if defined(__SSE2__) || defined(_M_X64)
 #include <emmintrin.h>
 #define VELM_SVF_SSE2 1
#else
 #define VELM_SVF_SSE2 0
#endif

namespace velm
{

namespace
{
constexpr double rampMs = 60.0;
constexpr double pi = 3.14159265358979323846;

// Drive into the band-pass saturation; keeps the resonance peak bounded.
constexpr double saturationDrive = 1.018;

/** tanh within about one unit in the last place (as close to the exact
    value as the C library's, which is off by up to two), at about half its
    cost and latency: it sits in the filter's feedback loop, on every sample
    of both channels.

    Below 1 it is Lambert's continued fraction for tanh cut after nine terms,
    x * P(x^2) / Q(x^2) with whole coefficients (truncation error under
    3e-17), written as x - x z S(z) / Q(z) so the rounding of the fraction
    is scaled down by the correction's size (at most 0.24 x); the polynomials
    are evaluated in pairs of terms to shorten the chain of dependent steps.
    From 1 on, 1 - 2 / (e^2x + 1) has no cancellation to fear. Computed on
    |x| and given x's sign, so the function stays exactly odd. */
inline double saturate (double x) noexcept
{
    const auto ax = std::abs (x);
    double t;
    if (ax < 1.0)
    {
        const auto z = ax * ax;
        const auto z2 = z * z;
        const auto s = (810810.0 * z + 11486475.0) + z2 * (44.0 * z + 12870.0);
        const auto q = (16216200.0 * z + 34459425.0) + z2 * ((13860.0 * z + 945945.0) + 45.0 * z2);
        t = ax - ax * z * s / q;
    }
    else
    {
        t = 1.0 - 2.0 / (std::exp (ax + ax) + 1.0);
    }
    return std::copysign (t, x);
}

#if VELM_SVF_SSE2
/** saturate() on both lanes, every lane taking the scalar steps: the
    fraction for |x| < 1 side by side, the rare larger value (or a NaN) by
    the scalar formula. */
inline __m128d saturatePair (__m128d x) noexcept
{
    const auto signBit = _mm_set1_pd (-0.0);
    const auto one = _mm_set1_pd (1.0);
    const auto ax = _mm_andnot_pd (signBit, x);
    const auto z = _mm_mul_pd (ax, ax);
    const auto z2 = _mm_mul_pd (z, z);
    const auto s = _mm_add_pd (_mm_add_pd (_mm_mul_pd (_mm_set1_pd (810810.0), z), _mm_set1_pd (11486475.0)),
                               _mm_mul_pd (z2, _mm_add_pd (_mm_mul_pd (_mm_set1_pd (44.0), z), _mm_set1_pd (12870.0))));
    const auto q = _mm_add_pd (_mm_add_pd (_mm_mul_pd (_mm_set1_pd (16216200.0), z), _mm_set1_pd (34459425.0)),
                               _mm_mul_pd (z2, _mm_add_pd (_mm_add_pd (_mm_mul_pd (_mm_set1_pd (13860.0), z), _mm_set1_pd (945945.0)),
                                                           _mm_mul_pd (_mm_set1_pd (45.0), z2))));
    auto t = _mm_sub_pd (ax, _mm_div_pd (_mm_mul_pd (_mm_mul_pd (ax, z), s), q));

    if (const auto large = _mm_movemask_pd (_mm_cmpnlt_pd (ax, one)); large != 0)
    {
        alignas (16) double lanes[2], magnitudes[2];
        _mm_store_pd (lanes, t);
        _mm_store_pd (magnitudes, ax);
        for (int i = 0; i < 2; ++i)
            if ((large & (1 << i)) != 0)
                lanes[i] = 1.0 - 2.0 / (std::exp (magnitudes[i] + magnitudes[i]) + 1.0);
        t = _mm_load_pd (lanes);
    }

    return _mm_or_pd (_mm_andnot_pd (signBit, t), _mm_and_pd (signBit, x));
}
#endif
} // namespace

SVFSingleOutModule::SVFSingleOutModule (juce::String moduleName, int channels)
    : AudioEffectModule (std::move (moduleName), channels),
      states ((size_t) juce::jmax (0, channels))
{
}

void SVFSingleOutModule::createParameters (juce::AudioProcessorValueTreeState& tree)
{
    const juce::StringArray modeNames { "LPF", "HPF", "BPF", "NOTCH" };
    mode = addParameter (tree, choiceDescription (paramID ("_Mode"), name + " Mode", modeNames, 0.0f, indexNameText (modeNames)));
    cutoff = addParameter (tree, { paramID ("_Cut"), name + " Cut", "Hz", minimumCutoff, maximumCutoff, 1.0f, 0.5f, 11000.0f, roundedText ("Hz") });
    resonance = addParameter (tree, { paramID ("_Res"), name + " Res", "%", 0.0f, 100.0f, 0.01f, 1.0f, 0.0f, percentText });

    // Kept so the block path can look its modulation up without building strings.
    cutoffID = paramID ("_Cut");
    resonanceID = paramID ("_Res");
}

juce::StringArray SVFSingleOutModule::getModulatableParameterIDs() const
{
    return { paramID ("_Cut"), paramID ("_Res") };
}

juce::String SVFSingleOutModule::getParameterID (int index) const
{
    switch (index)
    {
        case 0: return paramID ("_Mode");
        case 1: return paramID ("_Cut");
        case 2: return paramID ("_Res");
        default: return {};
    }
}

forcedinline void SVFSingleOutModule::computeCoefficients (double cutoffHz, double resonancePercent) noexcept
{
    // Settled ramps ask for the same coefficients block after block: the
    // tangent and the divisions are only worked out again when an input moved.
    if (cutoffHz == coefficientCutoff && resonancePercent == coefficientResonance && sampleRate == coefficientRate)
        return;

    recomputeCoefficients (cutoffHz, resonancePercent);
}

forcedinline int SVFSingleOutModule::readMode() noexcept
{
    // Read every frame; rounded again only when it moved.
    const auto raw = mode->load (std::memory_order_relaxed);
    if (raw != modeRaw)
    {
        modeRaw = raw;
        modeRounded = roundToIndex (raw);
    }
    return modeRounded;
}

void SVFSingleOutModule::prepare (double newSampleRate, int)
{
    updateSampleRate (newSampleRate);
    reset();
    rampSteps = (int) (sampleRate * 0.001 * rampMs);

    // Coefficients from a previous rate would put the filter somewhere else
    // (or beyond Nyquist) until the next block; recompute them now.
    computeCoefficients (cutoffRamp.current, resonanceRamp.current);
}

void SVFSingleOutModule::reset()
{
    for (auto& state : states)
        state = {};
}

void SVFSingleOutModule::resetCompletely()
{
    reset();
    cutoffRamp.setTarget (cutoff->load (std::memory_order_relaxed), 0);
    resonanceRamp.setTarget (resonance->load (std::memory_order_relaxed), 0);
    computeCoefficients (cutoffRamp.current, resonanceRamp.current);
}

void SVFSingleOutModule::recomputeCoefficients (double cutoffHz, double resonancePercent) noexcept
{
    coefficientCutoff = cutoffHz;
    coefficientResonance = resonancePercent;
    coefficientRate = sampleRate;

    const auto r = resonancePercent * 0.01;
    const auto q = 0.5 + 9.5 * r * r;
    damping = 1.0 / (2.0 * q);

    // Kept below Nyquist: 18 kHz is out of reach at rates under 40 kHz.
    const auto fc = juce::jmin (cutoffHz, maximumCutoffFraction * sampleRate);
    g = std::tan (pi * fc / sampleRate);
    k = 2.0 * damping + g;
    h = 1.0 / (1.0 + 2.0 * damping * g + g * g);
    driveH = saturationDrive * h;
    driveGH = saturationDrive * g * h;
}

void SVFSingleOutModule::updateFromParameters()
{
    cutoffRamp.setTarget (cutoff->load (std::memory_order_relaxed), rampSteps);
    resonanceRamp.setTarget (resonance->load (std::memory_order_relaxed), rampSteps);
    computeCoefficients (cutoffRamp.current, resonanceRamp.current);
    currentMode = readMode();
    AudioEffectModule::updateFromParameters();
}

void SVFSingleOutModule::advanceSample()
{
    cutoffRamp.advance();
    resonanceRamp.advance();

    // Once per frame rather than per channel: both channels of a frame use the same mode.
    currentMode = readMode();

    if (isModulated)
        advanceModulated (modulationValue (0), modulationValue (1));
}

VELM_OUT_OF_LINE void SVFSingleOutModule::advanceModulated (float m1, float m2) noexcept
{
    applyModulation (m1, m2);
}

forcedinline void SVFSingleOutModule::applyModulation (float m1, float m2) noexcept
{
    const auto cut = cutoff->load (std::memory_order_relaxed);
    const auto res = resonance->load (std::memory_order_relaxed);
    computeCoefficients (cut + m1 * m1 * (maximumCutoff - cut), res + m2 * (100.0f - res));
}

forcedinline double SVFSingleOutModule::filter (ChannelState& state, double x) const noexcept
{
    const auto s1 = state.s1;
    const auto s2 = state.s2;
    const auto hp = (x - k * s1 - s2) * h;
    const auto u = g * hp;

    // drive (u + s1), with u expanded and 1 - g h k written as the h it
    // equals: the saturation then waits two steps on the last sample's
    // states instead of seven, which is what bounds this loop's speed.
    const auto bp = saturate (driveH * s1 + driveGH * (x - s2));
    state.s1 = u + bp;
    const auto w = g * bp;
    const auto lp = w + s2;
    state.s2 = lp + w;

    switch (currentMode)
    {
        case highPass: return hp;
        case bandPass: return bp;
        case notch: return 0.5 * lp + 0.5 * hp;
        case lowPass:
        default: return lp;
    }
}

float SVFSingleOutModule::processSample (float input, int channel)
{
    if (! juce::isPositiveAndBelow (channel, (int) states.size()))
        return input;

    return (float) filter (states[(size_t) channel], (double) input);
}

void SVFSingleOutModule::processFrames (float* const* channels, int channelCount, int numFrames)
{
    const auto activeChannels = juce::jmin (channelCount, (int) states.size());

    if (isModulated)
    {
#if VELM_SVF_SSE2
        if (activeChannels == 2)
        {
            processPair<true> (channels, numFrames);
            return;
        }
#endif
        const auto* cutoffModulation = modulationBlock (0);
        const auto* resonanceModulation = modulationBlock (1);
        for (int s = 0; s < numFrames; ++s)
        {
            cutoffRamp.advance();
            resonanceRamp.advance();
            currentMode = readMode();
            applyModulation (cutoffModulation[s], resonanceModulation[s]);
            for (int ch = 0; ch < activeChannels; ++ch)
                channels[ch][s] = (float) filter (states[(size_t) ch], (double) channels[ch][s]);
        }
        return;
    }

    skipFrames (numFrames);

#if VELM_SVF_SSE2
    if (activeChannels == 2)
    {
        processPair<false> (channels, numFrames);
        return;
    }
#endif

    // The channels share nothing but the coefficients.
    for (int ch = 0; ch < activeChannels; ++ch)
    {
        auto& state = states[(size_t) ch];
        auto* data = channels[ch];
        for (int s = 0; s < numFrames; ++s)
            data[s] = (float) filter (state, (double) data[s]);
    }
}

template <bool modulated>
void SVFSingleOutModule::processPair (float* const* channels, int numFrames) noexcept
{
#if VELM_SVF_SSE2
    // Both channels in one register, each lane taking filter()'s steps.
    auto s1 = _mm_set_pd (states[1].s1, states[0].s1);
    auto s2 = _mm_set_pd (states[1].s2, states[0].s2);
    auto* left = channels[0];
    auto* right = channels[1];
    const auto half = _mm_set1_pd (0.5);
    const float* cutoffModulation = modulated ? modulationBlock (0) : nullptr;
    const float* resonanceModulation = modulated ? modulationBlock (1) : nullptr;
    const auto blockMode = currentMode;

    for (int s = 0; s < numFrames; ++s)
    {
        if constexpr (modulated)
        {
            cutoffRamp.advance();
            resonanceRamp.advance();
            currentMode = readMode();
            applyModulation (cutoffModulation[s], resonanceModulation[s]);
        }

        const auto gs = _mm_set1_pd (g);
        const auto x = _mm_cvtps_pd (_mm_unpacklo_ps (_mm_load_ss (left + s), _mm_load_ss (right + s)));
        const auto hp = _mm_mul_pd (_mm_sub_pd (_mm_sub_pd (x, _mm_mul_pd (_mm_set1_pd (k), s1)), s2), _mm_set1_pd (h));
        const auto u = _mm_mul_pd (gs, hp);
        const auto bp = saturatePair (_mm_add_pd (_mm_mul_pd (_mm_set1_pd (driveH), s1), _mm_mul_pd (_mm_set1_pd (driveGH), _mm_sub_pd (x, s2))));
        s1 = _mm_add_pd (u, bp);
        const auto w = _mm_mul_pd (gs, bp);
        const auto lp = _mm_add_pd (w, s2);
        s2 = _mm_add_pd (lp, w);

        __m128d y;
        switch (modulated ? currentMode : blockMode)
        {
            case highPass: y = hp; break;
            case bandPass: y = bp; break;
            case notch: y = _mm_add_pd (_mm_mul_pd (half, lp), _mm_mul_pd (half, hp)); break;
            case lowPass:
            default: y = lp; break;
        }

        const auto out = _mm_cvtpd_ps (y);
        _mm_store_ss (left + s, out);
        _mm_store_ss (right + s, _mm_shuffle_ps (out, out, 1));
    }

    alignas (16) double lanes[2];
    _mm_store_pd (lanes, s1);
    states[0].s1 = lanes[0];
    states[1].s1 = lanes[1];
    _mm_store_pd (lanes, s2);
    states[0].s2 = lanes[0];
    states[1].s2 = lanes[1];
#else
    juce::ignoreUnused (channels, numFrames);
#endif
}

void SVFSingleOutModule::skipFrames (int numFrames)
{
    if (isModulated)
    {
        const auto* cutoffModulation = modulationBlock (0);
        const auto* resonanceModulation = modulationBlock (1);
        for (int s = 0; s < numFrames; ++s)
        {
            cutoffRamp.advance();
            resonanceRamp.advance();
            applyModulation (cutoffModulation[s], resonanceModulation[s]);
        }
    }
    else
    {
        cutoffRamp.advance (numFrames);
        resonanceRamp.advance (numFrames);
    }

    // Read once for the block: a mode is the same on every frame of it.
    currentMode = readMode();
}

void SVFSingleOutModule::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&, int numSamples)
{
    refreshModulatedFlag();

    auto cut = cutoff->load (std::memory_order_relaxed);
    auto res = resonance->load (std::memory_order_relaxed);
    if (isModulated)
    {
        const auto m1 = matrix->valueOf (cutoffID);
        cut += m1 * m1 * (maximumCutoff - cut);
        res += matrix->valueOf (resonanceID) * (100.0f - res);
    }

    cutoffRamp.setTarget (cut, rampSteps);
    resonanceRamp.setTarget (res, rampSteps);
    computeCoefficients (cutoffRamp.current, resonanceRamp.current);
    currentMode = readMode();

    const auto channels = juce::jmin (buffer.getNumChannels(), (int) states.size());
    numSamples = juce::jmin (numSamples, buffer.getNumSamples());

    for (int ch = 0; ch < channels; ++ch)
    {
        auto& state = states[(size_t) ch];
        auto* data = buffer.getWritePointer (ch);
        for (int i = 0; i < numSamples; ++i)
            data[i] = (float) filter (state, (double) data[i]);
    }

    cutoffRamp.advance (numSamples);
    resonanceRamp.advance (numSamples);
}

} // namespace velm
