#pragma once

#include "modules/AudioEffectModule.h"
#include "modules/LinearRamp.h"

#include <utility>

namespace velm
{

/** A linear balance: the far side is attenuated, the near side never raised.
    Modulation moves the position from the set pan towards full right. */
class PannerModule : public AudioEffectModule
{
public:
    using AudioEffectModule::AudioEffectModule;

    void createParameters (juce::AudioProcessorValueTreeState& tree) override;
    void prepare (double newSampleRate, int maximumBlockSize) override;
    void resetCompletely() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, int numSamples) override;
    void updateFromParameters() override;

    /** Nothing: the ramps are re-aimed from where they stand and everything
        else is worked out from the parameters, the same whenever it is done. */
    void updateWhileBypassed() override {}
    bool updatesWhileBypassed() const noexcept override { return false; }
    void advanceSample() override;
    float processSample (float input, int channel) override { return input * (channel == 0 ? leftGain : rightGain); }
    void processFrames (float* const* channels, int channelCount, int numFrames) override;
    void skipFrames (int numFrames) override;
    juce::StringArray getModulatableParameterIDs() const override { return { getParameterID (0) }; }
    juce::String getParameterID (int index) const override;

    float getLeftGain() const noexcept { return leftGain; }
    float getRightGain() const noexcept { return rightGain; }

private:
    juce::String targetID; // kept so the block path looks its modulation up without building strings
    /** Balance law from a position 0 (left) .. 1 (right). */
    void applyPanLaw (float position) noexcept;

    /** The left and right gains of the pan law at a position in 0..1. */
    static std::pair<float, float> panLawGains (float position) noexcept
    {
        return { position < 0.5f ? 1.0f : 1.0f - (position - 0.5f) * 2.0f,
                 position > 0.5f ? 1.0f : position * 2.0f };
    }
    void advanceModulated (float modulation) noexcept;
    void applyModulation (float modulation) noexcept;

    std::atomic<float>* pan = nullptr;
    LinearRampF panRamp { 50.0f };
    int panRampSteps = 0;
    float leftGain = 1.0f;
    float rightGain = 1.0f;
};

} // namespace velm
