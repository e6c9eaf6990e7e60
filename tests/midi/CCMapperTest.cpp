#include "support/AllocationCounter.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

using namespace corvane::test;

namespace
{
struct CC
{
    int channel;
    int controller;
    int value;
};

juce::MidiBuffer midiOf (std::initializer_list<CC> messages)
{
    juce::MidiBuffer midi;
    int time = 0;
    for (const auto& m : messages)
        midi.addEvent (juce::MidiMessage::controllerEvent (m.channel, m.controller, m.value), time++);
    return midi;
}

/** Records what a parameter tells its listeners, in order. */
struct ParameterEvents : juce::AudioProcessorParameter::Listener
{
    explicit ParameterEvents (juce::AudioProcessorParameter& p) : parameter (p) { parameter.addListener (this); }
    ~ParameterEvents() override { parameter.removeListener (this); }

    void parameterValueChanged (int, float newValue) override
    {
        log.push_back ("value");
        values.push_back (newValue);
    }
    void parameterGestureChanged (int, bool starting) override { log.push_back (starting ? "begin" : "end"); }

    juce::AudioProcessorParameter& parameter;
    std::vector<std::string> log;
    std::vector<float> values;
};

class CCMapperTest : public ::testing::Test
{
protected:
    velm::CCMapper& mapper() { return *processor.ccMapper; }

    void send (std::initializer_list<CC> messages) { mapper().processMidi (midiOf (messages)); }

    /** Maps a parameter the way a user does: move the controller, then learn. */
    void learn (const juce::String& id, int controller)
    {
        send ({ { 1, controller, 0 } });
        mapper().assignLastCC (id);
    }

    /** The "cc" of a parameter's child; absent if it has no child. */
    std::optional<int> mappedController (const juce::String& id)
    {
        const auto child = mapper().getMapTree().getChildWithName (id);
        if (! child.isValid())
            return std::nullopt;
        return (int) child.getProperty ("cc");
    }

    juce::StringArray mapChildTypes()
    {
        juce::StringArray types;
        for (const auto& child : mapper().getMapTree())
            types.add (child.getType().toString());
        return types;
    }

    static std::unique_ptr<juce::XmlElement> mapXml (const juce::String& text) { return juce::parseXML (text); }

    juce::RangedAudioParameter& parameter (const juce::String& id) { return *processor.parameters.getParameter (id); }

    CorvaneAudioProcessor processor;
};
} // namespace

TEST_F (CCMapperTest, StartsEmptyWithNoControllerSeen)
{
    EXPECT_EQ (mapper().getLastCC(), -1);
    EXPECT_TRUE (mapper().getMapTree().hasType (juce::Identifier ("Corvane_MIDI_MAP")));
    EXPECT_EQ (mapper().getMapTree().getNumChildren(), 0);
}

TEST_F (CCMapperTest, ControllerSetsTheNormalisedValueInsideOneGesture)
{
    learn ("Delay_1_Time", 74);
    ParameterEvents events (parameter ("Delay_1_Time"));

    send ({ { 1, 74, 64 } });

    EXPECT_EQ (events.log, (std::vector<std::string> { "begin", "value", "end" }));
    ASSERT_EQ (events.values.size(), 1u);
    EXPECT_NEAR (events.values[0], 64.0 / 127.0, 1e-6);

    // 1..1000 ms with skew 0.5 and 1 ms steps: 1 + 999 * (64/127)^2 = 254.70, on the grid 255.
    EXPECT_FLOAT_EQ (get (processor, "Delay_1_Time"), 255.0f);
    EXPECT_NEAR (parameter ("Delay_1_Time").getValue(), 0.504, 1e-3);
}

TEST_F (CCMapperTest, SevenBitValuesSpanTheWholeRange)
{
    learn ("Panner_1_Pan", 10);

    // The pan runs 0..100 in steps of 0.01: 100 * v / 127 on that grid.
    const std::pair<int, float> cases[] = { { 0, 0.0f }, { 1, 0.79f }, { 64, 50.39f }, { 126, 99.21f }, { 127, 100.0f } };
    for (const auto& [value, pan] : cases)
    {
        send ({ { 1, 10, value } });
        EXPECT_NEAR (get (processor, "Panner_1_Pan"), pan, 1e-3) << value;
    }
}

TEST_F (CCMapperTest, OnlyTheLastValueOfAControllerInABlockIsApplied)
{
    learn ("Panner_1_Pan", 74);
    ParameterEvents events (parameter ("Panner_1_Pan"));

    send ({ { 1, 74, 10 }, { 2, 74, 20 }, { 16, 74, 30 } });

    EXPECT_EQ (events.log, (std::vector<std::string> { "begin", "value", "end" }));
    EXPECT_NEAR (get (processor, "Panner_1_Pan"), 23.62f, 1e-3); // 100 * 30 / 127 = 23.622
}

TEST_F (CCMapperTest, AllNotesOffIsIgnoredEvenWhenMapped)
{
    ASSERT_TRUE (mapper().loadMap (*mapXml (R"(<Corvane_MIDI_MAP><Panner_1_Pan cc="123"/></Corvane_MIDI_MAP>)")));
    send ({ { 3, 5, 0 } });
    const auto before = get (processor, "Panner_1_Pan");
    ParameterEvents events (parameter ("Panner_1_Pan"));

    send ({ { 1, 123, 0 }, { 1, 123, 127 } });

    EXPECT_EQ (mapper().getLastCC(), 5);
    EXPECT_EQ (get (processor, "Panner_1_Pan"), before);
    EXPECT_TRUE (events.log.empty());
}

TEST_F (CCMapperTest, LearningBeforeAnyControllerStoresMinusOneThatNeverMatches)
{
    mapper().assignLastCC ("Panner_2_Pan");
    EXPECT_EQ (mappedController ("Panner_2_Pan"), -1);

    const auto before = get (processor, "Panner_2_Pan");
    juce::MidiBuffer everyController;
    for (int n = 0; n < 128; ++n)
        everyController.addEvent (juce::MidiMessage::controllerEvent (1, n, 0), n);
    mapper().processMidi (everyController);
    mapper().applyControllerValue (-1, 0);

    EXPECT_EQ (get (processor, "Panner_2_Pan"), before);
}

TEST_F (CCMapperTest, LearntControllerFollowsOnAnyChannel)
{
    send ({ { 5, 21, 99 } });
    EXPECT_EQ (mapper().getLastCC(), 21);

    mapper().assignLastCC ("Panner_2_Pan");
    EXPECT_EQ (mappedController ("Panner_2_Pan"), 21);

    send ({ { 1, 21, 0 } });
    EXPECT_EQ (get (processor, "Panner_2_Pan"), 0.0f);

    // Learning again moves the same child to the new controller.
    send ({ { 9, 22, 0 } });
    mapper().assignLastCC ("Panner_2_Pan");
    EXPECT_EQ (mappedController ("Panner_2_Pan"), 22);
    EXPECT_EQ (mapper().getMapTree().getNumChildren(), 1);
}

TEST_F (CCMapperTest, ParametersSharingAControllerAllFollow)
{
    learn ("Panner_1_Pan", 7);
    learn ("Panner_3_Pan", 7);

    send ({ { 1, 7, 127 } });
    EXPECT_EQ (get (processor, "Panner_1_Pan"), 100.0f);
    EXPECT_EQ (get (processor, "Panner_3_Pan"), 100.0f);

    mapper().applyControllerValue (7, 0);
    EXPECT_EQ (get (processor, "Panner_1_Pan"), 0.0f);
    EXPECT_EQ (get (processor, "Panner_3_Pan"), 0.0f);
}

TEST_F (CCMapperTest, ClearingRemovesMappings)
{
    learn ("Panner_1_Pan", 7);
    learn ("Panner_2_Pan", 8);

    mapper().clearMapping ("Panner_1_Pan");
    mapper().clearMapping ("Panner_3_Pan"); // not mapped: nothing happens
    EXPECT_EQ (mapChildTypes(), juce::StringArray ("Panner_2_Pan"));

    send ({ { 1, 7, 0 }, { 1, 8, 0 } });
    EXPECT_EQ (get (processor, "Panner_1_Pan"), 50.0f);
    EXPECT_EQ (get (processor, "Panner_2_Pan"), 0.0f);

    mapper().clearAll();
    EXPECT_EQ (mapper().getMapTree().getNumChildren(), 0);
    send ({ { 1, 8, 127 } });
    EXPECT_EQ (get (processor, "Panner_2_Pan"), 0.0f);
}

TEST_F (CCMapperTest, ClearingAMapLoadedWithRootAttributesLeavesTheEmptyMap)
{
    // As a hand-edited map file may carry them; the session saved after a
    // clear must be the one saved before the file was loaded.
    const auto empty = mapper().createMapXml()->toString();
    ASSERT_TRUE (mapper().loadMap (*mapXml (R"(<Corvane_MIDI_MAP cc="74" version="2"><Panner_1_Pan cc="7"/></Corvane_MIDI_MAP>)")));

    mapper().clearAll();
    EXPECT_EQ (mapper().createMapXml()->toString(), empty);
}

TEST_F (CCMapperTest, AMapTaggedInAnotherCaseLoadsAndSavesUnderTheMapsOwnTag)
{
    // The tag is matched ignoring case; what is saved, and what "clear all"
    // leaves, must not depend on how a file spelt it.
    const auto empty = mapper().createMapXml()->toString();
    ASSERT_TRUE (mapper().loadMap (*mapXml (R"(<corvane_midi_MAP><Panner_1_Pan cc="7"/></corvane_midi_MAP>)")));
    EXPECT_EQ (mapper().createMapXml()->getTagName(), velm::CCMapper::mapTag);
    EXPECT_EQ (mappedController ("Panner_1_Pan"), 7);

    mapper().clearAll();
    EXPECT_EQ (mapper().createMapXml()->toString(), empty);
}

TEST_F (CCMapperTest, LoadMapRejectsAnotherTagAndReplacesEverythingOtherwise)
{
    learn ("Panner_1_Pan", 7);
    const auto before = mapper().createMapXml()->toString();

    EXPECT_FALSE (mapper().loadMap (*mapXml (R"(<Other_MAP><Panner_2_Pan cc="8"/></Other_MAP>)")));
    EXPECT_EQ (mapper().createMapXml()->toString(), before);

    EXPECT_TRUE (mapper().loadMap (*mapXml (R"(<Corvane_MIDI_MAP><Panner_2_Pan cc="8"/></Corvane_MIDI_MAP>)")));
    EXPECT_EQ (mapChildTypes(), juce::StringArray ("Panner_2_Pan"));

    send ({ { 1, 7, 0 }, { 1, 8, 0 } });
    EXPECT_EQ (get (processor, "Panner_1_Pan"), 50.0f); // the old mapping is gone
    EXPECT_EQ (get (processor, "Panner_2_Pan"), 0.0f);
}

TEST_F (CCMapperTest, UnknownParametersInALoadedMapAreSkipped)
{
    ASSERT_TRUE (mapper().loadMap (*mapXml (R"(<Corvane_MIDI_MAP><No_Such_Parameter cc="30"/><Panner_1_Pan cc="30"/></Corvane_MIDI_MAP>)")));
    EXPECT_EQ (mapChildTypes(), juce::StringArray ("No_Such_Parameter", "Panner_1_Pan"));

    send ({ { 1, 30, 0 } });
    EXPECT_EQ (get (processor, "Panner_1_Pan"), 0.0f);
}

TEST_F (CCMapperTest, ChildrenKeepCreationOrderAndAMissingControllerReadsAsZero)
{
    learn ("Panner_3_Pan", 3);
    learn ("Panner_1_Pan", 1);
    learn ("Panner_2_Pan", 2);
    learn ("Panner_3_Pan", 4); // re-learning keeps the child where it is

    const auto xml = mapper().createMapXml();
    ASSERT_EQ (xml->getNumChildElements(), 3);
    EXPECT_EQ (xml->getChildElement (0)->getTagName(), "Panner_3_Pan");
    EXPECT_EQ (xml->getChildElement (0)->getStringAttribute ("cc"), "4");
    EXPECT_EQ (xml->getChildElement (1)->getTagName(), "Panner_1_Pan");
    EXPECT_EQ (xml->getChildElement (2)->getTagName(), "Panner_2_Pan");

    ASSERT_TRUE (mapper().loadMap (*mapXml (R"(<Corvane_MIDI_MAP><Panner_1_Pan/></Corvane_MIDI_MAP>)")));
    send ({ { 1, 0, 127 } });
    EXPECT_EQ (get (processor, "Panner_1_Pan"), 100.0f);
}

TEST_F (CCMapperTest, AControlChangeWithoutAValueIsIgnored)
{
    send ({ { 1, 21, 0 } });

    const juce::uint8 shortMessage[] = { 0xb0, 22 };
    juce::MidiBuffer midi;
    midi.addEvent (shortMessage, 2, 0);
    ASSERT_EQ (midi.getNumEvents(), 1);
    mapper().processMidi (midi);

    EXPECT_EQ (mapper().getLastCC(), 21);
}

TEST_F (CCMapperTest, AFullMapAndEveryControllerAllocateNothing)
{
    // Every parameter mapped, spread over all 128 controllers.
    juce::XmlElement map ("Corvane_MIDI_MAP");
    const auto& all = processor.getParameters();
    for (int i = 0; i < all.size(); ++i)
        if (auto* p = dynamic_cast<juce::RangedAudioParameter*> (all[i]))
            map.createNewChildElement (p->paramID)->setAttribute ("cc", i % 128);
    ASSERT_TRUE (mapper().loadMap (map));
    ASSERT_GE (all.size(), 128);

    juce::MidiBuffer midi;
    for (int round = 0; round < 2; ++round)
        for (int n = 0; n < 128; ++n)
            midi.addEvent (juce::MidiMessage::controllerEvent (1 + n % 16, n, (n * 7 + round) % 128), round * 128 + n);

    {
        const ScopedAllocationCounter counter;
        mapper().processMidi (midi);
        EXPECT_EQ (counter.getCount(), 0);
    }

    // The pan of chain 1 follows controller i % 128, which last sent (n * 7 + 1) % 128;
    // its 0..100 range in 0.01 steps gives 100 * value / 127 on that grid.
    const auto panIndex = parameter ("Panner_1_Pan").getParameterIndex();
    const auto controller = panIndex % 128;
    const auto value = (controller * 7 + 1) % 128;
    EXPECT_NEAR (get (processor, "Panner_1_Pan"), std::round (100.0 * value / 127.0 * 100.0) / 100.0, 1e-3);

    processor.prepareToPlay (44100.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    buffer.clear();
    processor.processBlock (buffer, midi); // first block outside the count

    const ScopedAllocationCounter counter;
    for (int block = 0; block < 4; ++block)
        processor.processBlock (buffer, midi);
    EXPECT_EQ (counter.getCount(), 0);
}
