#pragma once

#include "modulation/Modulator.h"

#include <atomic>

namespace velm
{

/** One user knob as a modulation source: its position scaled to 0..1. The knob
    itself is a modulation target, so other sources can move it. */
class MacroModulator : public Modulator
{
public:
    using Modulator::Modulator;

    void createParameters (juce::AudioProcessorValueTreeState& tree) override;
    void prepare (double, int) override {}
    void updateFromParameters() override;
    void advanceSample() override;
    void advanceFrames (int numFrames, float* values) noexcept override;
    juce::StringArray getModulatableParameterIDs() const override { return { getParameterID (0) }; }
    juce::String getParameterID (int index) const override;

    static constexpr float offsetMaximum = 100.0f;

private:
    void advanceModulated() noexcept;

    std::atomic<float>* offsetParameter = nullptr;
    float baseValue = 0.0f;
};

} // namespace velm
