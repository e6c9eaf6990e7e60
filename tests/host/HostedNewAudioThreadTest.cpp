// A host may hand the audio to a thread the plug-in has never run on at any
// time: a device restart, an offline render, a worker pool that grows. The
// first block there, parameter changes included, must allocate no more than
// a block on a thread the plug-in knows well.

#include "host/support/BuiltPlugin.h"
#include "support/AudioThreadGuard.h"

#include <thread>

namespace corvane::test
{
namespace
{
constexpr int blockSize = 256;

struct Block
{
    AudioThreadActivity activity;
    AllocationStacks stacks;
};
} // namespace

TEST (HostedNewAudioThread, FirstBlockWithParameterChangesAllocatesNoMoreThanLaterOnes)
{
    if (! ScopedAudioThreadGuard::watches)
        GTEST_SKIP() << "this build cannot watch the C library's calls";

    auto plugin = loadBuiltPlugin (48000.0, blockSize);
    ASSERT_NE (plugin, nullptr);
    // The plug-in's own parameters, as a host's automation moves them (the
    // program list's parameter would load a preset).
    std::vector<juce::AudioProcessorParameter*> automatable;
    for (auto* parameter : plugin->getParameters())
        if (parameter->isAutomatable())
            automatable.push_back (parameter);
    ASSERT_FALSE (automatable.empty());

    juce::AudioBuffer<float> audio (2, blockSize);
    juce::MidiBuffer midi;
    auto blockMovingEverything = [&] (float value)
    {
        for (auto* parameter : automatable)
            parameter->setValue (value);
        audio.clear();
        Block block;
        {
            ScopedAudioThreadGuard guard (0);
            plugin->processBlock (audio, midi);
            block.activity = guard.activity();
            block.stacks = guard.allocationStacks();
        }
        return block;
    };

    Block known, first;
    std::thread ([&] {
        for (int n = 0; n < 4; ++n)
            known = blockMovingEverything (n % 2 == 0 ? 0.25f : 0.75f);
    }).join();
    std::thread ([&] { first = blockMovingEverything (0.5f); }).join();

    EXPECT_LE (first.activity.allocations, known.activity.allocations)
        << "on a new thread:\n" << first.stacks.describe() << "on a known one:\n" << known.stacks.describe();
    EXPECT_EQ (first.activity.waits + first.activity.fileAccesses, 0) << first.activity.describe();

    plugin->releaseResources();
}

} // namespace corvane::test
