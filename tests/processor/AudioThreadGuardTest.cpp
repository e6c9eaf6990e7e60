#include "support/AudioThreadGuard.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <functional>
#include <mutex>

#include <fcntl.h>
#include <unistd.h>

using namespace corvane::test;

//==============================================================================
// The guard itself: it must see what it claims to see, and nothing on other
// threads or outside its scope.

TEST (AudioThreadGuard, CatchesLocksFilesAllocationsAndWaitsOnItsOwnThreadOnly)
{
    if (! ScopedAudioThreadGuard::watches)
        GTEST_SKIP() << "this build cannot watch the C library's calls";
    std::mutex mutex;
    const auto path = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("corvane-guard-probe");
    path.replaceWithText ("x");

    AudioThreadActivity seen, quiet;
    {
        ScopedAudioThreadGuard guard;
        mutex.lock();
        mutex.unlock();
        const auto fd = ::open (path.getFullPathName().toRawUTF8(), O_RDONLY);
        char byte = 0;
        [[maybe_unused]] const auto n = ::read (fd, &byte, 1);
        ::close (fd);
        int* volatile allocated = new int (3);
        delete allocated;
        sched_yield();
        seen = guard.activity();
    }
    {
        ScopedAudioThreadGuard guard;
        std::thread other ([&] { const std::lock_guard<std::mutex> lock (mutex); });
        other.join();
        quiet = guard.activity();
    }
    path.deleteFile();

    EXPECT_EQ (seen.locks, 1);
    EXPECT_EQ (seen.fileAccesses, 2);  // open, read
    EXPECT_EQ (seen.allocations, 1);   // operator new goes through malloc
    EXPECT_EQ (seen.waits, 1);
    ASSERT_GE (seen.numRecorded, 1);
    EXPECT_STREQ (seen.firstCalls[0], "pthread_mutex_lock");

    // A lock taken on another thread is that thread's business.
    EXPECT_EQ (quiet.locks, 0) << quiet.describe();

    // Outside any guard nothing is counted and everything still works.
    ScopedAudioThreadGuard afterwards;
    EXPECT_TRUE (afterwards.activity().isClean()) << afterwards.activity().describe();
}

namespace
{
[[gnu::noinline]] void allocateRightHere (int times)
{
    for (int n = 0; n < times; ++n)
    {
        int* volatile allocated = new int (n);
        delete allocated;
    }
}
} // namespace

TEST (AudioThreadGuard, TakesTheStacksOfAllocationsBeyondTheAllowedOnesOnly)
{
    if (! ScopedAudioThreadGuard::watches)
        GTEST_SKIP() << "this build cannot watch the C library's calls";

    struct Case { long allowed; int made; int stacks; };
    constexpr auto room = AllocationStacks::maximumStacks;
    for (const auto& c : { Case { 1, 3, 2 }, Case { 3, 3, 0 }, Case { 0, room + 2, room } })
    {
        AudioThreadActivity seen;
        AllocationStacks stacks;
        {
            ScopedAudioThreadGuard guard (c.allowed);
            allocateRightHere (c.made);
            seen = guard.activity();
            stacks = guard.allocationStacks();
        }
        SCOPED_TRACE (testing::Message() << c.allowed << " allowed, " << c.made << " made");

        // The walk's own locks and lookups are not the code's.
        EXPECT_EQ (seen.allocations, c.made);
        EXPECT_EQ (seen.locks + seen.waits + seen.fileAccesses, 0) << seen.describe();
        ASSERT_EQ (stacks.numStacks, c.stacks);
        const auto text = stacks.describe();
        for (int n = 0; n < stacks.numStacks; ++n)
            EXPECT_GT (stacks.depths[(size_t) n], 2);
        if (c.stacks > 0)
        {
            EXPECT_NE (text.find ("allocateRightHere"), std::string::npos) << text;
        }
    }

    // A guard that was not asked for stacks takes none, nor does one nested in it.
    AllocationStacks none, nested;
    {
        ScopedAudioThreadGuard guard;
        allocateRightHere (2);
        {
            ScopedAudioThreadGuard inner;
            allocateRightHere (1);
            nested = inner.allocationStacks();
        }
        none = guard.allocationStacks();
    }
    EXPECT_EQ (none.numStacks, 0);
    EXPECT_EQ (nested.numStacks, 0);
}

//==============================================================================
namespace
{
constexpr double rate = 48000.0;
constexpr int maximumBlockSize = 512;

using Setup = std::function<void (CorvaneAudioProcessor&)>;

struct Configuration
{
    const char* name;
    Setup setup;
    bool ccTraffic = false;           // a full CC map, every controller in every block
    bool programChangeWithEditor = false;
    double sampleRate = rate;
};

void PrintTo (const Configuration& configuration, std::ostream* out)
{
    *out << configuration.name;
}

void forEachParameter (CorvaneAudioProcessor& p, const std::function<void (const juce::String&, juce::RangedAudioParameter&)>& f)
{
    for (auto* parameter : p.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            f (ranged->paramID, *ranged);
}

/** Every chain active, each doing something: pitch shift with feedback,
    delay with feedback and mix, a gain and an off-centre pan. */
void everyChainBusy (CorvaneAudioProcessor& p)
{
    for (int n = 1; n <= 3; ++n)
    {
        const auto c = juce::String (n);
        set (p, "Chain_Bypass_" + juce::String (n - 1), 0.0f);
        set (p, "Pitch_Shifter_" + c + "_Pitch", n == 2 ? -12.0f : 7.0f);
        set (p, "Pitch_Shifter_" + c + "_Feedback", 60.0f);
        set (p, "Pitch_Shifter_" + c + "_Mix", 50.0f);
        set (p, "Delay_" + c + "_Time", 5.0f * (float) n);
        set (p, "Delay_" + c + "_Feed", 80.0f);
        set (p, "Delay_" + c + "_Mix", 50.0f);
        set (p, "Gainer_" + c + "_Gain", -3.0f);
        set (p, "Panner_" + c + "_Pan", 20.0f * (float) n);
        set (p, "Chain_To_Filter_" + c, 1.0f);
    }
    set (p, "Dry_Wet", 70.0f);
}

void modulateEveryTarget (CorvaneAudioProcessor& p)
{
    int k = 0;
    forEachParameter (p, [&] (const juce::String& id, juce::RangedAudioParameter&)
    {
        if (id.startsWith ("Matrix_") && id.contains ("_to_"))
            set (p, id, (k++ % 2 == 0) ? 60.0f : -45.0f);
    });
    for (int n = 1; n <= 3; ++n)
        set (p, "Macro_" + juce::String (n) + "_Offset", 30.0f * (float) n);
}

void lfoWaves (CorvaneAudioProcessor& p, std::array<int, 4> waves)
{
    for (int n = 1; n <= 4; ++n)
    {
        set (p, "LFO_" + juce::String (n) + "_Wave", (float) waves[(size_t) n - 1]);
        set (p, "LFO_" + juce::String (n) + "_Rate", 3.0f * (float) n);
    }
}

void scopeOff (CorvaneAudioProcessor& p)
{
    p.preferences.setProperty ("Scope_Enabled", false, nullptr);
}

Setup all (std::vector<Setup> steps)
{
    return [steps] (CorvaneAudioProcessor& p) { for (const auto& s : steps) s (p); };
}

std::vector<Configuration> configurations()
{
    auto serial = [] (float chain2, float chain3) -> Setup
    {
        return [=] (CorvaneAudioProcessor& p)
        {
            set (p, "Chain2_Serial_Mode", chain2);
            set (p, "Chain3_Serial_Mode", chain3);
        };
    };
    auto delays = [] (float pingPong, float sync, float division) -> Setup
    {
        return [=] (CorvaneAudioProcessor& p)
        {
            for (int n = 1; n <= 3; ++n)
            {
                const auto c = juce::String (n);
                set (p, "Delay_" + c + "_PingPong", pingPong);
                set (p, "Delay_" + c + "_Sync", sync);
                set (p, "Delay_" + c + "_Synced_Time", division);
            }
        };
    };
    auto lfoMode = [] (float sync, float division, float highRate, float highRateHz) -> Setup
    {
        return [=] (CorvaneAudioProcessor& p)
        {
            for (int n = 1; n <= 4; ++n)
            {
                const auto l = "LFO_" + juce::String (n);
                set (p, l + "_Sync", sync);
                set (p, l + "_Synced_Rate", division);
                set (p, l + "_High_Rate_Enable", highRate);
                set (p, l + "_High_Rate", highRateHz);
            }
        };
    };
    auto filter = [] (float mode) -> Setup
    {
        return [=] (CorvaneAudioProcessor& p)
        {
            set (p, "Filter_Mode", mode);
            set (p, "Filter_Res", 100.0f);
            set (p, "Filter_Cut", 300.0f);
        };
    };
    auto extremes = [] (CorvaneAudioProcessor& p)
    {
        set (p, "Global_Gain", 12.0f);
        for (int n = 1; n <= 3; ++n)
        {
            const auto c = juce::String (n);
            set (p, "Pitch_Shifter_" + c + "_Pitch", n == 1 ? 24.0f : -24.0f);
            set (p, "Pitch_Shifter_" + c + "_Size", n == 1 ? 10.0f : 200.0f);
            set (p, "Pitch_Shifter_" + c + "_Feedback", 100.0f);
            set (p, "Delay_" + c + "_Time", n == 1 ? 1.0f : 1000.0f);
            set (p, "Delay_" + c + "_Feed", 100.0f);
        }
    };
    const Setup busy = everyChainBusy;
    const Setup modulated = modulateEveryTarget;

    return {
        { "as constructed", [] (CorvaneAudioProcessor&) {} },
        { "every chain, parallel", busy },
        { "chain 2 serial", all ({ busy, serial (1.0f, 0.0f) }) },
        { "chain 3 serial", all ({ busy, serial (0.0f, 1.0f) }) },
        { "both serial", all ({ busy, serial (1.0f, 1.0f) }) },
        { "ping-pong", all ({ busy, delays (1.0f, 0.0f, 0.0f) }) },
        { "synced delays, longest", all ({ busy, delays (0.0f, 1.0f, 0.0f) }) },
        { "synced ping-pong, shortest", all ({ busy, delays (1.0f, 1.0f, 17.0f) }) },
        { "waves sine to saw down", all ({ busy, modulated, [] (CorvaneAudioProcessor& p) { lfoWaves (p, { 0, 1, 2, 3 }); } }) },
        { "waves triangle to smooth random", all ({ busy, modulated, [] (CorvaneAudioProcessor& p) { lfoWaves (p, { 4, 5, 6, 5 }); } }) },
        { "synced LFOs", all ({ busy, modulated, lfoMode (1.0f, 17.0f, 0.0f, 60.0f) }) },
        { "high-rate LFOs", all ({ busy, modulated, lfoMode (0.0f, 0.0f, 1.0f, 1000.0f) }) },
        { "high-rate LFOs at 96 kHz", all ({ busy, modulated, lfoMode (0.0f, 0.0f, 1.0f, 20.0f) }), false, false, 96000.0 },
        { "every target modulated", all ({ busy, modulated }) },
        { "high-pass, resonant", all ({ busy, modulated, filter (1.0f) }) },
        { "band-pass, resonant", all ({ busy, modulated, filter (2.0f) }) },
        { "notch, resonant", all ({ busy, modulated, filter (3.0f) }) },
        { "extremes", all ({ busy, modulated, extremes }) },
        { "scope off", all ({ busy, modulated, scopeOff }) },
        { "program change while the editor is open", busy, false, true },
        { "CC traffic on a full map", all ({ busy, modulated }), true },
        { "CC traffic, everything on, scope off", all ({ busy, modulated, serial (1.0f, 1.0f), delays (1.0f, 1.0f, 5.0f),
                                                        lfoMode (1.0f, 12.0f, 1.0f, 500.0f), filter (2.0f), scopeOff }), true },
    };
}

/** A map of every parameter, controllers dealt out in turn. */
std::unique_ptr<juce::XmlElement> fullMap (CorvaneAudioProcessor& p)
{
    auto map = std::make_unique<juce::XmlElement> (velm::CCMapper::mapTag);
    int controller = 0;
    forEachParameter (p, [&] (const juce::String& id, juce::RangedAudioParameter&)
    {
        if (controller == velm::CCMapper::allNotesOff)
            ++controller;
        map->createNewChildElement (id)->setAttribute ("cc", controller);
        controller = (controller + 1) % velm::CCMapper::numControllers;
    });
    return map;
}
} // namespace

class AudioThreadGuardTest : public ::testing::TestWithParam<Configuration>
{
};

// The audio callback must not allocate, lock, wait or touch files, whatever
// is switched on. The one allowed exception, a program change loading its
// preset while no editor is open, is left out: that load runs with
// processing suspended, under JUCE's callback lock.
TEST_P (AudioThreadGuardTest, ProcessBlockAllocatesLocksWaitsAndTouchesFilesNever)
{
    if (! ScopedAudioThreadGuard::watches)
        GTEST_SKIP() << "this build cannot watch the C library's calls";
    const auto& configuration = GetParam();

    CorvaneAudioProcessor processor;
    configuration.setup (processor);

    // Program changes need files to select; with the editor open the load is
    // the editor's, so the audio thread only records it.
    const auto midiFolder = CorvaneAudioProcessor::getMidiPresetsDirectory();
    if (configuration.programChangeWithEditor)
    {
        ASSERT_TRUE (CorvaneAudioProcessor::savePresetFile (processor.parameters.copyState(), midiFolder.getChildFile ("Guard.cvp")).isEmpty());
        processor.refreshMidiPresetFiles();
        processor.setEditorOpen (true);
    }

    if (configuration.ccTraffic)
    {
        ASSERT_TRUE (processor.ccMapper->loadMap (*fullMap (processor)));
    }

    processor.prepareToPlay (configuration.sampleRate, maximumBlockSize);

    // MIDI for each block, made beforehand.
    const int blockSizes[] = { maximumBlockSize, 1, 37, 256, 64, 500, 2 };
    std::vector<juce::MidiBuffer> midi (std::size (blockSizes));
    for (int b = 0; b < (int) midi.size(); ++b)
    {
        auto& events = midi[(size_t) b];
        if (configuration.ccTraffic)
            for (int controller = 0; controller < velm::CCMapper::numControllers; ++controller)
                events.addEvent (juce::MidiMessage::controllerEvent (1 + controller % 16, controller, (controller * 7 + b * 29) % 128),
                                 controller % blockSizes[b]);
        if (configuration.programChangeWithEditor && b == 2)
            events.addEvent (juce::MidiMessage::programChange (1, 0), 0);
    }

    juce::AudioBuffer<float> storage (2, maximumBlockSize);
    AudioThreadActivity activity;
    bool finite = true;
    long frame = 0;
    {
        ScopedAudioThreadGuard guard;
        for (int round = 0; round < 12; ++round)
        {
            for (size_t b = 0; b < std::size (blockSizes); ++b)
            {
                juce::AudioBuffer<float> block (storage.getArrayOfWritePointers(), 2, blockSizes[b]);
                for (int s = 0; s < blockSizes[b]; ++s)
                    for (int ch = 0; ch < 2; ++ch)
                        block.setSample (ch, s, 0.3f * (float) std::sin (0.031 * (double) (frame + s) * (ch + 1)));
                frame += blockSizes[b];

                processor.processBlock (block, midi[b]);

                for (int ch = 0; ch < 2; ++ch)
                    for (int s = 0; s < blockSizes[b]; ++s)
                        finite = finite && std::isfinite (block.getSample (ch, s));
            }
        }
        activity = guard.activity();
    }

    if (configuration.ccTraffic)
    {
        // A mapped controller sets its parameter through JUCE's host-notifying
        // setter with a change gesture, and JUCE takes its (uncontended)
        // parameter-listener locks inside those calls. Nothing else is
        // allowed: no allocation, no wait, no file access.
        EXPECT_EQ (activity.allocations, 0) << configuration.name << ": " << activity.describe();
        EXPECT_EQ (activity.waits, 0) << configuration.name << ": " << activity.describe();
        EXPECT_EQ (activity.fileAccesses, 0) << configuration.name << ": " << activity.describe();
    }
    else
    {
        EXPECT_TRUE (activity.isClean()) << configuration.name << ": " << activity.describe();
    }
    EXPECT_TRUE (finite) << configuration.name;

    if (configuration.programChangeWithEditor)
    {
        EXPECT_TRUE (processor.pendingProgramChange.load());
        midiFolder.getChildFile ("Guard.cvp").deleteFile();
    }
}

INSTANTIATE_TEST_SUITE_P (Features, AudioThreadGuardTest, ::testing::ValuesIn (configurations()),
                          [] (const ::testing::TestParamInfo<Configuration>& row)
                          {
                              juce::String name (row.param.name);
                              return name.retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ")
                                  .replaceCharacter (' ', '_').toStdString();
                          });
