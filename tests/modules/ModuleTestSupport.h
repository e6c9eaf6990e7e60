#pragma once

#include "modules/AudioEffectModule.h"
#include "support/TestProcessor.h"

#include <cmath>
#include <vector>

namespace corvane::test
{

/** A stereo signal as two channel vectors of equal length. */
struct StereoSignal
{
    std::vector<float> left, right;

    explicit StereoSignal (size_t length = 0) : left (length, 0.0f), right (length, 0.0f) {}
    size_t size() const noexcept { return left.size(); }
    std::vector<float>& channel (int ch) { return ch == 0 ? left : right; }
    const std::vector<float>& channel (int ch) const { return ch == 0 ? left : right; }
};

/** Drives a module as the processor does: at the start of every block
    updateFromParameters, then per frame advanceSample and channels 0 and 1.
    Block sizes are taken from the list in turn. */
inline StereoSignal renderPerSample (velm::AudioEffectModule& module, const StereoSignal& input, const std::vector<int>& blockSizes)
{
    StereoSignal output (input.size());
    size_t frame = 0;
    for (size_t b = 0; frame < input.size(); ++b)
    {
        const auto blockSize = (size_t) blockSizes[b % blockSizes.size()];
        module.updateFromParameters();
        for (size_t i = 0; i < blockSize && frame < input.size(); ++i, ++frame)
        {
            module.advanceSample();
            output.left[frame] = module.processSample (input.left[frame], 0);
            output.right[frame] = module.processSample (input.right[frame], 1);
        }
    }
    return output;
}

/** The same signal through processBlock, in blocks of the listed sizes. */
inline StereoSignal renderBlocks (velm::AudioEffectModule& module, const StereoSignal& input, const std::vector<int>& blockSizes)
{
    StereoSignal output (input.size());
    juce::MidiBuffer midi;
    size_t frame = 0;
    for (size_t b = 0; frame < input.size(); ++b)
    {
        const auto blockSize = (int) std::min ((size_t) blockSizes[b % blockSizes.size()], input.size() - frame);
        juce::AudioBuffer<float> buffer (2, blockSize);
        for (int ch = 0; ch < 2; ++ch)
            buffer.copyFrom (ch, 0, input.channel (ch).data() + frame, blockSize);

        module.processBlock (buffer, midi, blockSize);

        for (int ch = 0; ch < 2; ++ch)
            std::copy_n (buffer.getReadPointer (ch), blockSize, output.channel (ch).begin() + (ptrdiff_t) frame);
        frame += (size_t) blockSize;
    }
    return output;
}

/** The block path the processor takes: updateFromParameters, then
    processFrames over the whole block, in blocks of the listed sizes. */
inline StereoSignal renderFrames (velm::AudioEffectModule& module, const StereoSignal& input, const std::vector<int>& blockSizes)
{
    StereoSignal output = input;
    size_t frame = 0;
    for (size_t b = 0; frame < input.size(); ++b)
    {
        const auto blockSize = (int) std::min ((size_t) blockSizes[b % blockSizes.size()], input.size() - frame);
        module.updateFromParameters();
        float* channels[] = { output.left.data() + frame, output.right.data() + frame };
        module.processFrames (channels, 2, blockSize);
        frame += (size_t) blockSize;
    }
    return output;
}

/** The value text a host shows for a parameter at a real (unnormalised) value. */
inline juce::String valueText (juce::AudioProcessorValueTreeState& tree, const juce::String& id, float realValue)
{
    auto* parameter = tree.getParameter (id);
    return parameter == nullptr ? juce::String ("<missing>") : parameter->getText (parameter->convertTo0to1 (realValue), 1024);
}

/** Uniform noise in -amplitude..amplitude, repeatable by seed. */
inline StereoSignal noise (size_t length, float amplitude, juce::int64 seed = 1)
{
    juce::Random random (seed);
    StereoSignal signal (length);
    for (size_t i = 0; i < length; ++i)
    {
        signal.left[i] = amplitude * (2.0f * random.nextFloat() - 1.0f);
        signal.right[i] = amplitude * (2.0f * random.nextFloat() - 1.0f);
    }
    return signal;
}

/** A sine of the given frequency on both channels. */
inline StereoSignal sine (size_t length, double frequency, double sampleRate, float amplitude)
{
    StereoSignal signal (length);
    for (size_t i = 0; i < length; ++i)
        signal.left[i] = signal.right[i] = amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * frequency * (double) i / sampleRate);
    return signal;
}

/** Largest absolute sample of a channel from `from` on; infinity if any sample is not finite. */
inline float peakFrom (const std::vector<float>& samples, size_t from = 0)
{
    float peak = 0.0f;
    for (size_t i = from; i < samples.size(); ++i)
    {
        if (! std::isfinite (samples[i]))
            return std::numeric_limits<float>::infinity();
        peak = std::max (peak, std::abs (samples[i]));
    }
    return peak;
}

/** A matrix with one FixedSource named "Src" and the module's targets
    registered; a routing amount of +100 % goes to the listed target IDs. */
struct ModulationRig
{
    ModulationRig (juce::AudioProcessorValueTreeState& t, velm::AudioEffectModule& module)
        : tree (t), matrix (t, tempo, false)
    {
        source = static_cast<FixedSource*> (&matrix.addSource (std::make_unique<FixedSource> ("Src")));
        module.registerTargets (matrix, module.getModulatableParameterIDs());
        matrix.createParameters();
    }

    /** Routes the source to a target with the given amount in percent. */
    void route (const juce::String& targetID, float amountPercent)
    {
        setParameter (tree, "Matrix_Src_to_" + targetID, amountPercent);
    }

    juce::AudioProcessorValueTreeState& tree;
    velm::HostTempoInfo tempo;
    velm::ModulationMatrix matrix;
    FixedSource* source = nullptr;
};

} // namespace corvane::test
