#pragma once

#include "modules/AudioEffectModule.h"
#include "modules/LinearRamp.h"

#include <limits>
#include <vector>

namespace velm
{

/** Two-pole state-variable filter in trapezoidal (zero-delay-feedback) form
    with a soft-saturating band-pass integrator, giving one output: low-pass,
    high-pass, band-pass or notch. Cutoff and resonance are modulation
    targets; the mode is not. */
class SVFSingleOutModule : public AudioEffectModule
{
public:
    enum Mode
    {
        lowPass = 0,
        highPass = 1,
        bandPass = 2,
        notch = 3
    };

    static constexpr float minimumCutoff = 80.0f;
    static constexpr float maximumCutoff = 18000.0f;

    /** Highest cutoff, as a fraction of the sample rate, that the coefficients
        are computed from: at low rates the top of the range would otherwise
        reach Nyquist, where the prewarped gain runs off to infinity. */
    static constexpr double maximumCutoffFraction = 0.45;

    explicit SVFSingleOutModule (juce::String moduleName = "Filter", int channels = 2);

    void createParameters (juce::AudioProcessorValueTreeState& tree) override;
    void prepare (double newSampleRate, int maximumBlockSize) override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, int numSamples) override;
    void updateFromParameters() override;
    void advanceSample() override;
    float processSample (float input, int channel) override;
    void processFrames (float* const* channels, int channelCount, int numFrames) override;
    void skipFrames (int numFrames) override;
    void reset() override;
    void resetCompletely() override;
    juce::StringArray getModulatableParameterIDs() const override;
    juce::String getParameterID (int index) const override;

    // Read-only views for tests and displays. All channels share the coefficients.
    double getG() const noexcept { return g; }
    double getDamping() const noexcept { return damping; }
    double getQ() const noexcept { return 0.5 / damping; }
    double getK() const noexcept { return k; }
    double getH() const noexcept { return h; }
    double getState1 (int channel) const noexcept { return states[(size_t) channel].s1; }
    double getState2 (int channel) const noexcept { return states[(size_t) channel].s2; }

private:
    struct ChannelState
    {
        double s1 = 0.0; // band-pass integrator
        double s2 = 0.0; // low-pass integrator
    };

    void computeCoefficients (double cutoffHz, double resonancePercent) noexcept;
    void recomputeCoefficients (double cutoffHz, double resonancePercent) noexcept;
    int readMode() noexcept;
    void advanceModulated (float cutoffModulation, float resonanceModulation) noexcept;
    void applyModulation (float cutoffModulation, float resonanceModulation) noexcept;
    double filter (ChannelState& state, double x) const noexcept;

    /** processFrames for two channels together. */
    template <bool modulated>
    void processPair (float* const* channels, int numFrames) noexcept;

    std::atomic<float>* mode = nullptr;
    std::atomic<float>* cutoff = nullptr;
    std::atomic<float>* resonance = nullptr;
    juce::String cutoffID, resonanceID;

    std::vector<ChannelState> states;

    double g = 1.0;
    double h = 1.0;
    double k = 1.0;
    double damping = 1.0;
    double driveH = 1.018;  // the band-pass drive times h
    double driveGH = 1.018; // the band-pass drive times g h

    // The inputs the coefficients above were computed from; NaN: none yet.
    double coefficientCutoff = std::numeric_limits<double>::quiet_NaN();
    double coefficientResonance = std::numeric_limits<double>::quiet_NaN();
    double coefficientRate = std::numeric_limits<double>::quiet_NaN();
    int currentMode = lowPass;
    float modeRaw = std::numeric_limits<float>::quiet_NaN(); // NaN: not read yet
    int modeRounded = lowPass;

    LinearRampF cutoffRamp { 11000.0f };
    LinearRampF resonanceRamp { 0.0f };
    int rampSteps = 0;
};

} // namespace velm
