/*
 * Tests the editor's controls through what they paint and what they report. Arcs, panels, labels
 * and link lines are rendered and probed at single pixels, and the MIDI menu is opened with
 * hand-made Alt-clicks or its result handler is called directly. Change messages arrive through
 * the message loop, so those tests let it run before they count. The last test binds controls to a
 * real processor's parameters and follows values in both directions.
 */
#include "editor/SurfaceTest.h"
#include "editor/look/Palette.h"
#include "editor/widgets/ParameterAttachments.h"
#include "editor/widgets/ParameterLinkDecoration.h"
#include "editor/widgets/SectionLabels.h"
#include "editor/widgets/VelmPanel.h"
#include "editor/widgets/WidgetFactory.h"
#include "processor/CorvaneAudioProcessor.h"

namespace corvane::test
{
namespace
{

constexpr float pi = juce::MathConstants<float>::pi;

using ControlsTest = EditorLookTest;

//==============================================================================
// A 50 × 50 knob without a text box: the arc square is the whole knob
// (r = 25), the knob itself has radius 23, so the arc shows between 23 and 25.
struct ArcCase
{
    const char* what;
    double value;
    // Share of the way from the pointer to the end of the range that the arc covers. Two cases go
    // below the smallest visible amount and above 1.
    float amount;
    // When set, the amount is squared before it is applied, so 0.5 covers a quarter of the rest
    // instead of half.
    bool squared;
    bool enabled;
    // Clockwise multiple of pi with 2 at the top; the range runs from 1.2 to 2.8.
    float angleOverPi;
    int expectedAlpha; // 0: no arc there
};

// The arc ends at pointer + share × (2.8 − pointer), in multiples of pi. At value 0.5 the pointer
// is at 2.0, so an amount of 0.5 ends at 2.0 + 0.5 × 0.8 = 2.4, and squared at 2.0 + 0.25 × 0.8 =
// 2.2. The probes sit 0.1 to either side of those ends.
TEST_F (ControlsTest, TheModulationArcRunsFromThePointerByItsShareOfWhatIsLeft)
{
    const ArcCase cases[] = {
        { "full amount reaches the end of the range", 0.5, 1.0f, false, true, 2.7f, 204 },
        { "nothing before the pointer", 0.5, 1.0f, false, true, 1.6f, 0 },
        { "half the rest", 0.5, 0.5f, false, true, 2.3f, 204 },
        { "half the rest stops at 2.4 pi", 0.5, 0.5f, false, true, 2.5f, 0 },
        { "squared: a quarter of the rest", 0.5, 0.5f, true, true, 2.1f, 204 },
        { "squared: stops at 2.2 pi", 0.5, 0.5f, true, true, 2.3f, 0 },
        { "an amount of 0.0001 draws nothing", 0.5, 0.0001f, false, true, 2.05f, 0 },
        { "at the maximum nothing is left to show", 1.0, 1.0f, false, true, 2.7f, 0 },
        { "disabled at alpha 51", 0.5, 1.0f, false, false, 2.4f, 51 },
        { "amounts above 1 are clamped", 0.0, 7.0f, false, true, 2.7f, 204 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto knob = velm::makeKnob (juce::Colours::red);
        knob->setSize (50, 50);
        knob->setValue (c.value, juce::dontSendNotification);
        knob->setEnabled (c.enabled);
        knob->setArcAmount (c.amount, c.squared);

        // Radius 24 is the middle of the ring between the knob (23) and the edge of the arc square
        // (25). Nothing else is painted there, so an alpha of 0 means no arc.
        const auto pixel = pixelAtAngle (render (*knob), 25.0f, 25.0f, 24.0f, c.angleOverPi * pi);
        // The cast to uint8 selects the withAlpha overload that takes 0 to 255; a float would be
        // read as 0 to 1.
        if (c.expectedAlpha == 0)
            EXPECT_EQ (pixel.getAlpha(), 0) << pixel.toDisplayString (true);
        else
            EXPECT_TRUE (coloursNear (pixel, velm::paletteGreen.withAlpha ((juce::uint8) c.expectedAlpha), 12));
    }
}

TEST_F (ControlsTest, SettingTheSameArcAmountKeepsTheSquaredFlag)
{
    auto knob = velm::makeKnob (juce::Colours::red);
    knob->setArcAmount (0.4f, true);
    knob->setArcAmount (0.4f, false);
    EXPECT_TRUE (knob->isArcSquared());
    knob->setArcAmount (0.5f, false);
    EXPECT_FALSE (knob->isArcSquared());
}

//==============================================================================
const juce::ModifierKeys altClick { juce::ModifierKeys::altModifier | juce::ModifierKeys::leftButtonModifier };

// Counts delivered change messages and is not reset between steps, so expectations are running
// totals. A ChangeBroadcaster merges messages sent before the loop runs into one callback, which
// is why the tests settle after each step.
struct ChangeCounter : juce::ChangeListener
{
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
    int count = 0;
};

class MidiMenuTest : public EditorLookTest
{
protected:
    void TearDown() override
    {
        // Closes a menu that a failed check may have left open and lets its callbacks arrive
        // before the base fixture takes its part down.
        juce::PopupMenu::dismissAllActiveMenus();
        settle();
        EditorLookTest::TearDown();
    }

    // Change messages and menu results are posted rather than delivered at once, so counts and
    // flags are dependable only after the loop has run.
    static void settle() { juce::MessageManager::getInstance()->runDispatchLoopUntil (50); }
};

TEST_F (MidiMenuTest, AltClickOnAKnobWithoutAParameterTurnsIt)
{
    auto knob = velm::makeKnob (juce::Colours::red);
    knob->setSize (50, 50);
    knob->setValue (0.5, juce::dontSendNotification);

    knob->mouseDown (mouseEventOn (*knob, { 25.0f, 25.0f }, altClick));
    // Dragging 65 pixels upwards has to change the value. With no paramID set, the Alt key must
    // not turn the press into a menu request.
    knob->mouseDrag (mouseEventOn (*knob, { 25.0f, -40.0f }, altClick));
    // The left button is already up when a release is reported, so only the Alt modifier remains.
    knob->mouseUp (mouseEventOn (*knob, { 25.0f, -40.0f }, juce::ModifierKeys::altModifier));

    EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus()) << "no menu was opened";
    EXPECT_NE (knob->getValue(), 0.5);
}

TEST_F (MidiMenuTest, AltClickOpensTheMidiMenuOnMappableControls)
{
    auto knob = velm::makeKnob (juce::Colours::red);
    // A paramID is what makes a knob open the menu; the test above leaves it out and gets an
    // ordinary drag.
    knob->paramID = "Delay_1_Time";
    auto button = velm::makeVelmButton ("SYNC", juce::Colours::red);
    auto box = velm::makeVelmComboBox (velm::tempoDivisionNames());

    // Each pair points at one control twice: as a component that receives the mouse, and as a MIDI
    // target that holds the flags and the listeners.
    const std::pair<juce::Component*, velm::MIDITarget*> controls[] = { { knob.get(), knob.get() },
                                                                        { button.get(), button.get() },
                                                                        { box.get(), box.get() } };
    for (auto [component, target] : controls)
    {
        component->setSize (50, 50);
        ChangeCounter changes;
        target->addChangeListener (&changes);

        component->mouseDown (mouseEventOn (*component, { 25.0f, 25.0f }, altClick));

        // Dismissed: no flag, no message.
        EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus()) << "the menu was open";
        settle();
        EXPECT_EQ (changes.count, 0);
        EXPECT_FALSE (target->assignRequested || target->clearRequested);

        // The broadcaster keeps a plain pointer to its listener, and the counter ends with this
        // pass of the loop while the control lives on.
        target->removeChangeListener (&changes);
    }

    EXPECT_EQ (knob->getValue(), 0.0) << "an Alt-click that opens the menu does not move the knob";
    EXPECT_FALSE (button->getToggleState()) << "nor toggle the button";
}

TEST_F (MidiMenuTest, MenuChoicesSetTheirFlagAndAnnounceIt)
{
    auto button = velm::makeVelmButton ("SYNC", juce::Colours::red);
    ChangeCounter changes;
    button->addChangeListener (&changes);

    // Calls the handler with an item ID directly, which tests the outcome of a choice without
    // opening a menu.
    button->handleMidiMenuResult (velm::MIDITarget::assignItemID);
    settle();
    EXPECT_TRUE (button->assignRequested);
    EXPECT_FALSE (button->clearRequested);
    EXPECT_EQ (changes.count, 1);

    button->handleMidiMenuResult (velm::MIDITarget::clearItemID);
    settle();
    EXPECT_TRUE (button->clearRequested);
    EXPECT_EQ (changes.count, 2);

    // 0 is what a popup menu reports when it is dismissed, and 99 matches no item. Neither may
    // send a message, so the total stays at 2.
    button->handleMidiMenuResult (0);
    button->handleMidiMenuResult (99);
    settle();
    EXPECT_EQ (changes.count, 2);
    button->removeChangeListener (&changes);
}

//==============================================================================
TEST_F (ControlsTest, PanelsDrawTheirBackgroundEdgesAndHeaderBand)
{
    const auto edge = juce::Colour (0xff3b3b3b);
    struct Case
    {
        bool dimmed, band;
        juce::Colour body;
    };

    for (const auto& c : { Case { false, false, juce::Colour (0xff181818) }, Case { true, false, juce::Colour (0xff131313) },
                           Case { false, true, juce::Colour (0xff181818) } })
    {
        velm::VelmPanel panel;
        panel.dimmed = c.dimmed;
        panel.drawHeaderBand = c.band;
        panel.setSize (100, 50);

        const auto image = render (panel);
        // Row 47 is just above the bottom edge, far enough down for the bare body colour to show.
        EXPECT_TRUE (coloursNear (image.getPixelAt (50, 47), c.body, 1)) << "the gloss has faded out at the bottom";
        for (const auto& [x, y] : { std::pair { 0, 25 }, { 1, 25 }, { 98, 25 }, { 99, 25 }, { 50, 0 }, { 50, 49 } })
            EXPECT_TRUE (coloursNear (image.getPixelAt (x, y), edge, 0)) << x << "," << y;
        EXPECT_TRUE (coloursNear (image.getPixelAt (2, 25), c.body, 3)) << "the left edge is two pixels wide";

        // White at alpha 10 over the top 22 rows lifts them by about 9 levels.
        const auto lift = image.getPixelAt (50, 10).getRed() - image.getPixelAt (50, 30).getRed();
        // Over grey 24 the band adds (255 − 24) × 10 / 255, about 9 levels, at row 10 but not at
        // row 30. Since the result has to equal the band flag, the gloss on its own must also stay
        // under 8 levels between these rows.
        EXPECT_EQ (lift >= 8, c.band) << lift;
    }
}

TEST_F (ControlsTest, SectionLabelsDrawTheirLines)
{
    velm::PanelHeaderLabel header ("CHAIN 1", juce::Colours::red);
    header.setSize (150, 20);
    auto image = render (header);
    EXPECT_TRUE (coloursNear (image.getPixelAt (0, 19), juce::Colours::red, 0));
    EXPECT_TRUE (coloursNear (image.getPixelAt (99, 18), juce::Colours::red, 0));
    EXPECT_EQ (image.getPixelAt (100, 19).getAlpha(), 0) << "the underline is 100 long";
    EXPECT_EQ (header.getLabel().getBounds(), juce::Rectangle<int> (5, 0, 150, 18));

    // 200 wide: ticks at both ends over the top half, strokes 70 long on rows 9 and 10.
    const auto grey = juce::Colour (0xff808080);
    // The caption is empty so that no glyph covers the probed pixels; (100, 9) in the middle has
    // to stay transparent.
    velm::SubSectionLabel caption ({});
    caption.setSize (200, 20);
    image = render (caption);
    for (const auto& [x, y] : { std::pair { 0, 0 }, { 1, 9 }, { 199, 0 }, { 69, 9 }, { 30, 10 }, { 130, 9 } })
        EXPECT_TRUE (coloursNear (image.getPixelAt (x, y), grey, 0)) << x << "," << y;
    for (const auto& [x, y] : { std::pair { 0, 12 }, { 70, 9 }, { 129, 9 }, { 100, 9 } })
        EXPECT_EQ (image.getPixelAt (x, y).getAlpha(), 0) << x << "," << y;
    // The label is 60 wide and centred: (200 − 60) / 2 = 70 is both its left edge and the length
    // of each stroke. At a width of 40 the same sum gives −10.
    EXPECT_EQ (caption.getLabel().getBounds(), juce::Rectangle<int> (70, 1, 60, 18));

    // Narrower than the caption: the strokes would be negative; only the ticks show.
    caption.setSize (40, 20);
    image = render (caption);
    EXPECT_TRUE (coloursNear (image.getPixelAt (0, 0), grey, 0));
    EXPECT_TRUE (coloursNear (image.getPixelAt (38, 0), grey, 0));
    EXPECT_EQ (image.getPixelAt (10, 9).getAlpha(), 0);
}

TEST_F (ControlsTest, LinkDecorationsDrawStraightLinesAndElbows)
{
    struct Case
    {
        const char* what;
        bool straight, topFirst, vertical;
        int width, height;
        // Pixels that must carry the line and pixels that must stay fully transparent.
        std::vector<std::pair<int, int>> on, off;
    };
    // In an elbow, the first half runs along one edge up to column 4, the upright stands on column
    // 5, and the second half follows the opposite edge to column 9. Bottom first is the same shape
    // turned upside down.
    const Case cases[] = {
        { "horizontal", true, true, false, 20, 4, { { 0, 2 }, { 19, 2 } }, { { 5, 1 }, { 5, 3 } } },
        { "vertical", true, true, true, 4, 20, { { 2, 0 }, { 2, 19 } }, { { 1, 5 }, { 3, 5 } } },
        // Odd width 11: half = 5, so the strokes stop a pixel short of the right edge.
        { "elbow, top first", false, true, false, 11, 5, { { 0, 0 }, { 4, 0 }, { 5, 2 }, { 9, 4 } }, { { 10, 4 }, { 0, 4 }, { 9, 0 } } },
        { "elbow, bottom first", false, false, false, 11, 5, { { 0, 4 }, { 5, 2 }, { 9, 0 } }, { { 10, 0 }, { 0, 0 }, { 9, 4 } } },
    };

    const auto red = juce::Colour (0xffff0000);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        velm::ParameterLinkDecoration link (red, c.straight);
        link.elbowTopFirst = c.topFirst;
        link.vertical = c.vertical;
        link.setSize (c.width, c.height);
        // Both start as true, so the false checked below has to come from the link itself. It lets
        // clicks pass to whatever lies beneath it.
        bool clicks = true, childClicks = true;
        link.getInterceptsMouseClicks (clicks, childClicks);
        EXPECT_FALSE (clicks);

        const auto image = render (link);
        // The line is drawn in the given colour at half brightness, not in the colour itself.
        for (const auto& [x, y] : c.on)
            EXPECT_TRUE (coloursNear (image.getPixelAt (x, y), red.withBrightness (0.5f), 0)) << x << "," << y;
        for (const auto& [x, y] : c.off)
            EXPECT_EQ (image.getPixelAt (x, y).getAlpha(), 0) << x << "," << y;
    }
}

//==============================================================================
TEST_F (ControlsTest, AttachmentsBindKnownParametersAndNameEveryControl)
{
    CorvaneAudioProcessor processor;
    velm::ParameterAttachments attachments (processor.parameters);

    auto knob = velm::makeKnobWithTextBox (juce::Colours::red);
    auto unknown = velm::makeKnob (juce::Colours::red);
    auto sync = velm::makeVelmButton ("SYNC", juce::Colours::red);
    auto syncedTime = velm::makeVelmComboBox (velm::tempoDivisionNames());

    attachments.attachSlider (*knob, "Delay_1_Time");
    // An ID without a parameter must not fail: the control still gets its component ID but stays
    // unbound.
    attachments.attachSlider (*unknown, "No_Such_Parameter");
    attachments.attachButton (*sync, "Delay_1_Sync");
    attachments.attachComboBox (*syncedTime, "Delay_1_Synced_Time");

    EXPECT_EQ (knob->getComponentID(), "Delay_1_Time");
    EXPECT_EQ (unknown->getComponentID(), "No_Such_Parameter");
    EXPECT_EQ (sync->getComponentID(), "Delay_1_Sync");
    EXPECT_EQ (syncedTime->getComponentID(), "Delay_1_Synced_Time");
    EXPECT_EQ (syncedTime->getNumItems(), 18);
    EXPECT_EQ (syncedTime->getItemText (0), "8 BARS");
    EXPECT_EQ (syncedTime->getItemText (17), "1/128");

    // The host moves the parameters: the controls follow.
    auto& time = *processor.parameters.getParameter ("Delay_1_Time");
    // The host side works with normalised values from 0 to 1, so 500 in the parameter's own units
    // is converted first.
    time.setValueNotifyingHost (time.convertTo0to1 (500.0f));
    auto& syncParameter = *processor.parameters.getParameter ("Delay_1_Sync");
    syncParameter.setValueNotifyingHost (1.0f);
    auto& synced = *processor.parameters.getParameter ("Delay_1_Synced_Time");
    // The choice parameter's value is the item's index from 0, so 11 selects the twelfth entry.
    synced.setValueNotifyingHost (synced.convertTo0to1 (11.0f));
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

    EXPECT_NEAR (knob->getValue(), 500.0, 0.5);
    EXPECT_TRUE (sync->getToggleState());
    EXPECT_EQ (syncedTime->getSelectedItemIndex(), 11);

    // The control moves: the parameter follows, as one undoable step.
    processor.undoManager.clearUndoHistory();
    // The synchronous notification calls the listeners before setValue returns, so the attachment
    // has passed the value on by the next line.
    knob->setValue (250.0, juce::sendNotificationSync);
    processor.parameters.copyState(); // the tree takes parameter changes (and their undo) on its timer
    EXPECT_NEAR (processor.parameters.getRawParameterValue ("Delay_1_Time")->load(), 250.0f, 0.5f);
    EXPECT_TRUE (processor.undoManager.canUndo());

    // The unbound knob moves freely and touches nothing.
    unknown->setValue (0.7, juce::sendNotificationSync);
    EXPECT_NEAR (unknown->getValue(), 0.7, 1e-9);

    // The controls were declared after the attachments and are destroyed before them, so the
    // bindings have to be released while the controls still exist.
    attachments.clear();
}

} // namespace
} // namespace corvane::test
