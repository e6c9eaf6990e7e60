// Meant to run under ThreadSanitizer (CORVANE_SANITIZE=thread): the audio
// thread, a thread that edits the MIDI map and restores sessions, and the
// message thread changing parameters all run at once. In a plain build it
// still checks that nothing crashes or stalls.

#include "support/ProcessorHarness.h"
#include "support/ScratchFile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace corvane::test;

namespace
{
constexpr double rate = 48000.0;
constexpr int maximumBlockSize = 256;
constexpr auto runTime = std::chrono::milliseconds (2500);

// However slow the machine, every thread does at least this much while the others run.
constexpr long minimumBlocks = 200;
constexpr long minimumRestores = 20;
constexpr long minimumParameterChanges = 500;

/** Control changes for one block: mapped and unmapped controllers, repeats,
    All Notes Off, several channels. No program changes: those load presets. */
std::vector<juce::MidiBuffer> makeControlTraffic()
{
    std::vector<juce::MidiBuffer> blocks;
    juce::Random random (11);
    for (int b = 0; b < 16; ++b)
    {
        juce::MidiBuffer midi;
        const auto count = b % 4 == 3 ? 0 : random.nextInt (40);
        for (int e = 0; e < count; ++e)
            midi.addEvent (juce::MidiMessage::controllerEvent (1 + random.nextInt (16), random.nextInt (128), random.nextInt (128)),
                           random.nextInt (32));
        blocks.push_back (midi);
    }
    return blocks;
}

juce::String mapText (std::initializer_list<std::pair<const char*, int>> entries)
{
    juce::String text ("<Corvane_MIDI_MAP>");
    for (const auto& [id, controller] : entries)
        text << "<" << id << " cc=\"" << controller << "\"/>";
    return text + "</Corvane_MIDI_MAP>";
}
} // namespace

TEST (ConcurrencyStressTest, AudioKeepsRunningWhileMapStateAndParametersChange)
{
    CorvaneAudioProcessor processor;
    processor.prepareToPlay (rate, maximumBlockSize);

    const auto& parameters = processor.getParameters();
    juce::StringArray ids;
    for (auto* p : parameters)
        ids.add (dynamic_cast<juce::RangedAudioParameter*> (p)->paramID);

    // Material made before the threads start: maps to load and session states
    // (with their own maps and names) to restore.
    std::vector<std::unique_ptr<juce::XmlElement>> maps;
    for (const auto& text : { mapText ({}),
                              mapText ({ { "Panner_1_Pan", 10 }, { "Delay_1_Time", 10 }, { "Dry_Wet", 11 } }),
                              mapText ({ { "Gainer_2_Gain", 1 }, { "No_Such_Parameter", 2 }, { "Filter_Cut", 74 }, { "Macro_1_Offset", 74 } }) })
        maps.push_back (juce::parseXML (text));

    std::vector<juce::MemoryBlock> states;
    {
        juce::Random random (5);
        for (int s = 0; s < 4; ++s)
        {
            for (auto* p : parameters)
                p->setValueNotifyingHost (random.nextFloat());
            processor.ccMapper->loadMap (*maps[(size_t) s % maps.size()]);
            processor.currentPresetName = "State " + juce::String (s);
            processor.getStateInformation (states.emplace_back());
        }
    }

    const auto traffic = makeControlTraffic();
    std::atomic<bool> running { true };
    std::atomic<long> blocks { 0 }, edits { 0 }, restores { 0 };

    std::thread audioThread ([&]
    {
        juce::AudioBuffer<float> storage (2, maximumBlockSize);
        const int blockSizes[] = { 32, 64, 100, 128, 256, 48 };
        long frame = 0;
        for (size_t i = 0; running.load(); ++i)
        {
            const auto numSamples = blockSizes[i % std::size (blockSizes)];
            juce::AudioBuffer<float> block (storage.getArrayOfWritePointers(), 2, numSamples);
            for (int s = 0; s < numSamples; ++s)
                for (int ch = 0; ch < 2; ++ch)
                    block.setSample (ch, s, 0.25f * (float) std::sin (0.05 * (double) (frame + s)));
            frame += numSamples;

            processor.processBlock (block, const_cast<juce::MidiBuffer&> (traffic[i % traffic.size()]));
            ++blocks;
        }
    });

    std::thread editingThread ([&]
    {
        juce::Random random (7);
        juce::MemoryBlock saved;
        while (running.load())
        {
            const auto id = ids[random.nextInt (ids.size())];
            switch (random.nextInt (16))
            {
                case 0: case 1: case 2: case 3: case 4: case 5: processor.ccMapper->assignLastCC (id); break;
                case 6: case 7: case 8: processor.ccMapper->clearMapping (id); break;
                case 9: processor.ccMapper->clearAll(); break;
                case 10: case 11: processor.ccMapper->loadMap (*maps[(size_t) random.nextInt ((int) maps.size())]); break;
                case 12: processor.getStateInformation (saved); break;
                case 13: processor.ccMapper->createMapXml(); break;
                default:
                {
                    const auto& state = states[(size_t) random.nextInt ((int) states.size())];
                    processor.setStateInformation (state.getData(), (int) state.getSize());
                    ++restores;
                    break;
                }
            }
            ++edits;
        }
    });

    // What the editor does on the message thread while audio runs: load a
    // preset and reset the signal state, randomize a group, complete a
    // program change that was waiting for it.
    const auto presetFile = corvane::test::scratchFile ("corvane-stress", CorvaneAudioProcessor::presetExtension);
    ASSERT_EQ (CorvaneAudioProcessor::savePresetFile (processor.parameters.copyState(), presetFile), "");
    long editorActions = 0;
    auto loadPresetWhileRunning = [&] (juce::Random& r)
    {
        switch (r.nextInt (3))
        {
            case 0:
                processor.loadPresetFile (presetFile);
                processor.resetSignalState();
                break;
            case 1: processor.randomizer->randomizeGroup (r.nextInt (3), 0.3f); break;
            default: processor.completePendingProgramChange(); break;
        }
        ++editorActions;
    };

    // The message thread: host-style parameter changes, and the parameter
    // tree's own timer that copies values into its ValueTree.
    juce::Random random (3);
    long parameterChanges = 0;
    const auto end = std::chrono::steady_clock::now() + runTime;
    while (std::chrono::steady_clock::now() < end || blocks.load() < minimumBlocks
           || restores.load() < minimumRestores || parameterChanges < minimumParameterChanges)
    {
        auto* p = parameters[random.nextInt (parameters.size())];
        p->beginChangeGesture();
        p->setValueNotifyingHost (random.nextFloat());
        p->endChangeGesture();

        if (++parameterChanges % 32 == 0)
        {
            loadPresetWhileRunning (random);
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
        }
    }

    running = false;
    audioThread.join();
    editingThread.join();

    EXPECT_GE (blocks.load(), minimumBlocks);
    EXPECT_GE (restores.load(), minimumRestores);
    EXPECT_GT (edits.load(), restores.load());
    EXPECT_GT (editorActions, 0);
    presetFile.deleteFile();

    // Afterwards the map and the state still work as on a quiet instance.
    ASSERT_TRUE (processor.ccMapper->loadMap (*juce::parseXML (mapText ({ { "Panner_1_Pan", 40 } }))));
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 40, 0), 0);
    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    processor.processBlock (buffer, midi);
    EXPECT_EQ (get (processor, "Panner_1_Pan"), 0.0f);

    processor.setStateInformation (states[1].getData(), (int) states[1].getSize());
    EXPECT_EQ (processor.currentPresetName, "State 1");
    EXPECT_EQ (processor.ccMapper->createMapXml()->getNumChildElements(), 3);
}
