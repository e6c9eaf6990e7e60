#include "editor/SurfaceTest.h"
#include "support/AudioThreadGuard.h"

#include <thread>

namespace corvane::test
{
namespace
{

/** How the editor's controls follow parameters the host moves, from the audio
    thread or the message thread, and how their own edits reach the host. */
class ParameterAttachmentsTest : public SurfaceTest
{
protected:
    struct Move
    {
        const char* id;
        float value; // the parameter's own (denormalised) value
    };

    /** Sets every parameter from a thread of its own, as a host's audio
        thread does, and returns what the setting calls did on that thread. */
    AudioThreadActivity moveFromAnotherThread (std::initializer_list<Move> moves)
    {
        std::vector<std::pair<juce::RangedAudioParameter*, float>> targets;
        for (const auto& move : moves)
        {
            auto* parameter = processor.parameters.getParameter (move.id);
            targets.emplace_back (parameter, parameter->convertTo0to1 (move.value));
        }

        AudioThreadActivity activity;
        std::thread audio ([&]
        {
            // The thread's own first-use costs (thread-locals) are not the setters'.
            targets.front().first->setValueNotifyingHost (targets.front().first->getValue());

            ScopedAudioThreadGuard guard;
            for (auto [parameter, normalised] : targets)
                parameter->setValueNotifyingHost (normalised);
            activity = guard.activity();
        });
        audio.join();
        return activity;
    }
};

TEST_F (ParameterAttachmentsTest, AnAudioThreadChangeOnlyMarksTheControlAndTheRefreshTimerShowsIt)
{
    if (! ScopedAudioThreadGuard::watches)
        GTEST_SKIP() << "this build cannot watch the C library's calls";

    // The parameter notifies its listeners under its own lock; with no editor
    // that is all the setters do. The attachments may add nothing to it.
    surface.reset();
    const auto withoutEditor = moveFromAnotherThread ({ { "Delay_1_Time", 300.0f }, { "Delay_1_Sync", 0.0f }, { "Delay_1_Synced_Time", 4.0f } });
    surface = std::make_unique<Corvane::MainComponent> (processor);
    surface->setBounds (0, 0, 840, 660);

    auto& knob = *surface->delayTimeKnobs[0];
    auto& sync = *surface->delaySyncButtons[0];
    auto& syncedTime = *surface->delaySyncedTimeBoxes[0];
    ASSERT_EQ (knob.getComponentID(), "Delay_1_Time");
    ASSERT_EQ (sync.getComponentID(), "Delay_1_Sync");
    ASSERT_EQ (syncedTime.getComponentID(), "Delay_1_Synced_Time");

    // The refresh passes over controls left unbound without touching them.
    juce::Slider unbound;
    surface->attachments.attachSlider (unbound, "No_Such_Parameter");
    unbound.setValue (0.25, juce::dontSendNotification);

    const auto before = std::tuple (knob.getValue(), sync.getToggleState(), syncedTime.getSelectedItemIndex());

    const auto withEditor = moveFromAnotherThread ({ { "Delay_1_Time", 500.0f }, { "Delay_1_Sync", 1.0f }, { "Delay_1_Synced_Time", 11.0f } });

    EXPECT_EQ (withEditor.allocations, 0) << withEditor.describe();
    EXPECT_EQ (withEditor.fileAccesses, 0) << withEditor.describe();
    EXPECT_EQ (withEditor.waits, 0) << withEditor.describe();
    EXPECT_EQ (withEditor.locks, withoutEditor.locks) << "with the editor: " << withEditor.describe()
                                                      << "; without: " << withoutEditor.describe();

    // Nothing touched the controls from the other thread.
    EXPECT_EQ (std::tuple (knob.getValue(), sync.getToggleState(), syncedTime.getSelectedItemIndex()), before);

    surface->timerCallback();
    EXPECT_NEAR (knob.getValue(), 500.0, 0.5);
    EXPECT_TRUE (sync.getToggleState());
    EXPECT_EQ (syncedTime.getSelectedItemIndex(), 11);
    EXPECT_EQ (syncedTime.getText(), velm::tempoDivisionNames()[11]);
    EXPECT_DOUBLE_EQ (unbound.getValue(), 0.25);

    // The host's change is not an edit: the parameters keep the host's values.
    EXPECT_NEAR (valueOf ("Delay_1_Time"), 500.0f, 0.5f);
    EXPECT_FLOAT_EQ (valueOf ("Delay_1_Sync"), 1.0f);
    EXPECT_FLOAT_EQ (valueOf ("Delay_1_Synced_Time"), 11.0f);

    // The editor's own running timer shows the next change too.
    moveFromAnotherThread ({ { "Delay_1_Time", 40.0f } });
    const auto deadline = juce::Time::getMillisecondCounter() + 1000;
    while (std::abs (knob.getValue() - 40.0) > 0.5 && juce::Time::getMillisecondCounter() < deadline)
        settle (20);
    EXPECT_NEAR (knob.getValue(), 40.0, 0.5);
}

TEST_F (ParameterAttachmentsTest, AMessageThreadChangeShowsAtOnce)
{
    auto& knob = *surface->delayTimeKnobs[0];
    auto& sync = *surface->delaySyncButtons[0];
    auto& syncedTime = *surface->delaySyncedTimeBoxes[0];

    // Pending from the audio thread, then overtaken on the message thread: the
    // newer value shows, and the refresh does not bring the older one back.
    moveFromAnotherThread ({ { "Delay_1_Time", 900.0f } });

    auto& time = *processor.parameters.getParameter ("Delay_1_Time");
    time.setValueNotifyingHost (time.convertTo0to1 (250.0f));
    processor.parameters.getParameter ("Delay_1_Sync")->setValueNotifyingHost (1.0f);
    auto& division = *processor.parameters.getParameter ("Delay_1_Synced_Time");
    division.setValueNotifyingHost (division.convertTo0to1 (3.0f));

    EXPECT_NEAR (knob.getValue(), 250.0, 0.5);
    EXPECT_TRUE (sync.getToggleState());
    EXPECT_EQ (syncedTime.getSelectedItemIndex(), 3);

    surface->timerCallback();
    EXPECT_NEAR (knob.getValue(), 250.0, 0.5);
}

TEST_F (ParameterAttachmentsTest, ADragIsOneGestureAndOneUndoStep)
{
    auto& knob = *surface->delayTimeKnobs[0];
    const auto id = knob.getComponentID();

    struct Gestures : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float) override {}
        void parameterGestureChanged (int, bool starting) override { (starting ? begun : ended)++; }
        int begun = 0, ended = 0;
    } gestures;
    auto& parameter = *processor.parameters.getParameter (id);
    parameter.addListener (&gestures);

    // An edit before the drag, which must stay a step of its own.
    processor.undoManager.clearUndoHistory();
    knob.setValue (200.0, juce::sendNotificationSync);
    processor.parameters.copyState(); // the tree takes parameter changes (and their undo) on its timer
    const auto beforeDrag = valueOf (id);
    ASSERT_NEAR (beforeDrag, 200.0f, 0.5f);

    const auto down = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    knob.mouseDown (mouseEventOn (knob, { 25.0f, 25.0f }, down));
    for (int step = 1; step <= 8; ++step)
    {
        knob.mouseDrag (mouseEventOn (knob, { 25.0f, 25.0f - 6.0f * (float) step }, down));
        processor.parameters.copyState(); // as if the tree's timer ran mid-drag
    }
    knob.mouseUp (mouseEventOn (knob, { 25.0f, 25.0f - 48.0f }, {}));
    processor.parameters.copyState();
    parameter.removeListener (&gestures);

    EXPECT_GT (valueOf (id), beforeDrag + 1.0f) << "the drag moved the parameter";
    EXPECT_EQ (gestures.begun, 1);
    EXPECT_EQ (gestures.ended, 1);

    processor.undoManager.undo();
    EXPECT_FLOAT_EQ (valueOf (id), beforeDrag) << "one step undoes the whole drag";
    EXPECT_NEAR (knob.getValue(), beforeDrag, 1e-3);
    processor.undoManager.undo();
    EXPECT_NEAR (valueOf (id), 120.0f, 0.5f) << "and one more the edit before it (back to the default)";
}

} // namespace
} // namespace corvane::test
