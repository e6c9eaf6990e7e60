#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

namespace velm
{

/** Nudges groups of parameters to random values, each by a random fraction of
    the distance to one end of its range. Message thread only; every change goes
    through the parameter object, so the host sees it as a user edit. */
class ParameterRandomizer
{
public:
    ParameterRandomizer (juce::AudioProcessorValueTreeState& tree, bool skipGestures);

    static constexpr int groupCount = 3;
    static constexpr int matrixGroup = 2;

    void addToGroup (int group, const juce::String& parameterID);

    /** Every parameter of the group, in the order it was added. */
    void randomizeGroup (int group, float amount);

    /** Only the matrix parameters that are away from their defaults, so routings
        not in use stay off. */
    void randomizeUsedMatrix (float amount);

    /** Group 0, group 1, then the used matrix parameters. */
    void randomizeAll (float amount);

    /** A new seed from the clock. */
    void reseed();

    /** A fixed seed, so a sequence of presses can be repeated. */
    void setSeed (juce::int64 seed);

    void setAmount (float newAmount) noexcept { amount = juce::jlimit (0.0f, 1.0f, newAmount); }
    float getAmount() const noexcept { return amount; }

    const juce::StringArray& getGroup (int group) const { return groups[(size_t) group]; }

private:
    void randomizeParameter (const juce::String& parameterID, float randomAmount);

    juce::AudioProcessorValueTreeState& tree;
    const bool skipGestures;
    std::array<juce::StringArray, groupCount> groups;
    juce::Random random { 1 };
    float amount = 1.0f;
};

} // namespace velm
