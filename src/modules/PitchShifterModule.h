#pragma once

#include "modules/AudioEffectModule.h"
#include "modules/LinearRamp.h"

#include <array>
#include <limits>

#if defined(__SSE2__) || defined(_M_X64)
 #include <emmintrin.h>
#endif
#include <vector>

namespace velm
{

/** Shifts pitch in whole semitones with a circular delay line read by four
    moving heads, a quarter circle apart, each faded by a raised-cosine window
    of its distance to the write position so that no head is heard while it
    jumps across it. The shifted signal can be fed back into the circle. Pitch
    and mix are modulation targets. */
class PitchShifterModule : public AudioEffectModule
{
public:
    static constexpr int headCount = 4;
    static constexpr int windowSize = 8192;
    static constexpr int ratioTableSize = 97; // semitones -48..+48
    static constexpr int maximumSemitones = 24;

    PitchShifterModule (juce::String moduleName, int channels);

    void createParameters (juce::AudioProcessorValueTreeState& tree) override;
    void prepare (double newSampleRate, int maximumBlockSize) override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, int numSamples) override;
    void updateFromParameters() override;

    /** Only the circle: a change wraps the phase into the new circle, and a
        second change wraps it again, so every change is applied as it comes.
        The rest is worked out from the parameters when the voices run again. */
    void updateWhileBypassed() override;
    void advanceSample() override;
    float processSample (float input, int channel) override;
    void processFrames (float* const* channels, int channelCount, int numFrames) override;
    void skipFrames (int numFrames) override;
    void reset() override;
    void resetCompletely() override;
    juce::StringArray getModulatableParameterIDs() const override;
    juce::String getParameterID (int index) const override;

    /** Head gain by distance to the write position, as a fraction of the
        circle times windowSize: two raised-cosine humps. Shared by every voice
        of every instance. */
    static const std::array<double, windowSize>& windowTable();

    /** Read-head speed for semitones -48..+48 at index semitones + 48. */
    static const std::array<double, ratioTableSize>& ratioTable();

    // Read-only views for tests and displays.
    int getSemitones() const noexcept { return semitones; }
    double getRatio (int channel) const noexcept { return voices[(size_t) channel].ratio; }
    double getCircleSize (int channel) const noexcept { return voices[(size_t) channel].circleSize; }
    double getPhase (int channel) const noexcept { return voices[(size_t) channel].phase; }
    double getHeadOffset (int channel, int head) const noexcept { return voices[(size_t) channel].headOffsets[(size_t) head]; }
    int getWriteIndex (int channel) const noexcept { return voices[(size_t) channel].writeIndex; }
    int getBufferLength() const noexcept { return bufferLength; }
    float getFeedbackGain() const noexcept { return feedbackGain; }
    float getCurrentMix() const noexcept { return currentMix; }

private:
    struct Voice
    {
        int writeIndex = 0;
        double phase = 0.0;
        double circleSize = 0.0;
        int circleSamples = 0;    // circleSize, which is always whole
        double ratio = 1.0;
        alignas (16) std::array<double, headCount> headOffsets {};
    };

    /** Keeps the circles on the Size parameter. Every caller of
        circleSizeFor() applies its answer, so when the size, rate and buffer
        are the ones it last answered for, applying it again changes nothing;
        asked every block, that case stays a few comparisons. */
    void followSize() noexcept
    {
        const auto sizeMs = size->load (std::memory_order_relaxed);
        if (sizeMs == sizeForCircle && sampleRate == rateForCircle && bufferLength == lengthForCircle)
            return;
        setCircleSizes (circleSizeFor (sizeMs));
    }

    /** Circle length in whole samples from the Size parameter. */
    double circleSizeFor (float sizeMs) noexcept;

    /** Sets a voice's circle; a change wraps the phase into the new circle
        and respaces the heads. */
    static void setCircleSize (Voice& voice, double newSize) noexcept;
    static void advancePhase (Voice& voice) noexcept;

    /** Sets every voice's circle and, when it changed, the head gains by
        distance for it. */
    void setCircleSizes (double newSize) noexcept;

    void setSemitones (int newSemitones) noexcept;
    void setMix (float mixFraction) noexcept;
    static int pitchToSemitones (float pitch) noexcept;

    /** Adds up the windowed heads of a voice, read from its lane of the
        circle; with a partner, also those of the next lane at the same places. */
    template <bool withPartner>
    void readHeads (const Voice& voice, const double* lane, double& sum, double& partnerSum) const noexcept;

    /** readHeads with a partner, for voices 0 and 1 together. */
    void readHeadPair (const Voice& voice, double& sum, double& partnerSum) const noexcept;

   #if defined(__SSE2__) || defined(_M_X64)
    /** readHeadPair's two sums, before they are added to anything: voice 0
        in the low lane, voice 1 in the high one. */
    __m128d readHeadPairSums (const Voice& voice) const noexcept;
   #endif

    float step (int channel, float input) noexcept;

    /** Whether both voices stand at the same phase, write position, circle
        and speed, as they do in normal stereo use. */
    bool voicesInStep() const noexcept;

    /** processFrames for two voices in step. */
    template <bool modulated>
    void processVoicePair (float* const* channels, int numFrames) noexcept;
    void advanceModulated (float pitchModulation, float mixModulation) noexcept;
    void applyModulation (float pitchModulation, float mixModulation) noexcept;

    /** applyModulation() with Pitch and Mix already read; returns whether
        the semitones or the mix gains moved. */
    bool applyModulation (float pitchModulation, float mixModulation, float pitchValue, float mixValue) noexcept;
    void readFeedback() noexcept;

    std::atomic<float>* pitch = nullptr;
    std::atomic<float>* size = nullptr;
    std::atomic<float>* feedback = nullptr;
    std::atomic<float>* mix = nullptr;
    juce::String pitchID, mixID;

    const double* window = nullptr;
    const double* ratios = nullptr;

    std::vector<Voice> voices;
    int numVoices = 0;
    int bufferLength = 0;

    // The voices' circles, interleaved: slot i of voice c at i * numVoices + c.
    // Both voices of a stereo pair move in step, so when the first reads its
    // heads the second's sit at the same places, one 16-byte pair each: they
    // are read together, and the second voice takes its sum from here.
    std::vector<double> frames;
    double partnerSum = 0.0;
    bool partnerSumReady = false;

    // The window value for each whole distance d of a head ahead of the write
    // position, window[min(windowSize - 1, trunc(d * windowScale))], for the
    // circle the voices share: looked up by d instead of converting and
    // scaling it for every head of every sample. Sized in prepare.
    std::vector<double> gainByDistance;
    int gainByDistanceCircle = 0;

    // The last circleSizeFor conversion; NaN: none yet.
    float sizeForCircle = std::numeric_limits<float>::quiet_NaN();
    double rateForCircle = 0.0;
    int lengthForCircle = -1;
    double circleForSize = 1.0;

    LinearRampF mixRamp { 100.0f };
    int mixRampSteps = 0;
    float feedbackGain = 0.0f;
    double feedbackFactor = 0.0; // feedbackGain clamped to 0..1, as the loop uses it
    int semitones = 0;
    float currentMix = 1.0f;
    // The crossfade gains are floats, kept widened for the double mix.
    double dryGain = 0.0;
    double wetGain = 1.0;
};

} // namespace velm
