#pragma once

#include "modules/AudioEffectModule.h"

#include <vector>

namespace velm
{

/** First-order DC-blocking high-pass with its corner near 20 Hz at every
    rate; run once over the whole output block. */
class DCBlockerModule : public AudioEffectModule
{
public:
    DCBlockerModule (juce::String moduleName, int channels);

    void prepare (double newSampleRate, int maximumBlockSize) override;
    void resetCompletely() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, int numSamples) override;
    float processSample (float input, int channel) override { return states[(size_t) channel].process (input); }

    double getCoefficient (int channel) const { return states[(size_t) channel].coefficient; }

private:
    struct ChannelState
    {
        double previousInput = 0.0;
        double previousOutput = 0.0;
        double coefficient = 0.0;

        float process (float x) noexcept
        {
            const auto in = static_cast<double> (x);
            const auto y = in - previousInput + coefficient * previousOutput;
            previousInput = in;
            previousOutput = y;
            return static_cast<float> (y);
        }
    };

    std::vector<ChannelState> states;
};

} // namespace velm
