#include "modules/PitchShifterModule.h"

#include "modules/CompilerHints.h"
#include "modules/EqualPowerCrossfade.h"
#include "modules/ParameterFactory.h"
#include "modules/TempoDivisions.h"
#include "modulation/ModulationMatrix.h"

#include <cmath>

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
    pitch = addParameter (tree, { paramID ("_Pitch"), name + " Pitch", "Semi", (float) -maximumSemitones, (float) maximumSemitones, 1.0f, 1.0f, 0.0f, roundedText ("Semi") });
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

    for (auto& voice : voices)
    {
        voice.buffer.assign ((size_t) bufferLength, 0.0);
        voice.writeIndex = 0;
        voice.phase = 0.0;
    }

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
    for (auto& voice : voices)
    {
        std::fill (voice.buffer.begin(), voice.buffer.end(), 0.0);
        voice.writeIndex = 0;
        voice.phase = 0.0;
    }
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
    for (auto& voice : voices)
        setCircleSize (voice, s);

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
    setMix (mixRamp.current * 0.01f);

    setCircleSizes (circleSizeFor (size->load (std::memory_order_relaxed)));
    setSemitones (pitchToSemitones (pitch->load (std::memory_order_relaxed)));

    AudioEffectModule::updateFromParameters();
}

void PitchShifterModule::advanceSample()
{
    mixRamp.advance();

    if (isModulated)
        advanceModulated();
}

VELM_OUT_OF_LINE void PitchShifterModule::advanceModulated() noexcept
{
    const auto p = pitch->load (std::memory_order_relaxed);
    const auto newSemitones = pitchToSemitones (p + modulationValue (0) * ((float) maximumSemitones - p));
    if (newSemitones != semitones)
        setSemitones (newSemitones);

    const auto mixValue = mix->load (std::memory_order_relaxed);
    const auto newMix = juce::jlimit (0.0f, 1.0f, (mixValue + modulationValue (1) * (100.0f - mixValue)) * 0.01f);
    if (newMix != currentMix) // otherwise the gains already belong to it
        setMix (newMix);
}

forcedinline float PitchShifterModule::step (Voice& voice, float input) noexcept
{
    const auto circle = voice.circleSize;
    const auto circleSamples = voice.circleSamples;
    const auto writeIndex = voice.writeIndex;
    const auto phase = voice.phase;
    auto* samples = voice.buffer.data();
    const auto* gains = gainByDistance.data();
    double sum = 0.0;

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
        const auto v = samples[i] + (samples[j] - samples[i]) * (p - i);

        // Distance ahead of the write position, counted forward round the
        // circle. The circle is whole, so adding it as an integer is exact;
        // more than one turn is only needed just after the circle shrank.
        auto d = i - writeIndex;
        while (d < 0)
            d += circleSamples;

        sum += v * gains[d];
    }

    auto nextPhase = phase + voice.ratio;
    while (nextPhase >= circle)
        nextPhase -= circle;
    voice.phase = nextPhase;

    sum *= headSumScale;

    // The fed-back part is clipped so the loop cannot run away.
    samples[writeIndex] = input + juce::jlimit (-1.0, 1.0, sum * feedbackFactor);
    voice.writeIndex = writeIndex + 1 < circleSamples ? writeIndex + 1 : 0;

    return (float) (wetGain * sum + dryGain * (double) input);
}

float PitchShifterModule::processSample (float input, int channel)
{
    if (bufferLength <= 0 || ! juce::isPositiveAndBelow (channel, numVoices))
        return input; // not prepared yet, or a channel without a voice

    return step (voices[(size_t) channel], input);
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

    setCircleSizes (circleSizeFor (size->load (std::memory_order_relaxed)));
    setSemitones (newSemitones);

    const auto channels = juce::jmin (buffer.getNumChannels(), (int) voices.size());
    numSamples = juce::jmin (numSamples, buffer.getNumSamples());

    if (bufferLength > 0)
    {
        for (int ch = 0; ch < channels; ++ch)
        {
            auto& voice = voices[(size_t) ch];
            auto* data = buffer.getWritePointer (ch);
            for (int i = 0; i < numSamples; ++i)
                data[i] = step (voice, data[i]);
        }
    }

    mixRamp.advance (numSamples);
}

} // namespace velm
