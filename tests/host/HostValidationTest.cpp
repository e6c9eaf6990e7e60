// What a strict plug-in validator does to the built VST3: instances created
// and destroyed one after another and side by side, preparation at every
// common rate and block size, parameters changed from the message thread
// while another thread processes, exact state round trips, and the value/text
// conversions of every parameter probed. Throughout, the output has to be
// finite and free of denormals.

#include "common/BlockRenderer.h"
#include "common/HostedParameters.h"
#include "host/support/BuiltPlugin.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cfloat>
#include <cmath>
#include <thread>

namespace
{
using Plugin = std::unique_ptr<juce::AudioPluginInstance>;

/** Zero, or a normal finite number: no NaN, no infinity, no denormal. */
bool isCleanSample (float x)
{
    return x == 0.0f || (std::isfinite (x) && std::abs (x) >= FLT_MIN);
}

/** Where the first unclean sample is, or empty if there is none. */
std::string firstUncleanSample (const juce::AudioBuffer<float>& buffer)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! isCleanSample (buffer.getSample (ch, i)))
                return "channel " + std::to_string (ch) + " sample " + std::to_string (i) + " = " + std::to_string (buffer.getSample (ch, i));
    return {};
}

/** A sine with a little noise, continuing from `frame`. */
void fillInput (juce::AudioBuffer<float>& buffer, juce::int64 frame, juce::Random& random)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const auto t = (double) (frame + i);
            buffer.setSample (ch, i, 0.3f * (float) std::sin (0.021 * t * (ch + 1)) + 0.02f * (random.nextFloat() - 0.5f));
        }
}

/** The wrapper shows MIDI controllers as hidden parameters; they are not
    the plug-in's own and not part of its state. */
bool isMidiControllerParameter (const juce::AudioProcessorParameter& p)
{
    return p.getName (100).startsWith ("MIDI CC ");
}

std::vector<juce::AudioProcessorParameter*> ownParameters (juce::AudioProcessor& plugin)
{
    std::vector<juce::AudioProcessorParameter*> result;
    for (auto* p : plugin.getParameters())
        if (! isMidiControllerParameter (*p))
            result.push_back (p);
    return result;
}

void set (juce::AudioProcessor& plugin, const juce::String& id, double value)
{
    const auto error = corvane::hosting::setParameter (plugin, id, value);
    ASSERT_TRUE (error.isEmpty()) << error;
}

/** Every chain running with feedback, a resonant filter, every LFO routed
    somewhere: the busiest sound the plug-in makes. */
void makeBusy (juce::AudioProcessor& plugin)
{
    for (int n = 1; n <= 3; ++n)
    {
        const auto c = juce::String (n);
        set (plugin, "Chain_Bypass_" + juce::String (n - 1), 0.0);
        set (plugin, "Pitch_Shifter_" + c + "_Pitch", n == 2 ? -12.0 : 7.0);
        set (plugin, "Pitch_Shifter_" + c + "_Feedback", 70.0);
        set (plugin, "Delay_" + c + "_Time", 30.0 * n);
        set (plugin, "Delay_" + c + "_Feed", 90.0);
        set (plugin, "Delay_" + c + "_Mix", 50.0);
        set (plugin, "Delay_" + c + "_PingPong", n % 2);
    }
    set (plugin, "Filter_Res", 90.0);
    for (int n = 1; n <= 4; ++n)
        set (plugin, "LFO_" + juce::String (n) + "_Wave", n + 2);
    set (plugin, "Matrix_LFO_1_to_Filter_Cut", 80.0);
    set (plugin, "Matrix_LFO_2_to_Delay_1_Time", -50.0);
    set (plugin, "Matrix_LFO_3_to_Pitch_Shifter_2_Pitch", 40.0);
    set (plugin, "Matrix_LFO_4_to_LFO_1_Rate", 60.0);
}

/** Processes `numSamples` of input in blocks of the given sizes, in turn,
    never more than `maximumBlockSize`; adds a failure at the first unclean
    output and returns false then. */
bool processChecked (juce::AudioProcessor& plugin, int numSamples, int maximumBlockSize,
                     std::initializer_list<int> blockSizes, juce::Random& random, const juce::String& context)
{
    juce::AudioBuffer<float> storage (2, maximumBlockSize);
    juce::MidiBuffer midi;
    juce::int64 frame = 0;
    auto size = blockSizes.begin();

    while (frame < numSamples)
    {
        const auto length = juce::jmin (*size, maximumBlockSize, (int) (numSamples - frame));
        if (++size == blockSizes.end())
            size = blockSizes.begin();

        juce::AudioBuffer<float> block (storage.getArrayOfWritePointers(), 2, length);
        fillInput (block, frame, random);
        plugin.processBlock (block, midi);
        frame += length;

        if (const auto bad = firstUncleanSample (block); ! bad.empty())
        {
            ADD_FAILURE() << context << ": " << bad << " in the block at frame " << frame - length;
            return false;
        }
    }
    return true;
}

Plugin load (double rate = 48000.0, int blockSize = 512)
{
    auto plugin = corvane::test::loadBuiltPlugin (rate, blockSize);
    if (plugin == nullptr)
        throw std::runtime_error ("the built plug-in did not load");
    return plugin;
}
} // namespace

//==============================================================================
TEST (HostValidation, InstancesComeAndGoOneAtATimeAndSeveralAtOnce)
{
    juce::Random random (1);

    for (int round = 0; round < 4; ++round)
    {
        auto plugin = load();
        if (round % 2 == 1)
            makeBusy (*plugin);
        processChecked (*plugin, 4096, 512, { 512 }, random, "instance " + juce::String (round));
        if (round == 3)
            plugin->releaseResources(); // the others are destroyed while still prepared
    }

    std::vector<Plugin> instances;
    for (int i = 0; i < 3; ++i)
        instances.push_back (load (44100.0 * (i + 1) / 2 + 22050.0, 256));
    makeBusy (*instances[1]);

    for (int pass = 0; pass < 3; ++pass)
        for (size_t i = 0; i < instances.size(); ++i)
            processChecked (*instances[i], 2048, 256, { 256, 100 }, random, "side by side, instance " + juce::String ((int) i));

    // Torn down out of creation order, the last one processing on.
    instances[1].reset();
    instances[0].reset();
    processChecked (*instances[2], 2048, 256, { 256 }, random, "the last instance");
    instances.clear();
}

TEST (HostValidation, PreparesAtEveryRateAndBlockSizeWithAndWithoutReleasingBetween)
{
    auto plugin = load (44100.0, 64);
    makeBusy (*plugin);
    juce::Random random (2);

    for (const auto release : { false, true })
        for (const auto rate : { 44100.0, 48000.0, 96000.0 })
            for (const auto blockSize : { 64, 128, 256, 512, 1024 })
            {
                // As a host does: prepareToPlay alone. (JUCE's VST3 hosting
                // skips a prepare whose rate and size it has already been
                // told, so nothing else may announce them first.)
                if (release)
                    plugin->releaseResources();
                plugin->prepareToPlay (rate, blockSize);

                // Full blocks, odd ones, a single sample and a near-full one.
                const auto context = juce::String (rate) + " Hz, block " + juce::String (blockSize) + (release ? ", released" : "");
                processChecked (*plugin, (int) (rate * 0.15), blockSize, { blockSize, blockSize / 2 + 1, 1, blockSize - 1, 17 },
                                random, context);
            }
}

TEST (HostValidation, ParametersChangeOnTheMessageThreadWhileAnotherThreadProcessesInSmallSubBlocks)
{
    constexpr int blockSize = 512, subBlock = 32;
    constexpr int rounds = 12;           // every parameter gets this many random values
    constexpr long minimumBlocks = 300;  // processed however slow the machine

    auto plugin = load (48000.0, blockSize);
    makeBusy (*plugin);
    const auto& parameters = plugin->getParameters();

    std::atomic<bool> changing { true };
    std::atomic<long> blocks { 0 };
    std::string failure;

    std::thread audio ([&]
    {
        juce::Random random (3);
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        juce::int64 frame = 0;
        while (changing.load() || blocks.load() < minimumBlocks)
        {
            fillInput (buffer, frame, random);
            for (int start = 0; start < blockSize; start += subBlock)
            {
                juce::AudioBuffer<float> part (buffer.getArrayOfWritePointers(), 2, start, subBlock);
                plugin->processBlock (part, midi);
            }
            frame += blockSize;
            if (const auto bad = firstUncleanSample (buffer); ! bad.empty())
            {
                failure = bad + " at frame " + std::to_string (frame);
                break;
            }
            ++blocks;
        }
    });

    juce::Random random (4);
    for (int round = 0; round < rounds; ++round)
    {
        for (auto* p : parameters)
        {
            p->beginChangeGesture();
            p->setValueNotifyingHost (random.nextFloat());
            p->endChangeGesture();
        }
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }
    changing = false;
    audio.join();

    EXPECT_TRUE (failure.empty()) << failure;
    EXPECT_GE (blocks.load(), minimumBlocks);
}

TEST (HostValidation, StateComesBackExactlyAfterEveryParameterWasRandomised)
{
    auto plugin = load();
    const auto parameters = ownParameters (*plugin);
    juce::Random random (5);

    // A state worth keeping: every parameter somewhere random, a while of audio.
    for (auto* p : parameters)
        p->setValueNotifyingHost (random.nextFloat());
    processChecked (*plugin, 9600, 512, { 512 }, random, "before saving");

    juce::MemoryBlock saved;
    plugin->getStateInformation (saved);

    // The host keeps the values it sent; the plug-in snaps them to each
    // parameter's steps. A restore makes the host read the plug-in's own.
    plugin->setStateInformation (saved.getData(), (int) saved.getSize());
    std::vector<float> values;
    juce::StringArray texts;
    for (auto* p : parameters)
    {
        values.push_back (p->getValue());
        texts.add (p->getCurrentValueAsText());
    }
    juce::MemoryBlock resaved;
    plugin->getStateInformation (resaved);
    EXPECT_TRUE (resaved == saved) << "restoring a state and saving it again changes it";

    for (auto* p : parameters)
        p->setValueNotifyingHost (random.nextFloat());
    processChecked (*plugin, 4800, 512, { 512 }, random, "randomised");

    plugin->setStateInformation (saved.getData(), (int) saved.getSize());
    for (size_t i = 0; i < parameters.size(); ++i)
    {
        EXPECT_EQ (parameters[i]->getValue(), values[i]) << parameters[i]->getName (100);
        EXPECT_EQ (parameters[i]->getCurrentValueAsText(), texts[(int) i]) << parameters[i]->getName (100);
    }

    juce::MemoryBlock again;
    plugin->getStateInformation (again);
    EXPECT_TRUE (again == saved) << "the state saved after restoring differs from the one restored";
    processChecked (*plugin, 9600, 512, { 512 }, random, "after restoring");

    // A fresh instance takes the same state and gives it back unchanged.
    auto fresh = load();
    fresh->setStateInformation (saved.getData(), (int) saved.getSize());
    juce::MemoryBlock fromFresh;
    fresh->getStateInformation (fromFresh);
    EXPECT_TRUE (fromFresh == saved) << "a fresh instance does not give back the state it was given";
    const auto freshParameters = ownParameters (*fresh);
    ASSERT_EQ (freshParameters.size(), parameters.size());
    for (size_t i = 0; i < parameters.size(); ++i)
        EXPECT_EQ (freshParameters[i]->getValue(), values[i]) << parameters[i]->getName (100);
}

TEST (HostValidation, ValueTextConversionsHoldForRandomValuesAndSurviveNonsense)
{
    auto plugin = load();
    juce::Random random (6);

    const juce::String nonsense[] = {
        "", " ", "abc", "nan", "NaN %", "-nan", "inf", "-inf", "1e300", "-1e300", "1e-300", "0x7f", "--5", "+",
        "9999999999999999999999", "-0", "%", "dB", "1/0", "8 BARS BARS", juce::String::repeatedString ("9", 400),
        juce::CharPointer_UTF8 ("\xe2\x88\x9e"), // the infinity sign
    };

    for (auto* p : plugin->getParameters())
    {
        const auto name = p->getName (100);

        // The wrapper's hidden controller parameters are JUCE's, not the
        // plug-in's: they get a light pass over their own texts only.
        const auto own = ! isMidiControllerParameter (*p);
        const auto probes = own ? 40 : 2;

        for (int k = 0; k < probes; ++k)
        {
            const auto value = k == 0 ? 0.0f : k == 1 ? 1.0f : k == 2 ? p->getDefaultValue() : random.nextFloat();
            const auto text = p->getText (value, 1024);
            ASSERT_TRUE (text.isNotEmpty()) << name << " at " << value;

            const auto readBack = p->getValueForText (text);
            ASSERT_TRUE (readBack >= 0.0f && readBack <= 1.0f) << name << ": \"" << text << "\" reads as " << readBack;

            // The parameters have no text-to-value function of their own, so
            // a host's text is read for the number it starts with: a number
            // shown reads back as the same number shown. Names ("SQUARE",
            // "NOTCH", and the divisions "1/8d", "4 BARS" although they start
            // with a digit) are not read back.
            const auto namesADivision = text.containsChar ('/') || text.contains ("BAR");
            if (! namesADivision && text.containsAnyOf ("0123456789") && juce::String ("+-.0123456789").containsChar (text[0]))
            {
                EXPECT_EQ (p->getText (readBack, 1024), text) << name << ": \"" << text << "\" reads as " << readBack;
            }
        }

        if (! own)
            continue;

        for (const auto& text : nonsense)
        {
            const auto v = p->getValueForText (text);
            EXPECT_TRUE (v >= 0.0f && v <= 1.0f) << name << ": \"" << text << "\" reads as " << v;
            if (v >= 0.0f && v <= 1.0f)
            {
                EXPECT_TRUE (p->getText (v, 1024).isNotEmpty()) << name;
            }
        }
    }
}
