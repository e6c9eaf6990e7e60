#pragma once

#include "modules/AudioEffectModule.h"
#include "modules/LinearRamp.h"

#include <vector>

namespace velm
{

/** A feedback delay with free or tempo-synced time, ping-pong cross-feed and
    an equal-power dry/wet mix. The read position glides towards a new time
    over 60 ms instead of jumping. Time and mix are modulation targets. */
class SimpleDelayModule : public AudioEffectModule
{
public:
    SimpleDelayModule (juce::String moduleName, int channels);

    void createParameters (juce::AudioProcessorValueTreeState& tree) override;
    void prepare (double newSampleRate, int maximumBlockSize) override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, int numSamples) override;
    void updateFromParameters() override;

    /** Nothing: the ramps are re-aimed from where they stand and everything
        else is worked out from the parameters, the same whenever it is done. */
    void updateWhileBypassed() override {}
    bool updatesWhileBypassed() const noexcept override { return false; }
    void advanceSample() override;
    float processSample (float input, int channel) override;
    void processFrames (float* const* channels, int channelCount, int numFrames) override;
    void skipFrames (int numFrames) override;
    void reset() override;
    void resetCompletely() override;
    juce::StringArray getModulatableParameterIDs() const override;
    juce::String getParameterID (int index) const override;

    /** 100 % feedback stops short of unity so the echoes always die away. */
    static constexpr float maximumFeedback = 0.96f;

    // Read-only views for tests and displays.
    double getCurrentDelaySamples (int channel) const noexcept { return lines[(size_t) channel].timeRamp.current; }
    double getTargetDelaySamples (int channel) const noexcept { return lines[(size_t) channel].targetDelay; }
    int getBufferLength() const noexcept { return bufferLength; }
    int getWriteIndex (int channel) const noexcept { return lines[(size_t) channel].writeIndex; }
    float getFeedbackGain() const noexcept { return feedbackGain; }
    float getCurrentMix() const noexcept { return currentMix; }
    bool isPingPongOn() const noexcept { return pingPongOn; }

private:
    struct DelayLine
    {
        std::vector<double> buffer;
        double lastOutput = 0.0;
        int writeIndex = 0;
        // Whether the writes went round the buffer since the last reset; if
        // not, everything from writeIndex on is still silence, and a reset
        // only clears the part before it.
        bool wrapped = false;
        double targetDelay = 1000.0;
        LinearRampD timeRamp { 1000.0 };
        bool smoothingOn = false;
        int smoothingSteps = 0;
    };

    /** Delay time in ms from the parameters, with modulation value m on the
        time row (0 when unmodulated). */
    double delayTimeMs (float timeModulation, bool modulated) const noexcept;

    /** Milliseconds to samples, halved until it fits the buffer. */
    double msToSamples (double ms) const noexcept;

    void retargetLines (double delaySamples) noexcept;
    void setMix (float mixFraction) noexcept;

    /** Where a line reads; `Line` is a DelayLine or a ReadCursor. */
    template <typename Line>
    static double nextReadPosition (Line& line, int writeIndex, double lengthAsDouble) noexcept;

    /** What nextReadPosition() reads and moves of a line, kept apart from
        the line's samples while a loop runs. */
    struct ReadCursor
    {
        double targetDelay;
        LinearRampD timeRamp;
        bool smoothingOn;
    };

    /** Writes one sample into a line, moves its write position and returns
        the interpolated sample at the current delay behind it. */
    double writeAndRead (DelayLine& line, double toWrite) noexcept;

    float processNormal (float input, int channel) noexcept;
    void advanceModulated (float timeModulation, float mixModulation) noexcept;
    void applyModulation (float timeModulation, float mixModulation) noexcept;
    float processPingPong (float input, int channel) noexcept;

    /** Whether both lines stand at the same write position with the same
        delay and glide, as they do in normal stereo use. */
    bool linesInStep() const noexcept;

    /** processFrames for two lines in step, without ping-pong. */
    template <bool modulated>
    void processLinePair (float* const* channels, int numFrames) noexcept;

    /** Everything the block path and updateFromParameters read once per block,
        except the mix and time, which differ in where modulation enters. */
    void readSwitchesAndFeedback() noexcept;

    std::atomic<float>* time = nullptr;
    std::atomic<float>* sync = nullptr;
    std::atomic<float>* syncedTime = nullptr;
    std::atomic<float>* feed = nullptr;
    std::atomic<float>* mix = nullptr;
    std::atomic<float>* pingPong = nullptr;
    juce::String timeID, mixID;

    std::vector<DelayLine> lines;
    int numLines = 0;
    int bufferLength = 0;

    LinearRampF mixRamp { 0.0f };
    int mixRampSteps = 0;
    float feedbackGain = 0.0f;
    double feedbackFactor = 0.0; // feedbackGain widened, as the lines use it
    float currentMix = 0.0f;
    // The crossfade gains are floats, kept widened for the double mix.
    double dryGain = 1.0;
    double wetGain = 0.0;
    bool syncOn = false;
    bool pingPongOn = false;

    float leftInput = 0.0f;
    float rightInput = 0.0f;
    float leftOutput = 0.0f;
    float rightOutput = 0.0f;
};

} // namespace velm
