#pragma once

#include "modulation/Modulator.h"

#include <array>
#include <atomic>
#include <vector>

namespace velm
{

/** Low-frequency oscillator reading one of seven wave tables at a free, high
    or tempo-synced rate. Its rate and wave are modulation targets themselves. */
class LFOModulator : public Modulator
{
public:
    explicit LFOModulator (juce::String modulatorName);

    void createParameters (juce::AudioProcessorValueTreeState& tree) override;
    void prepare (double newSampleRate, int maximumBlockSize) override;
    void updateFromParameters() override;
    void advanceSample() override;
    void advanceFrames (int numFrames, float* values) noexcept override;
    void restart() noexcept override;
    juce::StringArray getModulatableParameterIDs() const override;
    juce::String getParameterID (int index) const override;

    enum Wave
    {
        sineWave = 0,
        squareWave,
        sawUpWave,
        sawDownWave,
        triangleWave,
        randomWave,
        smoothRandomWave,
        numWaves
    };

    /** Whether the next frames need nothing but the phase moved: no
        modulation to read and nobody listening to the value. */
    bool isUnheard() const noexcept { return ! isModulated && ! valueNeeded; }

    /** advanceFrames (numFrames, nullptr) of up to four unheard LFOs at
        once, side by side: each LFO's phase takes the very steps it takes
        alone, so it ends where it would have. */
    static void advanceUnheardTogether (LFOModulator* const* lfos, int count, int numFrames) noexcept;

    static constexpr int tableSize = 1024;
    static constexpr float rateMaximum = 20.0f;
    static constexpr float highRateMaximum = 1000.0f;

    /** Value texts of the wave parameter, by wave number. */
    static const juce::StringArray& waveNames();

    const std::vector<float>& getWaveTable (int wave) const { return waveTables[(size_t) wave]; }
    float getPhase() const noexcept { return phase; }
    float getIncrement() const noexcept { return increment; }
    int getWaveIndex() const noexcept { return waveIndex; }
    int getRandomStep() const noexcept { return randomStep; }

private:
    /** Cycles per second from the raw parameter values, moved by the rate
        row when `modulated`. */
    float frequency (bool modulated) const noexcept;
    int modulatedWaveIndex() const noexcept;
    void setWave (int wave) noexcept;
    void advanceModulated() noexcept;
    float barLengthMs() const noexcept;
    float valueAt (float position) const noexcept;
    void stepPosition() noexcept;

    /** The end of the unheard path, from where the last frame started (p),
        the wraps every frame but the last counted and the last one's. */
    void finishUnheardFrames (float p, int wraps, int lastWrap) noexcept;
    void catchUpValue() noexcept override;

    std::atomic<float>* waveParameter = nullptr;
    std::atomic<float>* rateParameter = nullptr;
    std::atomic<float>* syncParameter = nullptr;
    std::atomic<float>* syncedRateParameter = nullptr;
    std::atomic<float>* highRateEnableParameter = nullptr;
    std::atomic<float>* highRateParameter = nullptr;

    std::array<std::vector<float>, numWaves> waveTables;

    float phase = 0.0f;
    float increment = 0.0f;
    float previousPhase = 0.0f;
    float lastPosition = 0.0f; // where the last frame read the table, 0..1
    int randomStep = 0;
    bool syncOn = false;
    bool highRateOn = false;
    int waveIndex = 0;
    const float* table = nullptr; // waveTables[waveIndex]
};

} // namespace velm
