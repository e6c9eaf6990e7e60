#include "editor/SurfaceTest.h"

namespace corvane::test
{
namespace
{

/** What users of plug-in editors expect from the mouse on knobs and bars. */
class EditingGesturesTest : public SurfaceTest
{
protected:
    /** A vertical drag by `pixels` upward in steps, returning how far the value moved. */
    static double drag (juce::Slider& slider, float pixels, juce::ModifierKeys held)
    {
        const auto before = slider.getValue();
        const auto down = held.withFlags (juce::ModifierKeys::leftButtonModifier);
        slider.mouseDown (mouseEventOn (slider, { 25.0f, 25.0f }, down));
        for (int step = 1; step <= 10; ++step)
            slider.mouseDrag (mouseEventOn (slider, { 25.0f, 25.0f - pixels * (float) step / 10.0f }, down));
        slider.mouseUp (mouseEventOn (slider, { 25.0f, 25.0f - pixels }, held));
        return slider.getValue() - before;
    }

};

TEST_F (EditingGesturesTest, DoubleClickReturnsAControlToItsDefaultAsOneUndoableChange)
{
    auto& time = *surface->delayTimeKnobs[0];
    auto& cell = surface->modMatrix->getCell (0, 0);
    const std::pair<juce::Slider*, float> cases[] = { { &time, 120.0f }, { &cell, 0.0f }, { surface->macroKnobs[1], 0.0f } };

    for (auto [slider, defaultValue] : cases)
    {
        const auto id = slider->getComponentID();
        SCOPED_TRACE (id.toStdString());
        slider->setValue (slider->getMaximum(), juce::sendNotificationSync);
        processor.parameters.copyState();
        processor.undoManager.clearUndoHistory();

        slider->mouseDoubleClick (mouseEventOn (*slider, { 5.0f, 5.0f }, juce::ModifierKeys::leftButtonModifier, 2));
        processor.parameters.copyState(); // the tree takes parameter changes (and their undo) on its timer
        EXPECT_FLOAT_EQ (valueOf (id), defaultValue);

        processor.undoManager.undo();
        EXPECT_FLOAT_EQ (valueOf (id), (float) slider->getMaximum()) << "one step undoes the reset";
    }
}

TEST_F (EditingGesturesTest, KnobsWithoutATextBoxShowTheirValueWhileDragged)
{
    for (auto* knob : { static_cast<juce::Slider*> (surface->macroKnobs[0]), static_cast<juce::Slider*> (surface->modScaleKnob.get()),
                        static_cast<juce::Slider*> (surface->randomAmountKnob.get()), static_cast<juce::Slider*> (&surface->modMatrix->getCell (3, 2)) })
    {
        const auto down = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
        knob->mouseDown (mouseEventOn (*knob, { 25.0f, 25.0f }, down));
        knob->mouseDrag (mouseEventOn (*knob, { 25.0f, 15.0f }, down));
        ASSERT_NE (knob->getCurrentPopupDisplay(), nullptr) << knob->getComponentID();
        EXPECT_TRUE (surface->isParentOf (knob->getCurrentPopupDisplay())) << "shown inside the editor, not as a window of its own";
        knob->mouseUp (mouseEventOn (*knob, { 25.0f, 15.0f }, {}));
    }

    // Knobs with a value box show nothing extra.
    auto& pitch = *surface->pitchKnobs[0];
    const auto down = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    pitch.mouseDown (mouseEventOn (pitch, { 25.0f, 25.0f }, down));
    pitch.mouseDrag (mouseEventOn (pitch, { 25.0f, 15.0f }, down));
    EXPECT_EQ (pitch.getCurrentPopupDisplay(), nullptr);
    pitch.mouseUp (mouseEventOn (pitch, { 25.0f, 15.0f }, {}));
}

TEST_F (EditingGesturesTest, DraggingWithShiftAdjustsFinely)
{
    auto& mix = *surface->delayMixKnobs[0];
    mix.setValue (10.0, juce::sendNotificationSync);
    const auto coarse = drag (mix, 60.0f, {});

    mix.setValue (10.0, juce::sendNotificationSync);
    const auto fine = drag (mix, 60.0f, juce::ModifierKeys::shiftModifier);

    EXPECT_GT (coarse, 0.0);
    EXPECT_GT (fine, 0.0);
    EXPECT_LT (fine, coarse * 0.5);
}

} // namespace
} // namespace corvane::test
