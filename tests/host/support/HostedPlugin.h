#pragma once

#include "common/BlockRenderer.h"
#include "common/HostedParameters.h"
#include "host/support/BuiltPlugin.h"

#include <gtest/gtest.h>

#include <complex>

namespace corvane::test
{

/** The built Corvane.vst3, loaded and prepared as a DAW would. */
class HostedPluginTest : public ::testing::Test
{
protected:
    static constexpr double rate = 44100.0;
    static constexpr int blockSize = 512;

    void SetUp() override
    {
        plugin = loadBuiltPlugin (rate, blockSize);
        ASSERT_NE (plugin, nullptr);
    }

    void TearDown() override
    {
        if (plugin != nullptr)
            plugin->releaseResources();
        plugin.reset();
    }

    void set (const juce::String& id, double value)
    {
        const auto error = hosting::setParameter (*plugin, id, value);
        ASSERT_TRUE (error.isEmpty()) << error.toStdString();
    }

    juce::AudioProcessorParameter& parameter (const juce::String& id)
    {
        auto* p = hosting::findParameter (*plugin, id);
        if (p == nullptr)
            throw std::runtime_error (("no hosted parameter " + id).toStdString());
        return *p;
    }

    /** Output RMS over input RMS for a steady sine, after the ramps settle. */
    double steadyGain (double frequency, float amplitude = 0.25f)
    {
        constexpr int settle = 44100 * 2, measured = 8192;
        juce::AudioBuffer<float> audio (2, settle + measured);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < audio.getNumSamples(); ++i)
                audio.setSample (ch, i, amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * frequency * i / rate));

        const auto inputRms = audio.getRMSLevel (0, settle, measured);
        hosting::renderInBlocks (*plugin, audio, blockSize);
        return audio.getRMSLevel (0, settle, measured) / inputRms;
    }

    /** Magnitude of the output DC blocker at a frequency, worked out from its
        transfer function (1 - z^-1) / (1 - c z^-1). */
    static double dcBlockerMagnitude (double frequency)
    {
        const auto c = 1.0 - 126.0 / rate;
        const auto z1 = std::polar (1.0, -2.0 * juce::MathConstants<double>::pi * frequency / rate);
        return std::abs ((1.0 - z1) / (1.0 - c * z1));
    }

    std::unique_ptr<juce::AudioPluginInstance> plugin;
};

} // namespace corvane::test
