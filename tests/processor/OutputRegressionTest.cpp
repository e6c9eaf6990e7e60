// Renders a fixed set of configurations through the whole processor and
// compares the output with reference renders kept in tests/data/output-regression,
// so that work on the audio path (speed-ups above all) cannot change the sound
// by more than float rounding.
//
// After a deliberate change of the sound, regenerate the references with
//   CORVANE_REGENERATE_REFERENCE=1 corvane_unit_tests --gtest_filter='*OutputRegression*'
// and commit the new files together with the change.

#include "support/ReferenceConfigurations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>

using namespace corvane::test;
using namespace corvane::test::reference;

namespace
{
constexpr int renderFrames = 6000;
constexpr int storedStride = 3; // odd, so stored frames do not line up with power-of-two block sizes
constexpr int storedFrames = renderFrames / storedStride;
constexpr int fileMagic = 0x524f5643; // "CVOR"
constexpr int fileVersion = 1;

// Float rounding only: reordered or fused arithmetic, never a different sound.
constexpr double tolerance = 1.0e-5;

struct Render
{
    std::array<std::vector<float>, 2> stored; // every storedStride-th frame
    std::array<double, 2> rms {};
};

Render render (const Configuration& c)
{
    CorvaneAudioProcessor processor;
    c.setUp (processor);
    processor.prepareToPlay (c.rate, c.blockSize);

    juce::AudioBuffer<float> buffer (2, c.blockSize);
    juce::MidiBuffer midi;
    std::array<TestSignal, 2> signals { TestSignal (c.rate, 0), TestSignal (c.rate, 1) };
    Render result;
    std::array<double, 2> sumOfSquares {};

    for (int start = 0; start < renderFrames; start += c.blockSize)
    {
        const auto n = juce::jmin (c.blockSize, renderFrames - start);
        buffer.setSize (2, n, false, false, true);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < n; ++i)
                buffer.setSample (ch, i, signals[(size_t) ch].next());

        processor.processBlock (buffer, midi);

        for (int ch = 0; ch < 2; ++ch)
        {
            for (int i = 0; i < n; ++i)
            {
                const auto y = buffer.getSample (ch, i);
                sumOfSquares[(size_t) ch] += (double) y * y;
                if ((start + i) % storedStride == 0)
                    result.stored[(size_t) ch].push_back (y);
            }
        }
    }

    for (size_t ch = 0; ch < 2; ++ch)
        result.rms[ch] = std::sqrt (sumOfSquares[ch] / renderFrames);
    return result;
}

//==============================================================================
juce::File referenceFile (const char* name)
{
    // The factory presets' folder is the one absolute path the test binary
    // is given; the references live beside the tests in the same repository.
    return juce::File (CORVANE_FACTORY_PRESETS).getParentDirectory().getParentDirectory()
        .getChildFile ("tests/data/output-regression").getChildFile (juce::String (name) + ".bin");
}

bool write (const Render& r, const juce::File& file)
{
    juce::MemoryOutputStream out;
    out.writeInt (fileMagic);
    out.writeInt (fileVersion);
    out.writeInt (renderFrames);
    out.writeInt (storedStride);
    out.writeInt (storedFrames);
    for (size_t ch = 0; ch < 2; ++ch)
        out.writeDouble (r.rms[ch]);
    for (size_t ch = 0; ch < 2; ++ch)
        for (auto v : r.stored[ch])
            out.writeFloat (v);

    return file.getParentDirectory().createDirectory() && file.replaceWithData (out.getData(), out.getDataSize());
}

std::optional<Render> read (const juce::File& file)
{
    juce::MemoryBlock data;
    if (! file.loadFileAsData (data))
        return std::nullopt;

    juce::MemoryInputStream in (data, false);
    if (in.readInt() != fileMagic || in.readInt() != fileVersion || in.readInt() != renderFrames
        || in.readInt() != storedStride || in.readInt() != storedFrames)
        return std::nullopt;

    Render r;
    for (size_t ch = 0; ch < 2; ++ch)
        r.rms[ch] = in.readDouble();
    for (size_t ch = 0; ch < 2; ++ch)
        for (int i = 0; i < storedFrames; ++i)
            r.stored[ch].push_back (in.readFloat());

    if (in.getNumBytesRemaining() != 0)
        return std::nullopt;
    return r;
}

bool withinTolerance (double actual, double expected)
{
    return std::abs (actual - expected) <= tolerance * juce::jmax (1.0, std::abs (expected));
}

class OutputRegressionTest : public ::testing::TestWithParam<Configuration> {};
} // namespace

TEST_P (OutputRegressionTest, OutputMatchesTheReferenceRender)
{
    const auto& c = GetParam();
    const auto file = referenceFile (c.name);
    const auto actual = render (c);

    ASSERT_EQ (actual.stored[0].size(), (size_t) storedFrames);

    const auto* regenerate = std::getenv ("CORVANE_REGENERATE_REFERENCE");
    if (regenerate != nullptr && juce::String (regenerate) == "1")
    {
        ASSERT_TRUE (write (actual, file)) << file.getFullPathName();
        GTEST_SKIP() << "reference written to " << file.getFullPathName();
    }

    const auto expected = read (file);
    ASSERT_TRUE (expected.has_value()) << "missing or unreadable reference " << file.getFullPathName();

    for (size_t ch = 0; ch < 2; ++ch)
    {
        // A silent or exploding render would make the sample comparison below meaningless.
        EXPECT_GT (expected->rms[ch], 1.0e-3) << "channel " << ch;
        EXPECT_LT (expected->rms[ch], 4.0) << "channel " << ch;
        EXPECT_TRUE (withinTolerance (actual.rms[ch], expected->rms[ch]))
            << "channel " << ch << " RMS " << actual.rms[ch] << ", reference " << expected->rms[ch];

        int mismatches = 0, firstMismatch = -1;
        double worst = 0.0;
        for (size_t i = 0; i < (size_t) storedFrames; ++i)
        {
            const auto a = (double) actual.stored[ch][i];
            const auto e = (double) expected->stored[ch][i];
            worst = juce::jmax (worst, std::abs (a - e));
            if (! withinTolerance (a, e) || std::isnan (a))
            {
                ++mismatches;
                if (firstMismatch < 0)
                    firstMismatch = (int) i * storedStride;
            }
        }

        EXPECT_EQ (mismatches, 0) << "channel " << ch << ": first differing frame " << firstMismatch
                                  << ", largest difference " << worst;
    }
}

INSTANTIATE_TEST_SUITE_P (Renders, OutputRegressionTest, ::testing::ValuesIn (configurations),
                          [] (const auto& info) { return std::string (info.param.name); });
