#pragma once

#include "modules/AudioEffectModule.h"

namespace velm
{

/** A module made of modules: every operation is forwarded to them in order,
    and a sample passes through them one after the other. A block goes
    through them module by module: each module's state moves only with its
    own frames, so that gives what the frame-by-frame order gives. */
class AudioEffectModulesChain final : public AudioEffectModule
{
public:
    using AudioEffectModule::AudioEffectModule;
    ~AudioEffectModulesChain() override;

    /** Appends a module and takes ownership of it. */
    AudioEffectModule& addModule (std::unique_ptr<AudioEffectModule> module);

    void prepare (double newSampleRate, int maximumBlockSize) override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, int numSamples) override;
    void updateFromParameters() override;
    void updateWhileBypassed() override;
    void advanceSample() override;
    float processSample (float input, int channel) override;
    void processFrames (float* const* channels, int channelCount, int numFrames) override;
    void skipFrames (int numFrames) override;
    void reset() override;
    void resetCompletely() override;

    int getNumModules() const noexcept { return (int) modules.size(); }
    AudioEffectModule& getModule (int index) const { return *modules[(size_t) index]; }

private:
    std::vector<std::unique_ptr<AudioEffectModule>> modules;
    std::vector<AudioEffectModule*> updatedWhileBypassed; // those of the modules that ask for it
};

} // namespace velm
