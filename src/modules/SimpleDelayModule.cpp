#include "modules/SimpleDelayModule.h"

#include "modules/CompilerHints.h"
#include "modules/EqualPowerCrossfade.h"
#include "modules/ParameterFactory.h"
#include "modules/TempoDivisions.h"
#include "modulation/ModulationMatrix.h"

#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
 #include <emmintrin.h>
 #define VELM_DELAY_SSE2 1
#else
 #define VELM_DELAY_SSE2 0
#endif

namespace velm
{

namespace
{
constexpr double bufferSeconds = 4.0;
constexpr double timeGlideMs = 60.0;
constexpr double mixRampMs = 30.0;
constexpr float maximumTimeMs = 1000.0f;
constexpr float defaultBarLengthMs = 2000.0f; // 120 BPM, used when no tempo record is attached
} // namespace

SimpleDelayModule::SimpleDelayModule (juce::String moduleName, int channels)
    : AudioEffectModule (std::move (moduleName), channels),
      lines ((size_t) juce::jmax (0, channels)),
      numLines ((int) lines.size())
{
    setMix (0.0f);
}

void SimpleDelayModule::createParameters (juce::AudioProcessorValueTreeState& tree)
{
    time = addParameter (tree, { paramID ("_Time"), name + " Time", "Ms", 1.0f, maximumTimeMs, 1.0f, 0.5f, 120.0f, roundedText ("Ms") });
    sync = addParameter (tree, toggleDescription (paramID ("_Sync"), name + " Sync", 0.0f));
    syncedTime = addParameter (tree, choiceDescription (paramID ("_Synced_Time"), name + " Synced Time", tempoDivisionNames(), 9.0f, tempoDivisionName));
    feed = addParameter (tree, { paramID ("_Feed"), name + " Feed", "%", 0.0f, 100.0f, 0.01f, 1.0f, 0.0f, percentText });
    mix = addParameter (tree, { paramID ("_Mix"), name + " Mix", "%", 0.0f, 100.0f, 0.01f, 1.0f, 0.0f, percentText });
    pingPong = addParameter (tree, toggleDescription (paramID ("_PingPong"), name + " Ping Pong", 0.0f));

    // Kept so the block path can look its modulation up without building strings.
    timeID = paramID ("_Time");
    mixID = paramID ("_Mix");
}

juce::StringArray SimpleDelayModule::getModulatableParameterIDs() const
{
    return { paramID ("_Time"), paramID ("_Mix") };
}

juce::String SimpleDelayModule::getParameterID (int index) const
{
    switch (index)
    {
        case 0: return paramID ("_Time");
        case 1: return paramID ("_Synced_Time");
        case 2: return paramID ("_Sync");
        case 3: return paramID ("_Feed");
        case 4: return paramID ("_Mix");
        case 5: return paramID ("_PingPong");
        default: return {};
    }
}

void SimpleDelayModule::prepare (double newSampleRate, int)
{
    updateSampleRate (newSampleRate);

    bufferLength = (int) (sampleRate * bufferSeconds);
    const auto glideSteps = (int) (sampleRate * 0.001 * timeGlideMs);

    for (auto& line : lines)
    {
        line.buffer.resize ((size_t) bufferLength, 0.0);

        // A lower rate shrinks the buffer; a write position left beyond its
        // end would write out of bounds, so it restarts at the beginning.
        if (line.writeIndex >= bufferLength)
        {
            line.writeIndex = 0;
            line.wrapped = true; // what was written stays ahead of it
        }

        line.smoothingSteps = glideSteps;
        line.smoothingOn = glideSteps > 0;
    }

    mixRampSteps = (int) (sampleRate * 0.001 * mixRampMs);
    leftInput = rightInput = leftOutput = rightOutput = 0.0f;
}

void SimpleDelayModule::reset()
{
    for (auto& line : lines)
    {
        // All-zero bytes are 0.0. One call rather than a loop, which an
        // instrumented build would step through sample by sample.
        const auto written = line.wrapped ? line.buffer.size() : juce::jmin (line.buffer.size(), (size_t) line.writeIndex);
        if (written > 0)
            std::memset (line.buffer.data(), 0, written * sizeof (double));
        line.lastOutput = 0.0;
        line.writeIndex = 0;
        line.wrapped = false;
    }

    // The ping-pong memory is that mode's feedback source, as lastOutput is
    // the normal one's: kept, its old sample would be written into the
    // cleared lines on the first frame and echo on after a preset load.
    leftInput = rightInput = leftOutput = rightOutput = 0.0f;
}

void SimpleDelayModule::resetCompletely()
{
    reset();
    const auto delaySamples = msToSamples (delayTimeMs (0.0f, false));
    for (auto& line : lines)
    {
        line.targetDelay = delaySamples;
        line.timeRamp.setTarget (delaySamples, 0);
    }
    mixRamp.setTarget (mix->load (std::memory_order_relaxed), 0);
}

double SimpleDelayModule::delayTimeMs (float m, bool modulated) const noexcept
{
    if (! syncOn)
    {
        const auto t = time->load (std::memory_order_relaxed);
        return modulated ? t + m * m * (maximumTimeMs - t) : t;
    }

    const auto st = syncedTime->load (std::memory_order_relaxed);
    const auto index = modulated ? roundToIndex (st + m * ((float) (numTempoDivisions - 1) - st))
                                 : roundToIndex (st);
    const auto barMs = hostTempo != nullptr ? hostTempo->barLengthMs : defaultBarLengthMs;
    return barMs / notesPerBarForIndex (index);
}

double SimpleDelayModule::msToSamples (double ms) const noexcept
{
    auto samples = sampleRate * 0.001 * ms;
    const auto longest = (double) (bufferLength - 1);

    // Too long for the buffer: fall back by octaves of time rather than clip.
    // Bounded so that a buffer not yet prepared cannot stall the loop.
    for (int i = 0; i < 64 && samples > longest && longest > 0.0; ++i)
        samples *= 0.5;

    return samples;
}

void SimpleDelayModule::retargetLines (double delaySamples) noexcept
{
    if (lines.empty())
        return;

    // The lines normally glide in step, and a ramp re-aimed from the same
    // place over the same steps comes out the same: one division serves all.
    auto& first = lines.front();
    const auto firstStart = first.timeRamp.current;
    first.targetDelay = delaySamples;
    first.timeRamp.setTarget (delaySamples, first.smoothingSteps);

    for (size_t i = 1; i < lines.size(); ++i)
    {
        auto& line = lines[i];
        line.targetDelay = delaySamples;
        if (line.timeRamp.current == firstStart && line.smoothingSteps == first.smoothingSteps)
            line.timeRamp = first.timeRamp;
        else
            line.timeRamp.setTarget (delaySamples, line.smoothingSteps);
    }
}

void SimpleDelayModule::setMix (float mixFraction) noexcept
{
    currentMix = mixFraction;
    const auto gains = equalPowerCrossfade (mixFraction);
    dryGain = gains.dry;
    wetGain = gains.wet;
}

void SimpleDelayModule::readSwitchesAndFeedback() noexcept
{
    feedbackGain = feed->load (std::memory_order_relaxed) * 0.01f * maximumFeedback;
    feedbackFactor = (double) feedbackGain;
    syncOn = sync->load (std::memory_order_relaxed) > 0.5f;
    pingPongOn = pingPong->load (std::memory_order_relaxed) > 0.5f;
}

void SimpleDelayModule::updateFromParameters()
{
    readSwitchesAndFeedback();
    mixRamp.setTarget (mix->load (std::memory_order_relaxed), mixRampSteps);
    if (const auto mixFraction = mixRamp.current * 0.01f; mixFraction != currentMix) // otherwise the gains already belong to it
        setMix (mixFraction);
    retargetLines (msToSamples (delayTimeMs (0.0f, false)));
    AudioEffectModule::updateFromParameters();
}

void SimpleDelayModule::advanceSample()
{
    mixRamp.advance();

    if (isModulated)
        advanceModulated (modulationValue (0), modulationValue (1));
}

VELM_OUT_OF_LINE void SimpleDelayModule::advanceModulated (float timeModulation, float mixModulation) noexcept
{
    applyModulation (timeModulation, mixModulation);
}

forcedinline void SimpleDelayModule::applyModulation (float timeModulation, float mixModulation) noexcept
{
    retargetLines (msToSamples (delayTimeMs (timeModulation, true)));
    const auto mixValue = mix->load (std::memory_order_relaxed);
    const auto newMix = (mixValue + mixModulation * (100.0f - mixValue)) * 0.01f;
    if (newMix != currentMix) // otherwise the gains already belong to it
        setMix (newMix);
}

// Where a line reads in the frame whose sample was just written (writeIndex
// is the slot after it): the glide steps first, then the position is wrapped
// into the buffer and kept inside it whatever the delay asked for.
template <typename Line>
forcedinline double SimpleDelayModule::nextReadPosition (Line& line, int writeIndex, double lengthAsDouble) noexcept
{
    double readPosition;
    if (line.smoothingOn)
    {
        line.timeRamp.advance();
        readPosition = writeIndex - line.timeRamp.current;
    }
    else
    {
        readPosition = writeIndex - line.targetDelay;
    }

    if (readPosition >= lengthAsDouble)
        readPosition -= lengthAsDouble;
    if (readPosition < 0.0)
        readPosition += lengthAsDouble;
    if (readPosition < 0.0)
        readPosition = 0.0;
    else if (readPosition >= lengthAsDouble)
        readPosition = lengthAsDouble - 1.0;
    return readPosition;
}

forcedinline double SimpleDelayModule::writeAndRead (DelayLine& line, double toWrite) noexcept
{
    const auto length = bufferLength;
    const auto lengthAsDouble = (double) length;
    auto* samples = line.buffer.data();

    auto writeIndex = line.writeIndex;
    samples[writeIndex] = toWrite;
    if (++writeIndex >= length)
    {
        writeIndex = 0;
        line.wrapped = true;
    }
    line.writeIndex = writeIndex;

    const auto readPosition = nextReadPosition (line, writeIndex, lengthAsDouble);

    const auto i = (int) readPosition;
    const auto j = i >= length - 1 ? 0 : i + 1;
    return samples[i] + (samples[j] - samples[i]) * (readPosition - i);
}

forcedinline float SimpleDelayModule::processNormal (float input, int channel) noexcept
{
    auto& line = lines[(size_t) channel];
    const auto x = (double) input;
    const auto y = writeAndRead (line, feedbackFactor * line.lastOutput + x);
    line.lastOutput = y;
    return (float) (wetGain * y + dryGain * x);
}

forcedinline float SimpleDelayModule::processPingPong (float input, int channel) noexcept
{
    // Each side's line is fed from the other side, so an echo alternates.
    float crossInput, crossOutput;
    if (channel == 0)
    {
        crossInput = rightInput;
        crossOutput = rightOutput;
        leftInput = input;
    }
    else
    {
        crossInput = leftInput;
        crossOutput = leftOutput;
        rightInput = input;
    }

    auto& line = lines[(size_t) channel];
    line.lastOutput = crossOutput;
    const auto y = writeAndRead (line, (double) crossOutput * feedbackFactor + crossInput);

    if (channel == 0)
        leftOutput = (float) y;
    else
        rightOutput = (float) y;

    return (float) (wetGain * y + dryGain * (double) input);
}

float SimpleDelayModule::processSample (float input, int channel)
{
    if (bufferLength <= 0 || ! juce::isPositiveAndBelow (channel, numLines))
        return input; // not prepared yet, or a channel without a line

    return pingPongOn ? processPingPong (input, channel) : processNormal (input, channel);
}

bool SimpleDelayModule::linesInStep() const noexcept
{
    if (numLines != 2)
        return false;

    const auto& a = lines[0];
    const auto& b = lines[1];
    return a.writeIndex == b.writeIndex && a.smoothingOn == b.smoothingOn && a.targetDelay == b.targetDelay
           && a.timeRamp.current == b.timeRamp.current && a.timeRamp.step == b.timeRamp.step
           && a.timeRamp.remainingSteps == b.timeRamp.remainingSteps;
}

template <bool modulated>
void SimpleDelayModule::processLinePair (float* const* channels, int numFrames) noexcept
{
#if VELM_DELAY_SSE2
    // Both lines write at the same place and read at the same delay, so the
    // read position is worked out once and each lane does processNormal()'s
    // arithmetic for its channel.
    auto& first = lines[0];
    auto& second = lines[1];
    auto* samples0 = first.buffer.data();
    auto* samples1 = second.buffer.data();
    auto* left = channels[0];
    auto* right = channels[1];
    const auto length = bufferLength;
    const auto lengthAsDouble = (double) length;
    auto last = _mm_set_pd (second.lastOutput, first.lastOutput);
    auto writeIndex = first.writeIndex;
    const float* timeModulation = modulated ? modulationBlock (0) : nullptr;
    const float* mixModulation = modulated ? modulationBlock (1) : nullptr;

    // The gains in locals: the lines are written through double pointers
    // every frame, which the compiler must otherwise assume may change any
    // double of this object and read it all again.
    const auto loopGain = _mm_set1_pd (feedbackFactor);
    auto wet = _mm_set1_pd (wetGain);
    auto dry = _mm_set1_pd (dryGain);

    // The read position's state too; modulated, it is re-aimed every frame
    // as applyModulation() re-aims both lines (which glide in step here).
    ReadCursor cursor { first.targetDelay, first.timeRamp, first.smoothingOn };
    const auto smoothingSteps = first.smoothingSteps;
    const auto mixValue = modulated ? mix->load (std::memory_order_relaxed) : 0.0f;

    for (int s = 0; s < numFrames; ++s)
    {
        if constexpr (modulated)
        {
            mixRamp.advance();
            cursor.targetDelay = msToSamples (delayTimeMs (timeModulation[s], true));
            cursor.timeRamp.setTarget (cursor.targetDelay, smoothingSteps);
            if (const auto newMix = (mixValue + mixModulation[s] * (100.0f - mixValue)) * 0.01f; newMix != currentMix)
            {
                setMix (newMix);
                wet = _mm_set1_pd (wetGain);
                dry = _mm_set1_pd (dryGain);
            }
        }

        const auto x = _mm_cvtps_pd (_mm_unpacklo_ps (_mm_load_ss (left + s), _mm_load_ss (right + s)));
        const auto toWrite = _mm_add_pd (_mm_mul_pd (loopGain, last), x);
        _mm_storel_pd (samples0 + writeIndex, toWrite);
        _mm_storeh_pd (samples1 + writeIndex, toWrite);
        if (++writeIndex >= length)
        {
            writeIndex = 0;
            first.wrapped = second.wrapped = true;
        }

        const auto readPosition = nextReadPosition (cursor, writeIndex, lengthAsDouble);

        const auto i = (int) readPosition;
        const auto j = i >= length - 1 ? 0 : i + 1;
        const auto a = _mm_set_pd (samples1[i], samples0[i]);
        const auto b = _mm_set_pd (samples1[j], samples0[j]);
        const auto y = _mm_add_pd (a, _mm_mul_pd (_mm_sub_pd (b, a), _mm_set1_pd (readPosition - i)));
        last = y;

        const auto out = _mm_cvtpd_ps (_mm_add_pd (_mm_mul_pd (wet, y), _mm_mul_pd (dry, x)));
        _mm_store_ss (left + s, out);
        _mm_store_ss (right + s, _mm_shuffle_ps (out, out, 1));
    }

    first.targetDelay = second.targetDelay = cursor.targetDelay;
    first.timeRamp = cursor.timeRamp;
    _mm_storel_pd (&first.lastOutput, last);
    _mm_storeh_pd (&second.lastOutput, last);
    first.writeIndex = second.writeIndex = writeIndex;
    second.timeRamp = first.timeRamp;
#else
    juce::ignoreUnused (channels, numFrames);
#endif
}

void SimpleDelayModule::processFrames (float* const* channels, int channelCount, int numFrames)
{
    const auto activeChannels = bufferLength > 0 ? juce::jmin (channelCount, numLines) : 0;
    const auto pair = VELM_DELAY_SSE2 && activeChannels == 2 && ! pingPongOn && linesInStep();

    if (isModulated && pair)
    {
        processLinePair<true> (channels, numFrames);
        return;
    }

    if (isModulated)
    {
        const auto* timeModulation = modulationBlock (0);
        const auto* mixModulation = modulationBlock (1);
        for (int s = 0; s < numFrames; ++s)
        {
            mixRamp.advance();
            applyModulation (timeModulation[s], mixModulation[s]);
            for (int ch = 0; ch < activeChannels; ++ch)
                channels[ch][s] = pingPongOn ? processPingPong (channels[ch][s], ch) : processNormal (channels[ch][s], ch);
        }
        return;
    }

    mixRamp.advance (numFrames);

    if (pingPongOn)
    {
        // The sides feed each other within a frame: frames go in order.
        for (int s = 0; s < numFrames; ++s)
            for (int ch = 0; ch < activeChannels; ++ch)
                channels[ch][s] = processPingPong (channels[ch][s], ch);
        return;
    }

    if (pair)
    {
        processLinePair<false> (channels, numFrames);
        return;
    }

    // Each line only hears its own channel.
    for (int ch = 0; ch < activeChannels; ++ch)
    {
        auto* data = channels[ch];
        for (int s = 0; s < numFrames; ++s)
            data[s] = processNormal (data[s], ch);
    }
}

void SimpleDelayModule::skipFrames (int numFrames)
{
    if (! isModulated)
    {
        mixRamp.advance (numFrames);
        return;
    }

    const auto* timeModulation = modulationBlock (0);
    const auto* mixModulation = modulationBlock (1);
    for (int s = 0; s < numFrames; ++s)
    {
        mixRamp.advance();
        applyModulation (timeModulation[s], mixModulation[s]);
    }
}

void SimpleDelayModule::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&, int numSamples)
{
    refreshModulatedFlag();
    readSwitchesAndFeedback();

    auto mixValue = mix->load (std::memory_order_relaxed);
    double ms;
    if (isModulated)
    {
        ms = delayTimeMs (matrix->valueOf (timeID), true);
        mixValue += matrix->valueOf (mixID) * (100.0f - mixValue);
    }
    else
    {
        ms = delayTimeMs (0.0f, false);
    }

    mixRamp.setTarget (mixValue, mixRampSteps);
    setMix (mixRamp.current * 0.01f);
    retargetLines (msToSamples (ms));

    const auto channels = juce::jmin (buffer.getNumChannels(), (int) lines.size());
    numSamples = juce::jmin (numSamples, buffer.getNumSamples());

    if (bufferLength > 0)
    {
        if (pingPongOn)
        {
            // The sides feed each other within a frame, so frames go in order
            // exactly as on the per-sample path.
            for (int i = 0; i < numSamples; ++i)
                for (int ch = 0; ch < channels; ++ch)
                    buffer.setSample (ch, i, processPingPong (buffer.getSample (ch, i), ch));
        }
        else
        {
            for (int ch = 0; ch < channels; ++ch)
            {
                auto* data = buffer.getWritePointer (ch);
                for (int i = 0; i < numSamples; ++i)
                    data[i] = processNormal (data[i], ch);
            }
        }
    }

    mixRamp.advance (numSamples);
}

} // namespace velm
