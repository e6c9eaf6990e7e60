#pragma once

#include "modules/AudioEffectModule.h"
#include "modules/LinearRamp.h"

#include <cmath>
#include <limits>

namespace velm
{

/** A gain in decibels, glided over 30 ms; modulation raises the linear gain
    from the set gain towards 1 (0 dB). */
class GainerModule : public AudioEffectModule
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
    float processSample (float input, int) override { return input * gainLinear; }
    void processFrames (float* const* channels, int channelCount, int numFrames) override;
    void skipFrames (int numFrames) override;
    juce::StringArray getModulatableParameterIDs() const override { return { getParameterID (0) }; }
    juce::String getParameterID (int index) const override;

    float getGainLinear() const noexcept { return gainLinear; }

    static constexpr float gainMaximum = 0.0f;
    static constexpr float gainDefault = -6.0f;

private:
    void advanceModulated (float modulation) noexcept;
    void applyModulation (float modulation) noexcept;

    juce::String targetID; // kept so the block path looks its modulation up without building strings
    std::atomic<float>* gain = nullptr;
    LinearRampF gainRamp { gainDefault };
    int gainRampSteps = 0;
    float gainLinear = 1.0f;

    // The last conversions, so a gain that holds still is not converted
    // again every block (the ramp) or every frame (the raw value while
    // modulated). NaN: nothing converted yet.
    float rampDecibels = std::numeric_limits<float>::quiet_NaN();
    float rampGain = 0.0f;
    float rawDecibels = std::numeric_limits<float>::quiet_NaN();
    float rawGain = 0.0f;
};

/** Decibels to a linear gain, with anything at or below -100 dB silent. */
inline float decibelsToGain (float decibels) noexcept
{
    return decibels > -100.0f ? std::pow (10.0f, decibels * 0.05f) : 0.0f;
}

} // namespace velm
