#include "modules/PitchShifterModule.h"

#include "modules/CompilerHints.h"
#include "modules/EqualPowerCrossfade.h"
#include "modules/ParameterFactory.h"
#include "modules/TempoDivisions.h"
#include "modulation/ModulationMatrix.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
 #include <emmintrin.h>
 #define VELM_PITCH_SHIFTER_SSE2 1
#endif

namespace velm
{

namespace
{
constexpr double bufferSeconds = 0.4;
constexpr double mixRampMs = 30.0;
constexpr float defaultSizeMs = 30.0f;
constexpr float maximumFeedback = 0.96f;

// Four heads a quarter circle apart have window gains summing to about 2;
// this brings a steady signal out at about 0.9.
constexpr double headSumScale = 0.45;

struct WindowValues
{
    std::array<double, PitchShifterModule::windowSize> values;

    WindowValues()
    {
        constexpr double twoCycles = 4.0 * 3.14159265358979323846;
        for (size_t i = 0; i < values.size(); ++i)
            values[i] = (1.0 - std::cos ((double) i * twoCycles / (double) (values.size() - 1))) * 0.5;
    }
};

struct RatioValues
{
    std::array<double, PitchShifterModule::ratioTableSize> values;

    RatioValues()
    {
        for (size_t i = 0; i < values.size(); ++i)
            values[i] = std::pow (2.0, ((double) i - 48.0) / 12.0);
    }
};
} // namespace

const std::array<double, PitchShifterModule::windowSize>& PitchShifterModule::windowTable()
{
    static const WindowValues table;
    return table.values;
}

const std::array<double, PitchShifterModule::ratioTableSize>& PitchShifterModule::ratioTable()
{
    static const RatioValues table;
    return table.values;
}

PitchShifterModule::PitchShifterModule (juce::String moduleName, int channels)
    : AudioEffectModule (std::move (moduleName), channels),
      window (windowTable().data()),
      ratios (ratioTable().data()),
      voices ((size_t) juce::jmax (0, channels)),
      numVoices ((int) voices.size())
{
    setMix (1.0f);
}

void PitchShifterModule::createParameters (juce::AudioProcessorValueTreeState& tree)
{
    ParameterDescription pitchDescription { paramID ("_Pitch"), name + " Pitch", "Semi", (float) -maximumSemitones, (float) maximumSemitones, 1.0f, 1.0f, 0.0f, roundedText ("Semi") };
    pitchDescription.kind = ParameterKind::whole;
    pitch = addParameter (tree, pitchDescription);
    size = addParameter (tree, { paramID ("_Size"), name + " Size", "Ms", 10.0f, 200.0f, 1.0f, 0.5f, defaultSizeMs, roundedText ("Ms") });
    feedback = addParameter (tree, { paramID ("_Feedback"), name + " Feed", "%", 0.0f, 100.0f, 0.01f, 1.0f, 0.0f, percentText });
    mix = addParameter (tree, { paramID ("_Mix"), name + " Mix", "%", 0.0f, 100.0f, 0.01f, 1.0f, 100.0f, percentText });

    // Kept so the block path can look its modulation up without building strings.
    pitchID = paramID ("_Pitch");
    mixID = paramID ("_Mix");
}

juce::StringArray PitchShifterModule::getModulatableParameterIDs() const
{
    return { paramID ("_Pitch"), paramID ("_Mix") };
}

juce::String PitchShifterModule::getParameterID (int index) const
{
    switch (index)
    {
        case 0: return paramID ("_Pitch");
        case 1: return paramID ("_Size");
        case 2: return paramID ("_Feedback");
        case 3: return paramID ("_Mix");
        default: return {};
    }
}

void PitchShifterModule::prepare (double newSampleRate, int)
{
    updateSampleRate (newSampleRate);
    bufferLength = (int) (sampleRate * bufferSeconds);

    frames.assign ((size_t) bufferLength * (size_t) numVoices, 0.0);
    for (auto& voice : voices)
    {
        voice.writeIndex = 0;
        voice.phase = 0.0;
    }
    partnerSumReady = false;

    gainByDistance.assign ((size_t) bufferLength, 0.0);
    gainByDistanceCircle = 0;

    // A circle sized for a higher rate may not fit the new buffer; bring it
    // inside now rather than at the next block, so processing right after
    // prepare stays in bounds.
    setCircleSizes (circleSizeFor (size != nullptr ? size->load (std::memory_order_relaxed) : defaultSizeMs));

    mixRampSteps = (int) (sampleRate * 0.001 * mixRampMs);
}

void PitchShifterModule::reset()
{
    // All-zero bytes are 0.0. One call rather than a loop, which an
    // instrumented build would step through sample by sample.
    if (! frames.empty())
        std::memset (frames.data(), 0, frames.size() * sizeof (double));
    for (auto& voice : voices)
    {
        voice.writeIndex = 0;
        voice.phase = 0.0;
    }
    partnerSumReady = false;
}

void PitchShifterModule::resetCompletely()
{
    reset();
    mixRamp.setTarget (mix->load (std::memory_order_relaxed), 0);
}

double PitchShifterModule::circleSizeFor (float sizeMs) noexcept
{
    // Asked every block; the rounding is only redone when something moved.
    if (sizeMs == sizeForCircle && sampleRate == rateForCircle && bufferLength == lengthForCircle)
        return circleForSize;

    sizeForCircle = sizeMs;
    rateForCircle = sampleRate;
    lengthForCircle = bufferLength;

    // Whole samples: the write index wraps after a whole number of slots, so a
    // fractional circle (raw parameter values are rarely exact, 30 ms comes
    // back as 30.000002) would let the heads creep against the write position
    // by up to a sample per turn, detuning pitch 0 and moving the windows.
    auto s = std::round (sampleRate * 0.001 * (double) sizeMs);
    if (s > bufferLength - 1)
        s = bufferLength - 1;
    if (s < 1.0)
        s = 1.0;
    circleForSize = s;
    return s;
}

void PitchShifterModule::setCircleSize (Voice& voice, double s) noexcept
{
    if (s != voice.circleSize)
    {
        // The exact remainder of repeated subtraction, in constant time.
        if (voice.phase >= s)
            voice.phase = std::fmod (voice.phase, s);

        for (size_t k = 1; k < (size_t) headCount; ++k)
            voice.headOffsets[k] = (double) k * s * 0.25;

        voice.circleSize = s;
        voice.circleSamples = (int) s;
    }
}

void PitchShifterModule::setCircleSizes (double s) noexcept
{
    if (gainByDistanceCircle == (int) s
        && std::all_of (voices.begin(), voices.end(), [s] (const Voice& voice) { return voice.circleSize == s; }))
        return; // nothing moved

    for (auto& voice : voices)
    {
        // A read made for the second voice belongs to its old circle.
        if (voice.circleSize != s)
            partnerSumReady = false;
        setCircleSize (voice, s);
    }

    const auto circle = (int) s;
    if (circle == gainByDistanceCircle || voices.empty() || circle > (int) gainByDistance.size())
        return;

    // The same expression the heads would evaluate, once per distance
    // (scaling 1 / s by the window size, a power of two, is exact).
    const auto windowScale = (1.0 / s) * windowSize;
    for (int d = 0; d < circle; ++d)
        gainByDistance[(size_t) d] = window[juce::jmin (windowSize - 1, (int) (d * windowScale))];
    gainByDistanceCircle = circle;
}

int PitchShifterModule::pitchToSemitones (float value) noexcept
{
    return juce::jlimit (-maximumSemitones, maximumSemitones, roundToIndex (value));
}

void PitchShifterModule::setSemitones (int newSemitones) noexcept
{
    semitones = newSemitones;
    const auto ratio = ratios[semitones + 48];
    for (auto& voice : voices)
        voice.ratio = ratio;
}

void PitchShifterModule::setMix (float mixFraction) noexcept
{
    currentMix = juce::jlimit (0.0f, 1.0f, mixFraction);
    const auto gains = equalPowerCrossfade (currentMix);
    dryGain = gains.dry;
    wetGain = gains.wet;
}

void PitchShifterModule::readFeedback() noexcept
{
    feedbackGain = feedback->load (std::memory_order_relaxed) * 0.01f * maximumFeedback;
    feedbackFactor = (double) juce::jlimit (0.0f, 1.0f, feedbackGain);
}

void PitchShifterModule::updateFromParameters()
{
    readFeedback();
    mixRamp.setTarget (mix->load (std::memory_order_relaxed), mixRampSteps);

    // The gains, circles and speeds are only worked out again when they move.
    if (const auto mixFraction = juce::jlimit (0.0f, 1.0f, mixRamp.current * 0.01f); mixFraction != currentMix)
        setMix (mixFraction);

    followSize();

    if (const auto newSemitones = pitchToSemitones (pitch->load (std::memory_order_relaxed)); newSemitones != semitones)
        setSemitones (newSemitones);

    AudioEffectModule::updateFromParameters();
}

void PitchShifterModule::updateWhileBypassed()
{
    followSize();
}

void PitchShifterModule::advanceSample()
{
    mixRamp.advance();

    if (isModulated)
        advanceModulated (modulationValue (0), modulationValue (1));
}

VELM_OUT_OF_LINE void PitchShifterModule::advanceModulated (float pitchModulation, float mixModulation) noexcept
{
    applyModulation (pitchModulation, mixModulation);
}

forcedinline void PitchShifterModule::applyModulation (float pitchModulation, float mixModulation) noexcept
{
    applyModulation (pitchModulation, mixModulation, pitch->load (std::memory_order_relaxed), mix->load (std::memory_order_relaxed));
}

forcedinline bool PitchShifterModule::applyModulation (float pitchModulation, float mixModulation, float pitchValue, float mixValue) noexcept
{
    bool moved = false;
    const auto newSemitones = pitchToSemitones (pitchValue + pitchModulation * ((float) maximumSemitones - pitchValue));
    if (newSemitones != semitones)
    {
        setSemitones (newSemitones);
        moved = true;
    }

    const auto newMix = juce::jlimit (0.0f, 1.0f, (mixValue + mixModulation * (100.0f - mixValue)) * 0.01f);
    if (newMix != currentMix) // otherwise the gains already belong to it
    {
        setMix (newMix);
        moved = true;
    }
    return moved;
}

template <bool withPartner>
forcedinline void PitchShifterModule::readHeads (const Voice& voice, const double* lane, double& sum, double& partnerSumOut) const noexcept
{
    const auto circle = voice.circleSize;
    const auto circleSamples = voice.circleSamples;
    const auto writeIndex = voice.writeIndex;
    const auto phase = voice.phase;
    const auto stride = (size_t) numVoices;
    const auto* gains = gainByDistance.data();

   #if defined(__GNUC__) && ! defined(__clang__)
    #pragma GCC unroll 4
   #endif
    for (size_t k = 0; k < (size_t) headCount; ++k)
    {
        auto p = phase + voice.headOffsets[k];
        if (p >= circle)
            p -= circle;

        const auto i = (int) p;
        const auto j = i + 1 < circleSamples ? i + 1 : 0;
        const auto fraction = p - i;

        // Distance ahead of the write position, counted forward round the
        // circle. The circle is whole, so adding it as an integer is exact;
        // more than one turn is only needed just after the circle shrank.
        auto d = i - writeIndex;
        while (d < 0)
            d += circleSamples;
        const auto gain = gains[d];

        const auto* a = lane + (size_t) i * stride;
        const auto* b = lane + (size_t) j * stride;
        sum += (a[0] + (b[0] - a[0]) * fraction) * gain;
        if constexpr (withPartner)
            partnerSumOut += (a[1] + (b[1] - a[1]) * fraction) * gain;
    }
}

#if VELM_PITCH_SHIFTER_SSE2
forcedinline __m128d PitchShifterModule::readHeadPairSums (const Voice& voice) const noexcept
{
    // The scalar steps of readHeads, two heads to a register for the places
    // and both voices to a register for the reads: every lane does the same
    // operations in the same order, so the sums are bit for bit the same.
    const auto circle = _mm_set1_pd (voice.circleSize);
    const auto phase = _mm_set1_pd (voice.phase);
    auto p01 = _mm_add_pd (phase, _mm_load_pd (voice.headOffsets.data()));
    auto p23 = _mm_add_pd (phase, _mm_load_pd (voice.headOffsets.data() + 2));
    p01 = _mm_sub_pd (p01, _mm_and_pd (_mm_cmpge_pd (p01, circle), circle));
    p23 = _mm_sub_pd (p23, _mm_and_pd (_mm_cmpge_pd (p23, circle), circle));

    const auto i01 = _mm_cvttpd_epi32 (p01);
    const auto i23 = _mm_cvttpd_epi32 (p23);
    const auto f01 = _mm_sub_pd (p01, _mm_cvtepi32_pd (i01));
    const auto f23 = _mm_sub_pd (p23, _mm_cvtepi32_pd (i23));

    const auto circleSamples = _mm_set1_epi32 (voice.circleSamples);
    const auto i = _mm_unpacklo_epi64 (i01, i23);
    const auto next = _mm_add_epi32 (i, _mm_set1_epi32 (1));
    const auto j = _mm_and_si128 (next, _mm_cmplt_epi32 (next, circleSamples));
    auto d = _mm_sub_epi32 (i, _mm_set1_epi32 (voice.writeIndex));
    d = _mm_add_epi32 (d, _mm_and_si128 (_mm_cmplt_epi32 (d, _mm_setzero_si128()), circleSamples));

    alignas (16) int is[4], js[4], ds[4];
    _mm_store_si128 (reinterpret_cast<__m128i*> (is), i);
    _mm_store_si128 (reinterpret_cast<__m128i*> (js), j);
    _mm_store_si128 (reinterpret_cast<__m128i*> (ds), d);

    // More than one turn behind only just after the circle shrank.
    if (_mm_movemask_epi8 (_mm_cmplt_epi32 (d, _mm_setzero_si128())) != 0)
        for (auto& distance : ds)
            while (distance < 0)
                distance += voice.circleSamples;

    const __m128d fractions[] = { _mm_unpacklo_pd (f01, f01), _mm_unpackhi_pd (f01, f01),
                                  _mm_unpacklo_pd (f23, f23), _mm_unpackhi_pd (f23, f23) };
    const auto* samples = frames.data();
    const auto* gains = gainByDistance.data();
    auto sums = _mm_setzero_pd();

    for (size_t k = 0; k < (size_t) headCount; ++k)
    {
        const auto a = _mm_loadu_pd (samples + 2 * (size_t) is[k]);
        const auto b = _mm_loadu_pd (samples + 2 * (size_t) js[k]);
        const auto v = _mm_add_pd (a, _mm_mul_pd (_mm_sub_pd (b, a), fractions[k]));
        sums = _mm_add_pd (sums, _mm_mul_pd (v, _mm_set1_pd (gains[ds[k]])));
    }

    return sums;
}
#endif

forcedinline void PitchShifterModule::readHeadPair (const Voice& voice, double& sum, double& partnerSumOut) const noexcept
{
   #if VELM_PITCH_SHIFTER_SSE2
    const auto sums = readHeadPairSums (voice);
    sum += _mm_cvtsd_f64 (sums);
    partnerSumOut += _mm_cvtsd_f64 (_mm_unpackhi_pd (sums, sums));
   #else
    readHeads<true> (voice, frames.data(), sum, partnerSumOut);
   #endif
}

// The heads move on by the pitch ratio and wrap within the circle.
forcedinline void PitchShifterModule::advancePhase (Voice& voice) noexcept
{
    const auto circle = voice.circleSize;
    auto nextPhase = voice.phase + voice.ratio;
    while (nextPhase >= circle)
        nextPhase -= circle;
    voice.phase = nextPhase;
}

forcedinline float PitchShifterModule::step (int channel, float input) noexcept
{
    auto& voice = voices[(size_t) channel];
    double sum = 0.0;

    if (channel == 1 && partnerSumReady)
    {
        // Read by voice 0 at this voice's own places, and nothing this voice
        // reads has been written since.
        sum = partnerSum;
        partnerSumReady = false;
    }
    else if (channel == 0 && numVoices == 2
             && voices[1].phase == voice.phase && voices[1].writeIndex == voice.writeIndex && voices[1].circleSize == voice.circleSize)
    {
        double second = 0.0;
        readHeadPair (voice, sum, second);
        partnerSum = second;
        partnerSumReady = true;
    }
    else
    {
        double unused = 0.0;
        readHeads<false> (voice, frames.data() + channel, sum, unused);
    }

    advancePhase (voice);

    sum *= headSumScale;

    // The fed-back part is clipped so the loop cannot run away.
    const auto writeIndex = voice.writeIndex;
    frames[(size_t) writeIndex * (size_t) numVoices + (size_t) channel] = input + juce::jlimit (-1.0, 1.0, sum * feedbackFactor);
    voice.writeIndex = writeIndex + 1 < voice.circleSamples ? writeIndex + 1 : 0;

    return (float) (wetGain * sum + dryGain * (double) input);
}

float PitchShifterModule::processSample (float input, int channel)
{
    if (bufferLength <= 0 || ! juce::isPositiveAndBelow (channel, numVoices))
        return input; // not prepared yet, or a channel without a voice

    return step (channel, input);
}

bool PitchShifterModule::voicesInStep() const noexcept
{
    if (numVoices != 2 || partnerSumReady)
        return false;

    const auto& a = voices[0];
    const auto& b = voices[1];
    return a.phase == b.phase && a.writeIndex == b.writeIndex && a.circleSize == b.circleSize && a.ratio == b.ratio;
}

template <bool modulated>
void PitchShifterModule::processVoicePair (float* const* channels, int numFrames) noexcept
{
    // step() for both voices, which stay in step: the heads are read for both
    // at once (as step() does when they are in step), one phase moves for
    // both, and the second voice takes the first's places at the end.
    // The moving state is kept in locals: the circle is written through a
    // double pointer every frame, which the compiler must otherwise assume
    // may change any double of this object and read it all again.
    auto voice = voices[0];
    auto* left = channels[0];
    auto* right = channels[1];
    auto* const samples = frames.data();
    const float* pitchModulation = modulated ? modulationBlock (0) : nullptr;
    const float* mixModulation = modulated ? modulationBlock (1) : nullptr;
    const auto loopGain = feedbackFactor;
    auto wet = wetGain;
    auto dry = dryGain;
    const auto pitchSet = modulated ? pitch->load (std::memory_order_relaxed) : 0.0f;
    const auto mixSet = modulated ? mix->load (std::memory_order_relaxed) : 0.0f;

    for (int s = 0; s < numFrames; ++s)
    {
        if constexpr (modulated)
        {
            // The parameters are read once a block.
            mixRamp.advance();
            if (applyModulation (pitchModulation[s], mixModulation[s], pitchSet, mixSet))
            {
                voice.ratio = voices[0].ratio;
                wet = wetGain;
                dry = dryGain;
            }
        }

       #if VELM_PITCH_SHIFTER_SSE2
        // The steps below for both voices in one register. jlimit as min
        // (max (v, -1), 1) with v as the operand that passes a NaN through,
        // as jlimit does.
        const auto sums = _mm_mul_pd (_mm_add_pd (_mm_setzero_pd(), readHeadPairSums (voice)), _mm_set1_pd (headSumScale));

        advancePhase (voice);

        const auto x = _mm_cvtps_pd (_mm_unpacklo_ps (_mm_load_ss (left + s), _mm_load_ss (right + s)));
        const auto fedBack = _mm_min_pd (_mm_set1_pd (1.0), _mm_max_pd (_mm_set1_pd (-1.0), _mm_mul_pd (sums, _mm_set1_pd (loopGain))));
        const auto writeIndex = voice.writeIndex;
        _mm_storeu_pd (samples + (size_t) writeIndex * 2, _mm_add_pd (x, fedBack));
        voice.writeIndex = writeIndex + 1 < voice.circleSamples ? writeIndex + 1 : 0;

        const auto out = _mm_cvtpd_ps (_mm_add_pd (_mm_mul_pd (_mm_set1_pd (wet), sums), _mm_mul_pd (_mm_set1_pd (dry), x)));
        _mm_store_ss (left + s, out);
        _mm_store_ss (right + s, _mm_shuffle_ps (out, out, 1));
       #else
        double sum0 = 0.0, sum1 = 0.0;
        readHeadPair (voice, sum0, sum1);

        advancePhase (voice);

        sum0 *= headSumScale;
        sum1 *= headSumScale;

        const auto x0 = left[s];
        const auto x1 = right[s];
        const auto writeIndex = voice.writeIndex;
        auto* slot = samples + (size_t) writeIndex * 2;
        slot[0] = x0 + juce::jlimit (-1.0, 1.0, sum0 * loopGain);
        slot[1] = x1 + juce::jlimit (-1.0, 1.0, sum1 * loopGain);
        voice.writeIndex = writeIndex + 1 < voice.circleSamples ? writeIndex + 1 : 0;

        left[s] = (float) (wet * sum0 + dry * (double) x0);
        right[s] = (float) (wet * sum1 + dry * (double) x1);
       #endif
    }

    voices[0].phase = voices[1].phase = voice.phase;
    voices[0].writeIndex = voices[1].writeIndex = voice.writeIndex;
}

void PitchShifterModule::processFrames (float* const* channels, int channelCount, int numFrames)
{
    const auto activeChannels = bufferLength > 0 ? juce::jmin (channelCount, numVoices) : 0;
    const auto pair = activeChannels == 2 && voicesInStep();

    if (isModulated && pair)
    {
        processVoicePair<true> (channels, numFrames);
        return;
    }

    if (isModulated)
    {
        const auto* pitchModulation = modulationBlock (0);
        const auto* mixModulation = modulationBlock (1);
        for (int s = 0; s < numFrames; ++s)
        {
            mixRamp.advance();
            applyModulation (pitchModulation[s], mixModulation[s]);
            for (int ch = 0; ch < activeChannels; ++ch)
                channels[ch][s] = step (ch, channels[ch][s]);
        }
        return;
    }

    mixRamp.advance (numFrames);

    if (pair)
    {
        processVoicePair<false> (channels, numFrames);
        return;
    }

    // Frame by frame, so that the voices move in step and the second reads
    // with the first.
    for (int s = 0; s < numFrames; ++s)
        for (int ch = 0; ch < activeChannels; ++ch)
            channels[ch][s] = step (ch, channels[ch][s]);
}

void PitchShifterModule::skipFrames (int numFrames)
{
    if (! isModulated)
    {
        mixRamp.advance (numFrames);
        return;
    }

    const auto* pitchModulation = modulationBlock (0);
    const auto* mixModulation = modulationBlock (1);
    for (int s = 0; s < numFrames; ++s)
    {
        mixRamp.advance();
        applyModulation (pitchModulation[s], mixModulation[s]);
    }
}

void PitchShifterModule::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&, int numSamples)
{
    refreshModulatedFlag();

    // Feedback is read here too, so the block gives what the per-sample path
    // gives with the same parameters.
    readFeedback();

    const auto p = pitch->load (std::memory_order_relaxed);
    auto mixValue = mix->load (std::memory_order_relaxed);
    int newSemitones;
    if (isModulated)
    {
        newSemitones = pitchToSemitones (p + matrix->valueOf (pitchID) * ((float) maximumSemitones - p));
        mixValue += matrix->valueOf (mixID) * (100.0f - mixValue);
    }
    else
    {
        newSemitones = pitchToSemitones (p);
    }

    mixRamp.setTarget (mixValue, mixRampSteps);
    setMix (mixRamp.current * 0.01f);

    followSize();
    setSemitones (newSemitones);

    const auto channels = juce::jmin (buffer.getNumChannels(), (int) voices.size());
    numSamples = juce::jmin (numSamples, buffer.getNumSamples());

    if (bufferLength > 0)
    {
        // Frame by frame, so that the voices move in step and the second
        // reads with the first.
        auto* const* data = buffer.getArrayOfWritePointers();
        for (int i = 0; i < numSamples; ++i)
            for (int ch = 0; ch < channels; ++ch)
                data[ch][i] = step (ch, data[ch][i]);
    }

    mixRamp.advance (numSamples);
}

} // namespace velm
