#pragma once

#include "common/PluginLoader.h"

#include <gtest/gtest.h>

#include <memory>

namespace corvane::test
{

/** The VST3 bundle built from this tree. */
inline juce::File builtPluginBundle()
{
    return juce::File (CORVANE_VST3_PATH);
}

/** The LV2 bundle built from this tree. */
inline juce::File builtLV2Bundle()
{
    return juce::File (CORVANE_LV2_PATH);
}

inline juce::File builtBundle (hosting::PluginFormat format)
{
    return format == hosting::PluginFormat::lv2 ? builtLV2Bundle() : builtPluginBundle();
}

/** Loads a built bundle as a host does, prepared for stereo in and out.
    Adds a test failure with the loader's message and returns nullptr if it
    cannot be loaded. Call on the message thread (the test thread). */
inline std::unique_ptr<juce::AudioPluginInstance> loadBuiltPlugin (hosting::PluginFormat format,
                                                                   double sampleRate = 48000.0,
                                                                   int blockSize = 512)
{
    auto loaded = hosting::loadPlugin (builtBundle (format), sampleRate, blockSize);

    if (loaded.instance == nullptr)
        ADD_FAILURE() << loaded.error;

    return std::move (loaded.instance);
}

/** The built VST3, loaded as above. */
inline std::unique_ptr<juce::AudioPluginInstance> loadBuiltPlugin (double sampleRate = 48000.0, int blockSize = 512)
{
    return loadBuiltPlugin (hosting::PluginFormat::vst3, sampleRate, blockSize);
}

} // namespace corvane::test
