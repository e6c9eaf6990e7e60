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

/** Loads the built VST3 as a host does, prepared for stereo in and out.
    Adds a test failure with the loader's message and returns nullptr if it
    cannot be loaded. Call on the message thread (the test thread). */
inline std::unique_ptr<juce::AudioPluginInstance> loadBuiltPlugin (double sampleRate = 48000.0, int blockSize = 512)
{
    auto loaded = hosting::loadPlugin (builtPluginBundle(), sampleRate, blockSize);

    if (loaded.instance == nullptr)
        ADD_FAILURE() << loaded.error;

    return std::move (loaded.instance);
}

} // namespace corvane::test
