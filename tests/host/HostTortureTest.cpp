// A torture session: three instances of the built VST3 with audio running on
// its own thread, every parameter of every instance moved at random in every
// block (a tenth of the moves jump to an end of the range), MIDI-learned
// controllers moving, while the message thread changes programs, moves states
// between instances, loads presets, presses the randomizer and opens,
// resizes and closes editors. A few seconds in the test run;
// CORVANE_TORTURE_SECONDS makes it as long as wanted.

#include "common/PluginState.h"
#include "host/support/BuiltPlugin.h"
#include "support/AudioThreadGuard.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <thread>

namespace corvane::test
{
namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 256;
constexpr int numInstances = 3;
constexpr float inputPeak = 0.5f;
constexpr int firstLearnedController = 20, numLearnedControllers = 8;

/** The most any output sample can reach from an input of peak a, worked out
    from the loop gains (a runaway or a broken loop shows as more):
    - pitch shifter: what its feedback writes back is clipped to ±1, so a
      stored frame is at most a + 1; its four heads are summed at 0.45 each
      and the equal-power crossfade gains are at most 1: ≤ 1.8 (a + 1) + a;
    - delay: feedback at most 0.96 (and ping-pong crosses at the same
      gain), so a line holds at most 1 / (1 − 0.96) = 25 times its input; with
      the dry part, ≤ 26 times its input;
    - gainer at most 0 dB, panner at most 1 per side;
    so a chain gives c(a) = 26 (2.8 a + 1.8). In series, chain 2 takes chain
    1's output and chain 3 the sum of both: c1 = c(a), c2 = c(c1),
    c3 = c(c1 + c2). The filter's resonance is at most Q = 10 (peak gain
    10), doubled for coefficients that jump every block; the global gain at
    most +12 dB; the dry part adds a; the DC blocker's step response at most
    doubles. */
double outputBound (double a)
{
    const auto chain = [] (double x) { return 26.0 * (2.8 * x + 1.8); };
    const auto c1 = chain (a), c2 = chain (c1), c3 = chain (c1 + c2);
    const auto wet = (c1 + c2 + c3) * 10.0 * 2.0 * juce::Decibels::decibelsToGain (12.0);
    return 2.0 * (wet + a);
}

double tortureSeconds()
{
    const auto text = juce::SystemStats::getEnvironmentVariable ("CORVANE_TORTURE_SECONDS", {});
    return text.isEmpty() ? 4.0 : juce::jmax (1.0, text.getDoubleValue());
}

void settle (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

struct Instance
{
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::atomic<bool> held { false }; // no automation or controllers while a check runs on it
    std::atomic<int> blocksDone { 0 };
    std::atomic<int> programChanges { 0 }; // the preset a program change loads is read on the audio thread, by design
};

/** What the audio thread saw. */
struct AudioReport
{
    long blocks = 0, nonFinite = 0, overBound = 0, dirtyBlocks = 0, allocatingBlocks = 0, programChangeBlocks = 0;
    double peak = 0.0;
    AudioThreadActivity firstDirty; // the first block that allocated, waited or touched a file
    AllocationStacks firstDirtyStacks; // where its allocations came from, the hosts' share's among them
    AllocationStacks baselineStacks;   // where a quiet block's own come from
    long maximumLocks = 0;
    int baselineLocks = 0;
    int baselineAllocations = 0;
};

class HostTortureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Programs are the presets of the MIDI folder.
        const auto midi = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Velmora/Presets/Corvane/MIDI");
        midi.createDirectory();
        for (const auto& entry : juce::RangedDirectoryIterator (juce::File (CORVANE_FACTORY_PRESETS).getChildFile ("MIDI"), false, "*.cvp"))
            entry.getFile().copyFileTo (midi.getChildFile (entry.getFile().getFileName()));
        for (const auto& entry : juce::RangedDirectoryIterator (juce::File (CORVANE_FACTORY_PRESETS), true, "*.cvp"))
            presets.add (entry.getFile());

        for (auto& instance : instances)
        {
            instance.plugin = loadBuiltPlugin (rate, blockSize);
            ASSERT_NE (instance.plugin, nullptr);
            for (auto* parameter : instance.plugin->getParameters())
                if (parameter->isAutomatable())
                    automatable[(size_t) (&instance - instances.data())].push_back (parameter);
            ASSERT_GE (automatable[(size_t) (&instance - instances.data())].size(), (size_t) 333);
        }
    }

    void TearDown() override
    {
        for (auto& instance : instances)
        {
            closeEditor (instance);
            if (instance.plugin != nullptr)
                instance.plugin->releaseResources();
            instance.plugin.reset();
        }
    }

    static void closeEditor (Instance& instance)
    {
        if (instance.editor == nullptr)
            return;
        // The test host's window for the plug-in's editor (JUCE's XEmbed
        // component) answers a resize with a message to itself that holds a
        // plain pointer to it; deleted with one still queued, the host would
        // crash when the message arrives. Let the queue run dry first, as a
        // host's own message loop would between a resize and a close.
        settle (50);
        instance.editor->removeFromDesktop();
        instance.editor.reset();
    }

    /** Waits until the audio thread has finished two blocks of the instance,
        so nothing it started before is still on its way. */
    void waitForTwoBlocks (Instance& instance)
    {
        const auto start = instance.blocksDone.load();
        for (int i = 0; i < 2000 && instance.blocksDone.load() < start + 2; ++i)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    /** Maps eight controllers to parameters picked at random, through the
        state (where the plug-in keeps its MIDI map). */
    void learnControllers (Instance& instance, juce::Random& random)
    {
        const auto block = hosting::getComponentState (*instance.plugin);
        auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
        ASSERT_NE (xml, nullptr);
        if (auto* old = xml->getChildByName ("Corvane_MIDI_MAP"))
            xml->removeChildElement (old, true);
        auto* map = new juce::XmlElement ("Corvane_MIDI_MAP");
        const auto& parameters = instance.plugin->getParameters();
        for (int n = 0; n < numLearnedControllers; ++n)
            if (auto* withID = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameters[random.nextInt (parameters.size())]))
                map->createNewChildElement (withID->paramID)->setAttribute ("cc", firstLearnedController + n);
        xml->insertChildElement (map, xml->getNumChildElements() - 1);
        juce::MemoryBlock learned;
        juce::AudioProcessor::copyXmlToBinary (*xml, learned);
        hosting::setComponentState (*instance.plugin, learned);
    }

    void audioThread (std::atomic<bool>& stop, AudioReport& report)
    {
        juce::Random random (7);
        juce::AudioBuffer<float> audio (2, blockSize);
        const auto bound = outputBound (inputPeak);
        long frame = 0;

        auto fillInput = [&] {
            for (int i = 0; i < blockSize; ++i, ++frame)
            {
                const auto sine = 0.25f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * (double) frame / rate);
                const auto noise = 0.25f * (random.nextFloat() * 2.0f - 1.0f);
                audio.setSample (0, i, sine + noise);
                audio.setSample (1, i, (frame / 24000) % 2 == 0 ? noise : -sine);
            }
        };

        // The hosts' own share of every block, counted on quiet blocks first:
        // the wrappers take the plug-in's callback lock. A quiet block
        // allocates nothing, host and plug-in together (JUCE 7.0.5's VST3
        // wrapper copied each input bus's channel map by value on every block
        // until the plug-in was built against a patched copy of that header:
        // CMakeLists.txt). AudioThreadGuardTest holds the plug-in's own
        // callback to none.
        for (int warmUp = 0; warmUp < 20; ++warmUp)
            for (auto& instance : instances)
            {
                fillInput();
                juce::MidiBuffer none;
                ScopedAudioThreadGuard guard (0);
                instance.plugin->processBlock (audio, none);
                if (warmUp >= 10)
                {
                    report.baselineLocks = juce::jmax (report.baselineLocks, (int) guard.activity().locks);
                    report.baselineAllocations = juce::jmax (report.baselineAllocations, (int) guard.activity().allocations);
                    if (report.baselineStacks.numStacks == 0)
                        report.baselineStacks = guard.allocationStacks();
                }
            }

        juce::MidiBuffer midi;
        std::array<int, numInstances> programChangesSeen {};
        while (! stop.load())
        {
            for (auto& instance : instances)
            {
                auto& seen = programChangesSeen[(size_t) (&instance - instances.data())];
                const auto loadsProgram = instance.programChanges.load() != seen;
                seen = instance.programChanges.load();
                fillInput();
                midi.clear();
                if (! instance.held.load())
                {
                    for (auto* parameter : automatable[(size_t) (&instance - instances.data())])
                    {
                        const auto jump = random.nextInt (10) == 0;
                        parameter->setValue (jump ? (random.nextBool() ? 1.0f : 0.0f) : random.nextFloat());
                    }
                    for (int n = 0; n < numLearnedControllers; ++n)
                        midi.addEvent (juce::MidiMessage::controllerEvent (1 + random.nextInt (16), firstLearnedController + n, random.nextInt (128)),
                                       random.nextInt (blockSize));
                }

                AudioThreadActivity activity;
                AllocationStacks stacks;
                {
                    // Every allocation's stack, the hosts' share's too: which
                    // of a block's allocations is the extra one is not known
                    // in advance (and a quiet block walks its stack once).
                    ScopedAudioThreadGuard guard (0);
                    instance.plugin->processBlock (audio, midi);
                    activity = guard.activity();
                    if (activity.allocations > report.baselineAllocations)
                        stacks = guard.allocationStacks();
                }
                instance.blocksDone.fetch_add (1);
                ++report.blocks;

                // Locks are reported, not failed: JUCE's wrappers take each
                // changed parameter's listener lock (uncontended) on both
                // sides, so with every parameter moving every block the count
                // says how busy the hosts are, not whether the plug-in waits.
                report.maximumLocks = juce::jmax (report.maximumLocks, activity.locks);
                const auto dirty = activity.waits + activity.fileAccesses > 0;
                const auto allocatesMore = activity.allocations > report.baselineAllocations;
                if (loadsProgram)
                    ++report.programChangeBlocks;
                else if (dirty || allocatesMore)
                {
                    if (report.dirtyBlocks + report.allocatingBlocks == 0)
                    {
                        report.firstDirty = activity;
                        report.firstDirtyStacks = stacks;
                    }
                    report.dirtyBlocks += dirty ? 1 : 0;
                    report.allocatingBlocks += allocatesMore ? 1 : 0;
                }

                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < blockSize; ++i)
                    {
                        const auto s = audio.getSample (ch, i);
                        if (! std::isfinite (s))
                            ++report.nonFinite;
                        else
                        {
                            report.peak = juce::jmax (report.peak, (double) std::abs (s));
                            if (std::abs (s) > bound)
                                ++report.overBound;
                        }
                    }
            }
        }
    }

    std::array<Instance, numInstances> instances;
    juce::Array<juce::File> presets;

    // What a host's automation moves: the plug-in's own parameters. Not the
    // program list's parameter (a host changes programs through the list, as
    // the message thread does here; moved at random every block it would load
    // a preset on every move) nor the wrapper's stand-ins for MIDI
    // controllers (those arrive as MIDI here).
    std::array<std::vector<juce::AudioProcessorParameter*>, numInstances> automatable;
};
} // namespace

TEST_F (HostTortureTest, ThreeInstancesWithEverythingAtOnce)
{
    juce::Random random (2222);
    for (auto& instance : instances)
        learnControllers (instance, random);

    // The randomizer is pressed on a screen that holds the editor at its base size.
    const auto canClick = juce::File ("/usr/bin/xdotool").existsAsFile() && juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty()
                       && juce::Desktop::getInstance().getDisplays().getTotalBounds (true).contains (juce::Rectangle<int> (840, 660));

    std::atomic<bool> stop { false };
    AudioReport report;
    std::thread audio ([&] { audioThread (stop, report); });

    std::map<juce::String, int> done;
    juce::StringArray stateMismatches;
    const auto seconds = tortureSeconds();
    const auto end = juce::Time::getMillisecondCounterHiRes() + seconds * 1000.0;
    while (juce::Time::getMillisecondCounterHiRes() < end)
    {
        auto& instance = instances[(size_t) random.nextInt (numInstances)];
        switch (random.nextInt (7))
        {
            case 0:
                if (const auto n = instance.plugin->getNumPrograms(); n > 1)
                {
                    instance.programChanges.fetch_add (1);
                    instance.plugin->setCurrentProgram (random.nextInt (n));
                    ++done["program changes"];
                }
                break;

            case 1:
            {
                // Restored into another instance, a state saves as it was saved.
                auto& other = instances[(size_t) ((&instance - instances.data() + 1 + random.nextInt (numInstances - 1)) % numInstances)];
                instance.held = true;
                other.held = true;
                waitForTwoBlocks (instance);
                waitForTwoBlocks (other);
                // The test host passes parameter values between the plug-in's
                // two halves on its message thread; let it, so nothing from
                // before the move is still on its way.
                settle (50);
                const auto saved = hosting::getComponentState (*instance.plugin);
                hosting::setComponentState (*other.plugin, saved);
                waitForTwoBlocks (other);
                settle (50);
                waitForTwoBlocks (other);
                if (hosting::getComponentState (*other.plugin) != saved)
                    stateMismatches.add (juce::String (saved.getSize()) + " bytes");
                instance.held = false;
                other.held = false;
                ++done["states moved"];
                break;
            }

            case 2:
            {
                const auto preset = hosting::presetFileToState (presets[random.nextInt (presets.size())]);
                if (preset.error.isEmpty())
                    hosting::setComponentState (*instance.plugin, preset.state);
                ++done["preset loads"];
                break;
            }

            case 3:
                if (instance.editor == nullptr)
                {
                    instance.editor.reset (instance.plugin->createEditorIfNeeded());
                    if (instance.editor != nullptr)
                    {
                        instance.editor->setTopLeftPosition (20 + random.nextInt (200), 20 + random.nextInt (100));
                        instance.editor->setVisible (true);
                        instance.editor->addToDesktop (0);
                        ++done["editors opened"];
                    }
                }
                else
                {
                    closeEditor (instance);
                    ++done["editors closed"];
                }
                break;

            case 4:
                if (instance.editor != nullptr)
                {
                    const auto width = 420 + random.nextInt (841);
                    instance.editor->setSize (width, width * 660 / 840);
                    ++done["editor resizes"];
                }
                break;

            case 5:
                // The randomizer's ALL button, clicked on the instance's own
                // editor; held meanwhile, so a change is the randomizer's.
                // Counted rather than checked: through the test host's
                // embedded window on a bare X server a click does not always
                // arrive (the randomizer itself is checked in the editor tests).
                if (canClick && instance.editor != nullptr && done["randomizer presses"] < seconds)
                {
                    instance.held = true;
                    // At its base size in the corner, with the others closed
                    // (a bare X server has no window manager to raise it
                    // reliably), the click lands on it.
                    for (auto& another : instances)
                        if (&another != &instance)
                            closeEditor (another);
                    instance.editor->setTopLeftPosition (0, 0);
                    instance.editor->setSize (840, 660);
                    instance.editor->toFront (true);
                    settle (300);
                    waitForTwoBlocks (instance);
                    const auto before = hosting::getComponentState (*instance.plugin);
                    const auto origin = instance.editor->getScreenPosition();
                    const auto scale = (float) instance.editor->getWidth() / 840.0f;
                    juce::ChildProcess click;
                    const auto at = juce::String (origin.x + juce::roundToInt (792 * scale)) + " " + juce::String (origin.y + juce::roundToInt (447 * scale));
                    // The pointer comes in from outside, as a hand's would: a window
                    // that opened under a resting pointer is not told it is there.
                    if (click.start ("/usr/bin/xdotool mousemove 1000 1000 sleep 0.1 mousemove " + at + " sleep 0.1 click 1"))
                        click.waitForProcessToFinish (5000);
                    settle (200);
                    waitForTwoBlocks (instance);
                    if (hosting::getComponentState (*instance.plugin) != before)
                        ++done["randomizer presses that changed the state"];
                    instance.held = false;
                    ++done["randomizer presses"];
                }
                break;

            default:
                ++done["idle spells"];
                break;
        }
        settle (5 + random.nextInt (20));
    }

    stop = true;
    audio.join();

    juce::String summary;
    for (const auto& [what, count] : done)
        summary << what << " " << count << ", ";
    std::cout << "torture: " << seconds << " s, " << report.blocks << " blocks, " << summary
              << "output peak " << report.peak << " (bound " << outputBound (inputPeak) << "), locks per block: "
              << report.baselineLocks << " quiet, at most " << report.maximumLocks << " with every parameter moving; "
              << report.programChangeBlocks << " blocks loading a program; allocations per quiet block " << report.baselineAllocations
              << ", blocks allocating more " << report.allocatingBlocks << std::endl;

    EXPECT_EQ (report.nonFinite, 0);
    EXPECT_EQ (report.overBound, 0) << "peak " << report.peak;
    EXPECT_GT (report.blocks, 100);
    EXPECT_TRUE (stateMismatches.isEmpty()) << stateMismatches.joinIntoString (", ");
    if (ScopedAudioThreadGuard::watches)
    {
        EXPECT_EQ (report.baselineAllocations, 0) << "a quiet block allocates:\n" << report.baselineStacks.describe();
        EXPECT_EQ (report.dirtyBlocks, 0) << "the first: " << report.firstDirty.describe() << "\n" << report.firstDirtyStacks.describe();
        EXPECT_EQ (report.allocatingBlocks, 0) << report.allocatingBlocks << " blocks allocated beyond the hosts' share; the first: "
                                               << report.firstDirty.describe() << "\n" << report.firstDirtyStacks.describe()
                                               << "a quiet block's own:\n" << report.baselineStacks.describe();
    }
}

} // namespace corvane::test
