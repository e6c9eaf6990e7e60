/*
 * Checks the editor surface against its layout: where each child lies and in what order, its
 * colours, what is drawn, which child a click reaches, and how the bound controls and their
 * parameters move each other. A table built by expectedChildren is compared with the surface's
 * children by index, so the order of its add calls matters as much as the numbers. The other tests
 * reach the controls through the surface's own members and repeat coordinates from that table, so
 * a move in the layout has to be carried into both. The last test does the same for the grid
 * inside the matrix overlay, in that overlay's own coordinates.
 */
#include "editor/SurfaceTest.h"
#include "editor/look/Palette.h"

namespace corvane::test
{
namespace
{

using Rect = juce::Rectangle<int>;

/** What one child of the surface must be, in the order the surface adds them. */
struct Expected
{
    Rect bounds;
    juce::String text;   // a label's, button's or header's text; "" to skip
    juce::String binding; // the component ID (the bound parameter); "" for none
    bool visible = true;
};

// Indexed by chain from zero; the matrix test, which counts chains from one, reads it with n - 1.
const juce::Colour chainColours[] = { juce::Colour (0xff1c91ab), juce::Colour (0xffc67624), juce::Colour (0xff199143) };
const juce::Colour lfoColour { 0xffccb51f }, macroColour { 0xff4bc89a }, outputColour { 0xff9731c2 }, randomizerColour { 0xff96ca30 };

/** The surface's children, worked out from the layout tables. */
std::vector<Expected> expectedChildren()
{
    // The rows must stand in the order in which the surface adds its children. Later children lie
    // on top of earlier ones, so swapping two rows that overlap describes a different surface,
    // even with the same bounds.
    std::vector<Expected> rows;
    // Text and binding may be left out, but they are not treated alike: an empty text is not
    // compared, while an empty binding demands that the child has no component ID.
    const auto add = [&rows] (Rect r, juce::String text = {}, juce::String binding = {}, bool visible = true)
    { rows.push_back ({ r, text, binding, visible }); };

    add ({ 0, 0, 840, 35 }); // header panel

    for (int i = 0; i < 3; ++i)
    {
        // Chains repeat every 112 pixels below the 35 pixel header, so y0 is 35, 147 and 259. Each
        // panel starts 2 below y0 and is 110 high, which leaves a 2 pixel gap: the first covers 37
        // to 147, the second starts at 149.
        const auto y0 = 35 + 112 * i;
        const auto n = juce::String (i + 1);
        add ({ 0, y0 + 2, 840, 110 });
        // The link line joins the centres of columns 4 and 5: 84 * 4 + 42 = 378 and 84 * 5 + 42 =
        // 462, hence 84 wide. At 2 high from y0 + 60 it is centred on y0 + 61, the middle row of
        // the SYNC button.
        add ({ 378, y0 + 60, 84, 2 });
        add ({ 2, y0 + 2, 100, 20 }, "CHAIN " + n);

        // Ten columns of 84 fill the width of 840. A 50 wide knob is centred in its column by (84
        // - 50) / 2 = 17, so column 5 puts it at 437.
        const auto knob = [&] (int column, const juce::String& id) { add ({ 84 * column + 17, y0 + 42, 50, 50 }, {}, id); };
        knob (0, "Pitch_Shifter_" + n + "_Pitch");
        knob (1, "Pitch_Shifter_" + n + "_Size");
        knob (2, "Pitch_Shifter_" + n + "_Feedback");
        knob (3, "Pitch_Shifter_" + n + "_Mix");
        knob (5, "Delay_" + n + "_Time");
        // Shares column 5 with the delay time knob: 434 + 28 = 462 is the column's centre too. It
        // is added after the knob and so lies over it.
        add ({ 434, y0 + 51, 56, 20 }, {}, "Delay_" + n + "_Synced_Time");
        add ({ 353, y0 + 51, 50, 20 }, "SYNC", "Delay_" + n + "_Sync");
        add ({ 353, y0 + 29, 50, 20 }, "WIDE", "Delay_" + n + "_PingPong");
        knob (6, "Delay_" + n + "_Feed");
        knob (7, "Delay_" + n + "_Mix");
        knob (8, "Gainer_" + n + "_Gain");
        knob (9, "Panner_" + n + "_Pan");
        // This ID counts chains from zero, unlike the others here: the first chain has
        // Chain_Bypass_0 but Delay_1_Time. Using n would bind each button to the wrong chain or to
        // none.
        add ({ 816, y0 + 8, 12, 12 }, {}, "Chain_Bypass_" + juce::String (i));
        // The first chain has no serial button, so it has one child fewer than the others. The
        // count at the end of the parameter test allows for this with its - 1.
        if (i > 0)
            add ({ 752, y0 + 8, 12, 12 }, {}, "Chain" + juce::String (i + 1) + "_Serial_Mode");
        add ({ 784, y0 + 8, 12, 12 }, {}, "Chain_To_Filter_" + n);

        const char* labels[] = { "PITCH", "SIZE", "FEED", "MIX", "TIME", "FEED", "MIX", "LEVEL", "PAN" };
        // Pairs with labels by index. Column 4 is left out because it holds the SYNC and WIDE
        // buttons, which carry their own text; so labels[4], TIME, goes to column 5 at x = 420.
        const int columns[] = { 0, 1, 2, 3, 5, 6, 7, 8, 9 };
        for (int k = 0; k < 9; ++k)
            add ({ 84 * columns[k], y0 + 30, 84, 12 }, labels[k]);

        add ({ 5, y0 + 92, 326, 20 }, "PITCH SHIFTER");
        add ({ 341, y0 + 92, 326, 20 }, "DELAY");
        add ({ 677, y0 + 92, 158, 20 }, "AMP");
    }

    // A loop of its own, because these buttons come after the children of all three chains. They
    // have the same bounds as the CHAIN headers and must be added later to receive the clicks.
    for (int i = 0; i < 3; ++i)
        add ({ 2, 35 + 112 * i + 2, 100, 20 }); // chain menu buttons, over the headers

    add ({ 0, 373, 278, 110 });
    add ({ 2, 373, 100, 20 }, "OUTPUT");
    add ({ 10, 407, 50, 50 });
    // Centred on the same point as the 50 by 50 display before it, (35, 432), and added later, so
    // a drag there reaches this slider.
    add ({ 0, 413, 70, 38 }, {}, "Filter_Mode");
    add ({ 80, 413, 50, 50 }, {}, "Filter_Cut");
    add ({ 150, 413, 50, 50 }, {}, "Filter_Res");
    add ({ 70, 401, 70, 12 }, "CUT");
    add ({ 140, 401, 70, 12 }, "RES");
    add ({ 5, 463, 200, 20 }, "FILTER");
    add ({ 220, 413, 50, 50 }, {}, "Dry_Wet");
    add ({ 210, 401, 70, 12 }, "DRY/WET");
    // The gain text and its slider share these bounds. The text comes first, so the slider lies
    // above it and takes the mouse.
    add ({ 184, 373, 90, 20 });
    add ({ 184, 373, 90, 20 }, {}, "Global_Gain");

    for (int k = 0; k < 4; ++k)
    {
        const auto x0 = 210 * k;
        const auto m = juce::String (k + 1);
        // The first three panels are 208 wide, leaving a 2 pixel gap before the next. The last
        // takes the full 210 to end at the right edge: 630 + 210 = 840.
        add ({ x0, 485, k == 3 ? 210 : 208, 110 });
        add ({ x0 + 35, 543, 70, 2 });
        add ({ x0 + 2, 485, 100, 20 }, "LFO " + m);
        add ({ x0 + 10, 525, 50, 50 }, {}, "LFO_" + m + "_Rate");
        add ({ x0 + 7, 534, 56, 20 }, {}, "LFO_" + m + "_Synced_Rate");
        add ({ x0 + 80, 534, 50, 20 }, "SYNC", "LFO_" + m + "_Sync");
        add ({ x0 + 150, 519, 50, 50 });
        add ({ x0 + 140, 525, 70, 38 }, {}, "LFO_" + m + "_Wave");
        // Has exactly the bounds of the Rate knob and starts hidden, so the two do not show
        // together at first. The ID is still expected while the knob is hidden.
        add ({ x0 + 10, 525, 50, 50 }, {}, "LFO_" + m + "_High_Rate", false);
        add ({ x0 + 80, 558, 50, 20 }, "20+ HZ", "LFO_" + m + "_High_Rate_Enable");
        add ({ x0, 513, 70, 12 }, "RATE");
    }

    add ({ 280, 373, 278, 26 });
    add ({ 284, 373, 272, 24 });
    add ({ 284, 373, 183, 24 });
    add ({ 529, 376, 20, 20 }, "S");
    add ({ 471, 376, 20, 20 }, "<");
    add ({ 500, 376, 20, 20 }, ">");

    add ({ 560, 373, 280, 110 });
    // The four link areas meet at (699, 432), the middle of the amount knob at 653, 413. Their
    // outer sides lie on the button centres: 581 + 25 = 606 on the left and 767 + 25 = 792 on the
    // right.
    add ({ 606, 416, 93, 16 });
    add ({ 606, 432, 93, 15 });
    add ({ 699, 416, 93, 16 });
    add ({ 699, 432, 93, 15 });
    add ({ 562, 373, 100, 20 }, "RANDOMIZER");
    add ({ 767, 406, 50, 20 }, "FX");
    add ({ 581, 406, 50, 20 }, "LFO");
    add ({ 581, 437, 50, 20 }, "MATRIX");
    add ({ 767, 437, 50, 20 }, "ALL");
    add ({ 653, 413, 93, 38 });

    add ({ 290, 411, 258, 62 });
    add ({ 280, 401, 278, 82 });

    add ({ 0, 597, 840, 63 });
    add ({ 320, 8, 200, 19 });
    add ({ 30, 615, 780, 25 });

    for (int k = 0; k < 3; ++k)
    {
        // Three macros of 140 take 420 pixels and are centred in 840, starting at 210. Each knob
        // is followed by a number with the same bounds, which therefore lies on top and must let
        // clicks through.
        add ({ 210 + 140 * k, 601, 140, 43 }, {}, "Macro_" + juce::String (k + 1) + "_Offset");
        add ({ 210 + 140 * k, 601, 140, 43 }, juce::String (k + 1));
    }

    add ({ 215, 640, 410, 20 }, "MACROS");
    add ({ 35, 601, 140, 43 }, {}, "Modulations_Global_Scale");
    add ({ 40, 640, 130, 20 }, "MOD SCALE");
    add ({ 5, 7, 21, 21 });
    add ({ 814, 7, 21, 21 });
    // The two overlays are hidden at first and come last, so that once shown they cover the rest.
    // Both end at 660, the bottom of the surface: 37 + 623 and 35 + 625. The second starts below
    // the header and leaves it uncovered.
    add ({ 560, 37, 280, 623 }, {}, {}, false);
    add ({ 0, 35, 840, 625 }, {}, {}, false);
    return rows;
}

/** The text a child shows: a label's, a button's, or that of a header's label. */
juce::String textOf (juce::Component& child)
{
    // Tries each known class in turn and gives an empty string for other classes. A row that
    // expects text from a child of another class therefore fails instead of being passed over.
    if (auto* label = dynamic_cast<juce::Label*> (&child))
        return label->getText();
    if (auto* button = dynamic_cast<juce::TextButton*> (&child))
        return button->getButtonText();
    if (auto* header = dynamic_cast<velm::PanelHeaderLabel*> (&child))
        return header->getLabel().getText();
    if (auto* caption = dynamic_cast<velm::SubSectionLabel*> (&child))
        return caption->getLabel().getText();
    return {};
}

// Adds nothing to SurfaceTest but gives these tests their suite name. googletest builds a new
// fixture object for each test, so a test must not count on what an earlier one did to it.
class MainComponentTest : public SurfaceTest
{
protected:
};

TEST_F (MainComponentTest, EveryChildLiesWhereTheLayoutPutsItInDrawingOrder)
{
    const auto expected = expectedChildren();
    // Must be an ASSERT: with fewer children than rows, getChildComponent would return null in the
    // loop below and be dereferenced.
    ASSERT_EQ (surface->getNumChildComponents(), (int) expected.size());

    for (int i = 0; i < (int) expected.size(); ++i)
    {
        auto& child = *surface->getChildComponent (i);
        const auto& e = expected[(size_t) i];
        SCOPED_TRACE ("child " + std::to_string (i) + " " + typeid (child).name() + " " + e.text.toStdString() + e.binding.toStdString());

        EXPECT_EQ (child.getBounds(), e.bounds);
        EXPECT_EQ (child.isVisible(), e.visible);
        if (e.text.isNotEmpty())
        {
            EXPECT_EQ (textOf (child), e.text);
        }
        // Compared even when the row has no binding, so a child that gains an ID by mistake is
        // noticed too.
        EXPECT_EQ (child.getComponentID(), e.binding);

        if (auto* target = dynamic_cast<velm::MIDITarget*> (&child))
        {
            EXPECT_EQ (target->paramID, e.binding) << "a mappable control carries its parameter";
        }
    }
}

TEST_F (MainComponentTest, SectionsTakeTheirColours)
{
    const auto fill = [] (velm::VelmKnob& knob) { return knob.findColour (juce::Slider::rotarySliderFillColourId); };

    for (int i = 0; i < 3; ++i)
    {
        for (auto* list : { &surface->pitchKnobs, &surface->sizeKnobs, &surface->delayTimeKnobs, &surface->levelKnobs, &surface->panKnobs })
            EXPECT_EQ (fill (*(*list)[i]), chainColours[i]);
        EXPECT_EQ (surface->delaySyncButtons[i]->findColour (juce::TextButton::textColourOnId), chainColours[i]);
        EXPECT_EQ (surface->chainLinks[i]->colour, chainColours[i].withBrightness (0.5f));
    }
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ (fill (*surface->lfoRateKnobs[k]), lfoColour);
    for (int k = 0; k < 3; ++k)
    {
        EXPECT_EQ (fill (*surface->macroKnobs[k]), macroColour);
        // The alpha 0xcc is 204 of 255, which is 80 percent opaque.
        EXPECT_EQ (surface->macroLabels[k]->findColour (juce::Label::textColourId), macroColour.withAlpha ((juce::uint8) 0xcc));
        bool clicks = true, childClicks = true;
        surface->macroLabels[k]->getInterceptsMouseClicks (clicks, childClicks);
        EXPECT_FALSE (clicks);
    }
    EXPECT_EQ (fill (*surface->cutoffKnob), outputColour);
    EXPECT_EQ (surface->gainValueLabel->findColour (juce::Label::textColourId), outputColour);
    EXPECT_EQ (fill (*surface->randomAmountKnob), randomizerColour);
    EXPECT_EQ (fill (*surface->modScaleKnob), randomizerColour);
    EXPECT_EQ (surface->randomizeFxButton->findColour (juce::TextButton::textColourOnId), randomizerColour);

    // Bipolar looks where the value has a centre, the macro look on the macros.
    EXPECT_NE (dynamic_cast<velm::VMBipolarLook*> (&surface->panKnobs[0]->getLookAndFeel()), nullptr);
    EXPECT_NE (dynamic_cast<velm::VMBipolarLook*> (&surface->dryWetKnob->getLookAndFeel()), nullptr);
    EXPECT_NE (dynamic_cast<Corvane::MacroLook*> (&surface->macroKnobs[0]->getLookAndFeel()), nullptr);

    // The shared shadow on knobs, not on the selector sliders or the high-rate knobs.
    EXPECT_EQ (surface->pitchKnobs[0]->getComponentEffect(), surface->lfoRateKnobs[0]->getComponentEffect());
    EXPECT_NE (surface->pitchKnobs[0]->getComponentEffect(), nullptr);
    EXPECT_EQ (surface->lfoHighRateKnobs[0]->getComponentEffect(), nullptr);
    EXPECT_EQ (surface->filterModeSlider->getComponentEffect(), nullptr);
    // Alpha zero hides the slider's drawing but leaves the component visible to hit tests. It can
    // lie over the filter display and still take the drag, which setVisible (false) would prevent.
    EXPECT_EQ (surface->filterModeSlider->getAlpha(), 0.0f);
}

TEST_F (MainComponentTest, RandomizerLinksJoinEveryButtonToTheAmountKnob)
{
    // The knob's centre row is y = 432; the buttons' centre rows are 416 (LFO,
    // FX) and 447 (MATRIX, ALL). Each elbow runs along its button's row from
    // the button's inner edge to x = 652 (left) or 745 (right), turns, and
    // runs along the knob's row; nothing is drawn in the gaps between buttons.
    const auto image = render (*surface);
    const auto link = randomizerColour.withBrightness (0.5f);

    struct Point
    {
        int x, y;
        bool lit;
        const char* where;
    };
    // Sample points lie clear of the buttons: LFO covers x from 581 to 631, so 640 is on its link,
    // and FX starts at 767, so 755 is. The unlit points at x = 615 and 780 lie between the button
    // rows, which end at y = 426 and start again at 437.
    const Point points[] = {
        { 640, 416, true, "LFO: right of its button" },
        { 640, 446, true, "MATRIX: right of its button" },
        { 755, 416, true, "FX: left of its button" },
        { 755, 446, true, "ALL: left of its button" },
        { 652, 424, true, "left riser, upper half" },
        { 652, 440, true, "left riser, lower half" },
        { 745, 424, true, "right riser, upper half" },
        { 745, 440, true, "right riser, lower half" },
        { 665, 431, true, "left, into the knob" },
        { 730, 432, true, "right, out of the knob" },
        { 615, 432, false, "gap between LFO and MATRIX" },
        { 640, 432, false, "left, before the riser" },
        { 780, 431, false, "gap between FX and ALL" },
        { 760, 431, false, "right, after the riser" },
    };

    for (const auto& p : points)
    {
        SCOPED_TRACE (p.where);
        const auto pixel = image.getPixelAt (p.x, p.y);
        if (p.lit)
        {
            EXPECT_TRUE (coloursNear (pixel, link));
        }
        else
        {
            EXPECT_FALSE (coloursNear (pixel, link, 20));
        }
    }
}

TEST_F (MainComponentTest, ALongPresetNameStopsBeforeTheBarsButtons)
{
    // The name and its click area end where the last third of the bar begins
    // (x = 466); "<", ">" and "S" stand at 471, 500 and 529, 20 wide.
    auto& name = *surface->presetNameLabel;
    // The picture without a name is the baseline. Comparing against it leaves out the bar and the
    // buttons, which are in both pictures, so only pixels touched by the name count.
    name.setText ({}, juce::dontSendNotification);
    const auto empty = render (*surface);

    name.setText ("SHIMMERING_PING_PONG_TAPE_WOBBLE_LEAD_WIDE", juce::dontSendNotification);
    const auto named = render (*surface);

    // Counts differing pixels in columns x0 up to but not including x1, over the full height of
    // the preset panel, 373 to 399.
    const auto changedIn = [&] (int x0, int x1)
    {
        int changed = 0;
        for (int y = 373; y < 399; ++y)
            for (int x = x0; x < x1; ++x)
                changed += named.getPixelAt (x, y) != empty.getPixelAt (x, y) ? 1 : 0;
        return changed;
    };

    // Guards the check that follows: if no name were drawn at all, zero changed pixels around the
    // buttons would prove nothing.
    EXPECT_GT (changedIn (289, 466), 100) << "the name is drawn";
    EXPECT_EQ (changedIn (466, 558), 0) << "nothing of it around or between the buttons";
}

TEST_F (MainComponentTest, ClicksReachTheControlLyingOnTop)
{
    // getComponentAt returns null for a component that is not visible, so without this every hit
    // below would fail.
    surface->setVisible (true); // as the editor shows it
    const auto hit = [this] (int x, int y) { return surface->getComponentAt (x, y); };
    // A hit may land on a component nested inside the expected one, so descendants count as well.
    // The overlays need this because they have children of their own.
    const auto within = [] (juce::Component* hitComponent, juce::Component& expected)
    { return hitComponent == &expected || expected.isParentOf (hitComponent); };

    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE ("chain " + std::to_string (i + 1));
        const auto y0 = 35 + 112 * i;
        EXPECT_EQ (hit (50, y0 + 12), surface->chainMenuButtons[i]) << "the header opens the chain menu";
        EXPECT_EQ (hit (420, y0 + 60), surface->chainPanels[i]) << "the link line lets clicks through";
    }

    EXPECT_EQ (hit (35, 432), surface->filterModeSlider.get()) << "a drag on the filter display moves the mode";
    EXPECT_EQ (hit (230, 383), surface->gainSlider.get()) << "a drag on the gain text moves the gain";
    EXPECT_EQ (hit (300, 385), surface->presetListButton.get()) << "the preset name opens the browser";
    EXPECT_EQ (hit (640, 416), surface->randomizerPanel.get()) << "randomizer links let clicks through";

    for (int k = 0; k < 4; ++k)
    {
        SCOPED_TRACE ("LFO " + std::to_string (k + 1));
        EXPECT_EQ (hit (210 * k + 175, 544), surface->lfoWaveSliders[k]) << "a drag on the wave display moves the wave";
        // Between the rate controls, which end at 63 from the LFO's left side, and SYNC, which
        // starts at 80. Only the link line lies here, and it must pass the click on to the panel.
        EXPECT_EQ (hit (210 * k + 70, 544), surface->lfoPanels[k]);
    }
    for (int m = 0; m < 3; ++m)
        EXPECT_EQ (hit (280 + 140 * m, 622), surface->macroKnobs[m]) << "the macro's number lets clicks through";

    // The overlays cover what lies beneath them while they are shown.
    surface->presetSelector->setVisible (true);
    EXPECT_TRUE (within (hit (773, 440), *surface->presetSelector));
    // The preset selector is still shown at this point. The matrix has to win at (773, 440)
    // because it is the later child.
    surface->modMatrix->setVisible (true);
    EXPECT_TRUE (within (hit (773, 440), *surface->modMatrix));
    EXPECT_TRUE (within (hit (42, 100), *surface->modMatrix));
    EXPECT_EQ (hit (824, 17), surface->matrixButton.get()) << "the header stays reachable";
}

TEST_F (MainComponentTest, EveryBoundControlFollowsItsParameterAndMovesIt)
{
    int checked = 0;
    for (auto* child : surface->getChildren())
    {
        const auto id = child->getComponentID();
        auto* parameter = processor.parameters.getParameter (id);
        // Children without an ID or with an unknown one are skipped silently. The total at the end
        // catches a control that drops out this way.
        if (id.isEmpty() || parameter == nullptr)
            continue;

        SCOPED_TRACE (id.toStdString());
        const auto range = processor.parameters.getParameterRange (id);

        // The host sets the parameter: the control follows.
        const auto expected = range.snapToLegalValue (range.convertFrom0to1 (0.7f));
        parameter->setValueNotifyingHost (range.convertTo0to1 (expected));
        settle();
        processor.parameters.copyState(); // the tree holds the host's value before the control moves

        if (auto* slider = dynamic_cast<juce::Slider*> (child))
        {
            // The tolerance follows the length of the range: a range 100 long allows a difference
            // of 0.1.
            EXPECT_NEAR (slider->getValue(), expected, 1e-3 * (range.end - range.start));
        }
        else if (auto* box = dynamic_cast<juce::ComboBox*> (child))
        {
            EXPECT_EQ (box->getSelectedItemIndex(), juce::roundToInt (expected));
        }
        else if (auto* button = dynamic_cast<juce::Button*> (child))
        {
            EXPECT_EQ (button->getToggleState(), expected > 0.5f);
        }

        // The control moves: the parameter follows, and the change can be undone.
        processor.undoManager.clearUndoHistory();
        // The notification is synchronous, so listeners have run before the call returns. With
        // dontSendNotification the parameter would never hear of the move.
        if (auto* slider = dynamic_cast<juce::Slider*> (child))
            slider->setValue (range.start, juce::sendNotificationSync);
        else if (auto* box = dynamic_cast<juce::ComboBox*> (child))
            box->setSelectedItemIndex (0, juce::sendNotificationSync);
        else if (auto* button = dynamic_cast<juce::Button*> (child))
            button->setToggleState (! button->getToggleState(), juce::sendNotificationSync);
        settle();

        processor.parameters.copyState(); // the tree takes parameter changes (and their undo) on its timer
        // The raw value is in the parameter's own units, not 0 to 1, and so can be compared with
        // expected directly.
        const auto now = processor.parameters.getRawParameterValue (id)->load();
        EXPECT_NE (now, expected);
        EXPECT_TRUE (processor.undoManager.canUndo());
        ++checked;
    }
    // Fifteen per chain, less the serial button missing from the first; five for filter, dry/wet
    // and gain; six per LFO; three macros; one modulation scale. That is 44 + 5 + 24 + 3 + 1 = 77,
    // and a new bound control must be added here.
    EXPECT_EQ (checked, 3 * 15 - 1 + 5 + 4 * 6 + 3 + 1) << "every bound control of the surface";
}

TEST_F (MainComponentTest, TheMatrixEditorGridLiesWhereItsMeasuresPutIt)
{
    auto& matrix = *surface->modMatrix;
    ASSERT_EQ (matrix.getNumColumns(), 8);
    ASSERT_EQ (matrix.getNumRows(), 32);

    EXPECT_EQ (matrix.getResetButton().getBounds(), Rect (5, 6, 40, 16));
    EXPECT_EQ (matrix.getResetButton().getButtonText(), "RESET");

    const char* columns[] = { "LFO 1", "LFO 2", "LFO 3", "LFO 4", "MACRO 1", "MACRO 2", "MACRO 3", "GLOBAL SCALE" };
    const juce::Colour columnColours[] = { lfoColour, lfoColour, lfoColour, lfoColour, macroColour, macroColour, macroColour, velm::paletteGreen };
    for (int c = 0; c < 8; ++c)
    {
        // Columns start after the target labels, 5 + 92 = 97, and are 92 wide, so the last one
        // ends at 97 + 8 * 92 = 833.
        EXPECT_EQ (matrix.getSourceLabel (c).getBounds(), Rect (97 + 92 * c, 5, 92, 18)) << c;
        EXPECT_EQ (matrix.getSourceLabel (c).getText(), columns[c]);
        EXPECT_EQ (matrix.getSourceLabel (c).findColour (juce::Label::textColourId), columnColours[c]) << c;
    }

    const auto& targets = processor.getModulationMatrix().getTargetIDs();
    EXPECT_TRUE (targets.contains ("Pitch_Shifter_1_Pitch"));
    // A text written out in full, beside the loop below, which derives its expected texts from the
    // IDs.
    EXPECT_EQ (matrix.getTargetLabel (targets.indexOf ("Pitch_Shifter_1_Pitch")).getText(), "PITCH SHIFTER 1 PITCH");
    for (int r = 0; r < 32; ++r)
    {
        const auto id = targets[r];
        SCOPED_TRACE (id.toStdString());
        EXPECT_EQ (matrix.getTargetLabel (r).getBounds(), Rect (5, 23 + 18 * r, 92, 18));
        EXPECT_EQ (matrix.getTargetLabel (r).getText(), id.toUpperCase().replace ("_", " "));

        // The output colour stands for targets that match no prefix below. Delay_2_Time, for
        // example, matches with n = 2 and takes chainColours[1].
        auto colour = outputColour;
        for (int n = 1; n <= 3; ++n)
            for (const auto* module : { "Pitch_Shifter_", "Delay_", "Gainer_", "Panner_" })
                if (id.startsWith (module + juce::String (n)))
                    colour = chainColours[n - 1];
        if (id.startsWith ("LFO_"))
            colour = lfoColour;
        if (id.startsWith ("Macro_"))
            colour = macroColour;
        EXPECT_EQ (matrix.getTargetLabel (r).findColour (juce::Label::textColourId), colour);

        for (int c = 0; c < 8; ++c)
        {
            auto& cell = matrix.getCell (r, c);
            // A cell is 10 high in a row of 18, set 4 below the row's top: row 0 runs from 23 to
            // 41 and its cells from 27 to 37, on the same centre line as the label.
            EXPECT_EQ (cell.getBounds(), Rect (97 + 92 * c, 27 + 18 * r, 92, 10));
            EXPECT_EQ (cell.getComponentID(), processor.getModulationMatrix().parameterID (r, c));
            EXPECT_EQ (cell.paramID, cell.getComponentID());
            // Cells take the colour of their row's target, except in the last column, GLOBAL
            // SCALE, which is green in every row.
            EXPECT_EQ (cell.findColour (juce::Slider::thumbColourId), c == 7 ? velm::paletteGreen : colour);
        }
    }
}

} // namespace
} // namespace corvane::test
