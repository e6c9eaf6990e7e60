/*
 * Checks what the editor's looks paint by rendering controls into images and comparing chosen
 * pixels with colours worked out from the drawing geometry. Knobs, combo boxes and buttons come
 * from the widget factory, while bars, tree boxes and menu item sizes go straight through the
 * look's own methods. The fixture adds two more shared looks to the one its base class supplies.
 * Two tests need live behaviour: one opens a value box in a real window and runs the message loop
 * so that it can take the keyboard, the other plays a drag through hand-made mouse events.
 */
#include "editor/EditorTestSupport.h"
#include "editor/look/MacroLook.h"
#include "editor/look/Palette.h"
#include "editor/look/VMBipolarLook.h"
#include "editor/widgets/WidgetFactory.h"

#include <algorithm>
#include <functional>
#include <map>

namespace corvane::test
{
namespace
{

constexpr float pi = juce::MathConstants<float>::pi;

// Pure red keeps the arc and the pointer apart from the greys around them, so a wrong pixel cannot
// pass by being merely close.
const juce::Colour red { 0xffff0000 };
// The greys under the probes: the body shows at radius 23 and the cap's flat centre at radii 7 to
// 10. They are written out here, so a change of these greys in the look has to be repeated here.
const juce::Colour knobBody { 0xff1d1d1d };
const juce::Colour knobCap { 0xff333333 };

class LookTest : public EditorLookTest
{
protected:
    // A SharedResourcePointer creates its object if nobody holds one yet and keeps it alive until
    // the last holder goes, so both looks outlive the controls made inside a test.
    juce::SharedResourcePointer<velm::VMBipolarLook> bipolarLook;
    juce::SharedResourcePointer<Corvane::MacroLook> macroLook;
};

//==============================================================================
// A 60 × 60 knob: radius min(30, 30) − 2 = 28 about (30, 30). The body's grey
// disc ends at 28 × 263.5 / 300 = 24.6, the value wedge at 0.9 × 28 = 25.2,
// the cap starts at 0.75 × 28 = 21 (its flat centre at 21 × 151.7 / 210 =
// 15.2) and the pointer runs from 0.2 × 28 = 5.6 (macros 0.3 × 28 = 8.4)
// to 0.45 × 28 = 12.6 out from the centre.
enum class Look
{
    // Selects the look for a knob case: plain is the look held by the base fixture, the other two
    // are this fixture's own members.
    plain,
    bipolar,
    macro
};

// One probe: the state of a knob, a point given by distance and angle from its centre, and the
// colour expected there.
struct KnobPixel
{
    const char* what;
    Look look;
    double value;
    bool enabled;
    // Distance from the centre in pixels. 23 lies between the cap's edge (21) and the body's
    // (24.6), so the arc is seen over the body grey; 9 lies on the pointer (5.6 to 12.6); 26 is
    // past the body but inside the radius of 28.
    float radius;
    // Clockwise angle as a multiple of pi: 1 is the bottom, 1.5 the left, 2 the top and 2.5 the
    // right. The sweep runs from 1.2 to 2.8, so a value v puts the pointer at 1.2 + 1.6 × v, for
    // example 1.6 for 0.25 and 2.0 for 0.5.
    float angleOverPi;
    juce::Colour expected;
};

// Many cases pair a point inside the arc with one beyond its end. For the bipolar look at 0.75 the
// pointer stands at 1.2 + 1.6 × 0.75 = 2.4 and the arc starts at the top, so 2.2 is coloured and
// 1.8 stays grey.
TEST_F (LookTest, KnobPixelsFollowTheValueTheLookAndTheEnabledState)
{
    // Expected arc colours are red laid over the grey beneath it with an alpha out of 255: 204 for
    // an enabled knob, half of that, 102, for a disabled one. The pointer is solid when enabled
    // and has alpha 128 when disabled.
    const KnobPixel cases[] = {
        { "outside the body", Look::plain, 0.5, true, 29.5f, 1.0f, juce::Colours::transparentBlack },
        { "black rim below the sweep", Look::plain, 1.0, true, 26.0f, 1.0f, juce::Colours::black },
        { "no arc at the minimum (left)", Look::plain, 0.0, true, 23.0f, 1.5f, knobBody },
        { "no arc at the minimum (top)", Look::plain, 0.0, true, 23.0f, 2.0f, knobBody },
        { "no arc at the minimum (right)", Look::plain, 0.0, true, 23.0f, 2.5f, knobBody },
        { "full sweep at the maximum (start)", Look::plain, 1.0, true, 23.0f, 1.25f, blend (knobBody, red, 204) },
        { "full sweep at the maximum (top)", Look::plain, 1.0, true, 23.0f, 2.0f, blend (knobBody, red, 204) },
        { "full sweep at the maximum (end)", Look::plain, 1.0, true, 23.0f, 2.75f, blend (knobBody, red, 204) },
        { "nothing below the sweep", Look::plain, 1.0, true, 23.0f, 1.0f, knobBody },
        { "half: arc up to the pointer", Look::plain, 0.5, true, 23.0f, 1.6f, blend (knobBody, red, 204) },
        { "half: no arc past the pointer", Look::plain, 0.5, true, 23.0f, 2.4f, knobBody },
        { "pointer", Look::plain, 0.5, true, 9.0f, 2.0f, red },
        { "cap beside the pointer", Look::plain, 0.5, true, 9.0f, 2.3f, knobCap },
        { "disabled arc at alpha 102", Look::plain, 1.0, false, 23.0f, 2.0f, blend (knobBody, red, 102) },
        { "disabled pointer at alpha 128", Look::plain, 1.0, false, 9.0f, 2.8f, blend (knobCap, red, 128) },
        { "bipolar left of centre: arc up to the top", Look::bipolar, 0.25, true, 23.0f, 1.8f, blend (knobBody, red, 204) },
        { "bipolar left of centre: none from the start", Look::bipolar, 0.25, true, 23.0f, 1.4f, knobBody },
        { "bipolar left of centre: none right of the top", Look::bipolar, 0.25, true, 23.0f, 2.2f, knobBody },
        { "bipolar right of centre: arc from the top", Look::bipolar, 0.75, true, 23.0f, 2.2f, blend (knobBody, red, 204) },
        { "bipolar right of centre: none left of the top", Look::bipolar, 0.75, true, 23.0f, 1.8f, knobBody },
        { "bipolar centre: empty wedge (left)", Look::bipolar, 0.5, true, 23.0f, 1.9f, knobBody },
        { "bipolar centre: empty wedge (right)", Look::bipolar, 0.5, true, 23.0f, 2.1f, knobBody },
        { "macro pointer starts further out", Look::macro, 0.5, true, 7.0f, 2.0f, knobCap },
        { "macro pointer", Look::macro, 0.5, true, 10.0f, 2.0f, red },
        { "plain pointer reaches in", Look::plain, 0.5, true, 7.0f, 2.0f, red },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto knob = velm::makeKnob (red);
        // The casts bring the different look classes to one pointer type, which the conditional
        // expression needs.
        knob->setLookAndFeel (c.look == Look::bipolar ? static_cast<juce::LookAndFeel*> (&bipolarLook.get())
                              : c.look == Look::macro ? static_cast<juce::LookAndFeel*> (&macroLook.get())
                                                      : static_cast<juce::LookAndFeel*> (&look.get()));
        knob->setSize (60, 60);
        knob->setValue (c.value, juce::dontSendNotification);
        knob->setEnabled (c.enabled);

        const auto image = render (*knob);
        // The probe is taken about the knob's centre at (30, 30), with the table's angle turned
        // into radians. The tolerance of 4 leaves room for rounding in the blend.
        EXPECT_TRUE (coloursNear (pixelAtAngle (image, 30.0f, 30.0f, c.radius, c.angleOverPi * pi), c.expected, 4));
        knob->setLookAndFeel (nullptr);
    }
}

TEST_F (LookTest, KnobsTooSmallForARadiusDrawNothing)
{
    // With the radius at half the size minus 2, size 4 gives exactly 0 and sizes 3 and 1 give −0.5
    // and −1.5, so 4 is the largest whole size without a positive radius.
    for (const auto size : { 1, 3, 4 })
    {
        auto knob = velm::makeKnob (red);
        knob->setSize (size, size);
        knob->setValue (0.7, juce::dontSendNotification);

        const auto image = render (*knob);
        // The limit of 48 out of 255 lets a faint trace pass but no solid paint, on any pixel of
        // the knob.
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                EXPECT_LT (image.getPixelAt (x, y).getAlpha(), 48) << size << " px at " << x << "," << y;
    }
}

//==============================================================================
// Bars drawn straight through the look into a 100 × 10 area; the thumb
// colour is pure green, the track dark, so the bar is where green is bright.
struct BarCase
{
    const char* what;
    bool bipolar;
    // The bipolar cases pass 0 as the slider position and still expect bars of different lengths,
    // so the bipolar bar has to take its length from this value.
    double value;
    float sliderPos; // the plain bar's end, as the slider passes it
    // First and last lit column, both inclusive. A pair of −1 means no bar: the scan starts at
    // column 2, so no column can meet both limits.
    int firstBarX, lastBarX;
};

TEST_F (LookTest, HorizontalBarsGrowFromTheLeftOrFromTheCentre)
{
    // A bar that starts at x and is w wide ends at column x + w − 1: the plain bar to 50 covers 2
    // to 2 + 46 − 1 = 47. Bipolar full left has length 50, so it starts at 50 − 50 + 2 = 2 and
    // covers the same columns.
    const BarCase cases[] = {
        { "plain bar to 50", false, 0.5, 50.0f, 2, 47 }, // from 2, 50 − 4 wide
        { "plain bar at 0", false, 0.0, 0.0f, -1, -1 },
        // half = 50; a quarter: length (int) (50 × 0.5) = 25, from 50 − 25 + 2 = 27, 21 wide.
        { "bipolar quarter", true, 0.25, 0.0f, 27, 47 },
        // Three quarters: from 100 / 2 + 2 = 52, 21 wide.
        { "bipolar three quarters", true, 0.75, 0.0f, 52, 72 },
        // 0.48: length (int) (50 × 0.04) = 2, shorter than 5: no bar.
        { "bipolar just left of centre", true, 0.48, 0.0f, -1, -1 },
        { "bipolar full left", true, 0.0, 0.0f, 2, 47 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
        slider.setRange (0.0, 1.0);
        slider.setValue (c.value, juce::dontSendNotification);
        slider.setColour (juce::Slider::thumbColourId, juce::Colour (0xff00ff00));
        slider.setColour (juce::Slider::trackColourId, juce::Colour (0xff0000ff));

        juce::Image image (juce::Image::ARGB, 100, 10, true);
        {
            // The inner block destroys the Graphics before the pixels are read, so the drawing is
            // finished by then.
            juce::Graphics g (image);
            auto& lf = c.bipolar ? static_cast<velm::VMLook&> (*bipolarLook) : *look;
            // Calling the look directly means the position and its limits, which a slider would
            // work out from its own layout, are passed by hand.
            lf.drawLinearSliderBackground (g, 0, 0, 100, 10, c.sliderPos, 0.0f, 100.0f, juce::Slider::LinearHorizontal, slider);
        }

        // Columns 0, 1, 98 and 99 belong to the outline and stay out of the scan.
        for (int x = 2; x < 98; ++x)
        {
            const auto isBar = image.getPixelAt (x, 5).getGreen() > 200;
            // The bipolar look marks its centre in columns 49 and 50. The mark is expected even
            // where no bar is drawn, so it is added to the bar's range here.
            const auto isCentreMark = c.bipolar && (x == 49 || x == 50);
            EXPECT_EQ (isBar, isCentreMark || (x >= c.firstBarX && x <= c.lastBarX)) << "x = " << x;
        }

        // The outline is the panel grey, two pixels wide.
        EXPECT_TRUE (coloursNear (image.getPixelAt (0, 5), velm::palettePanel, 8));
    }
}

//==============================================================================
TEST_F (LookTest, ADisabledComboBoxShowsNoArrow)
{
    // A 56 × 20 box: the text label ends at 56 + 4 − 20 = 40, so the arrow's
    // triangle spans x 44.8 to 51.2, y 8 to 14; (48, 10) lies inside it.
    for (const auto enabled : { true, false })
    {
        auto box = velm::makeVelmComboBox ({ "A", "B" });
        box->setSize (56, 20);
        box->setEnabled (enabled);

        const auto image = render (*box);
        // Comparing with enabled itself asks for the arrow in the first pass and for its absence
        // in the second. The two black edge checks below hold in both passes.
        EXPECT_EQ (coloursNear (image.getPixelAt (48, 10), velm::paletteLight, 30), enabled) << "enabled " << enabled;
        EXPECT_TRUE (coloursNear (image.getPixelAt (0, 10), juce::Colours::black, 1));
        EXPECT_TRUE (coloursNear (image.getPixelAt (20, 19), juce::Colours::black, 1)) << "the bottom bar";
    }
}

TEST_F (LookTest, EveryFontIsRobotoMediumWhateverItAsksFor)
{
    // The text, its place and its colour are fixed, so two results can differ only through the
    // font that was asked for.
    const auto draw = [] (const juce::Font& font)
    {
        juce::Image image (juce::Image::ARGB, 120, 30, true);
        juce::Graphics g (image);
        g.setColour (juce::Colours::white);
        g.setFont (font);
        g.drawText ("Ag 42", 0, 0, 120, 30, juce::Justification::centredLeft);
        return image;
    };
    // Compares without a tolerance, since one face at one height has to give identical pixels.
    // Both images come from draw and have the same size, so the bounds of the first serve for
    // both.
    const auto same = [] (const juce::Image& a, const juce::Image& b)
    {
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;
        return true;
    };

    // The reference takes its face straight from the look. A font built from a typeface starts at
    // JUCE's default height, so the height is set to the 20 that the other fonts request.
    const auto roboto = draw (juce::Font (look->getTypeface()).withHeight (20.0f));
    EXPECT_TRUE (same (draw (juce::Font (20.0f)), roboto));
    EXPECT_TRUE (same (draw (juce::Font (20.0f, juce::Font::bold)), roboto));
    EXPECT_TRUE (same (draw (juce::Font (20.0f, juce::Font::italic)), roboto));
    EXPECT_TRUE (same (draw (juce::Font ("Serif", 20.0f, juce::Font::bold | juce::Font::italic)), roboto));
    // The pixel comparisons show that the requests end at one face; the name ties that face to the
    // Roboto family.
    EXPECT_EQ (look->getTypeface()->getName(), "Roboto");
}

TEST_F (LookTest, ButtonsShowAFrameOffAndARecessOn)
{
    const auto background = velm::paletteDark;
    for (const auto on : { false, true })
    {
        auto button = velm::makeTextButton ({}, velm::paletteGreen);
        button->setClickingTogglesState (true);
        button->setToggleState (on, juce::dontSendNotification);
        button->setSize (50, 20);

        const auto image = render (*button);
        // Three neighbouring pixels are read from the left edge inwards. Off gives panel grey and
        // then background twice; on gives black, panel grey and the background at 0.8 of its
        // brightness. The button has no text that could reach these pixels.
        EXPECT_TRUE (coloursNear (image.getPixelAt (0, 10), on ? juce::Colours::black : velm::palettePanel, 1));
        EXPECT_TRUE (coloursNear (image.getPixelAt (1, 10), on ? velm::palettePanel : background, 1));
        EXPECT_TRUE (coloursNear (image.getPixelAt (2, 10), on ? background.withMultipliedBrightness (0.8f) : background, 1));
    }
}

TEST_F (LookTest, TreeBoxesShowPlusWhenClosedAndMinusWhenOpen)
{
    // A 20 × 20 area: side round (16 × 0.7) | 1 = 11 at (4, 4); the bars are
    // 11 / 2 + 1 = 6 long, the minus on row 9, the plus's upright on column 9.
    for (const auto open : { false, true })
    {
        juce::Image image (juce::Image::ARGB, 20, 20, true);
        {
            juce::Graphics g (image);
            look->drawTreeviewPlusMinusBox (g, { 0.0f, 0.0f, 20.0f, 20.0f }, {}, open, false);
        }
        EXPECT_TRUE (coloursNear (image.getPixelAt (4, 4), velm::paletteDark, 1)) << "outline";
        EXPECT_TRUE (coloursNear (image.getPixelAt (6, 6), velm::paletteLight, 1)) << "inside";
        // (7, 9) lies on the minus but not on the upright, and (9, 7) on the upright but not on
        // the minus, so only the second pixel may change between closed and open.
        EXPECT_TRUE (coloursNear (image.getPixelAt (7, 9), velm::paletteDark, 1)) << "minus";
        EXPECT_TRUE (coloursNear (image.getPixelAt (9, 7), open ? velm::paletteLight : velm::paletteDark, 1)) << "plus";
        EXPECT_FALSE (image.getPixelAt (2, 2).getAlpha() > 0) << "outside the box";
    }
}

TEST_F (LookTest, PopupMenuItemsAreSizedForTheirFont)
{
    // Measured with the 14-pixel font and rounded up, because a text width is fractional and an
    // item width is whole.
    const auto textWidth = (int) std::ceil (juce::Font (14.0f).getStringWidthFloat ("ASSIGN TO LAST CC"));

    struct Case
    {
        bool separator;
        int standardHeight, width, height;
    };
    // A separator is 50 wide and half the standard height, or 10 when none is given. A text item
    // adds its own height on both sides of the text: with 24 that is 2 × 24. There the font keeps
    // its 14 pixels, as 24 / 1.3 is about 18.
    const Case cases[] = {
        { true, 0, 50, 10 },
        { true, 24, 50, 12 },
        { false, 0, textWidth + 2 * 18, 18 }, // round (14 × 1.3)
        { false, 24, textWidth + 2 * 24, 24 },
    };

    for (const auto& c : cases)
    {
        int width = 0, height = 0;
        look->getIdealPopupMenuItemSize ("ASSIGN TO LAST CC", c.separator, c.standardHeight, width, height);
        EXPECT_EQ (width, c.width) << c.separator << " " << c.standardHeight;
        EXPECT_EQ (height, c.height) << c.separator << " " << c.standardHeight;
    }

    // A standard height too small for the 14-pixel font shrinks it to height / 1.3.
    int width = 0, height = 0;
    look->getIdealPopupMenuItemSize ("ASSIGN TO LAST CC", false, 13, width, height);
    EXPECT_EQ (height, 13);
    EXPECT_EQ (width, (int) std::ceil (juce::Font (13.0f / 1.3f).getStringWidthFloat ("ASSIGN TO LAST CC")) + 26);
}

//==============================================================================
// A 60 × 62 knob with its value box (60 × 12) below, in a window of its own so
// the box can take the keyboard when it opens for typing.
TEST_F (LookTest, AValueBoxOpenForTypingShowsTextCaretAndFrameInTheKnobsColour)
{
    auto knob = velm::makeKnobWithTextBox (red);
    knob->setSize (60, 62);
    knob->setValue (0.5, juce::dontSendNotification);
    knob->addToDesktop (0);
    knob->setVisible (true);
    // Gives the new window time to appear before the box is opened; the second wait lets the
    // keyboard focus arrive.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);

    knob->showTextBox(); // opens with the whole value selected
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);

    // Wide limits on the channels accept the smoothed edges of glyphs, which are darker or paler
    // than the pure colour.
    const auto isRed = [] (juce::Colour c) { return c.getRed() > 150 && c.getGreen() < 90 && c.getBlue() < 90; };
    const auto image = render (*knob);

    int redTextPixels = 0;
    // The box fills rows 50 to 61. Rows 52 to 59 and columns 4 to 55 keep clear of its frame, so
    // the frame's red is not counted as text.
    for (int y = 52; y < 60; ++y)
        for (int x = 4; x < 56; ++x)
            if (isRed (image.getPixelAt (x, y)))
                ++redTextPixels;
    EXPECT_GT (redTextPixels, 15) << "the selected value stays readable, in the knob's colour";

    // Relies on the value box being the knob's first child. The cast and the assertion stop the
    // test here if that order changes.
    auto* box = dynamic_cast<juce::Label*> (knob->getChildComponent (0));
    ASSERT_NE (box, nullptr);
    auto* typing = box->getCurrentTextEditor();
    ASSERT_NE (typing, nullptr);

    if (typing->hasKeyboardFocus (true))
    {
        EXPECT_TRUE (isRed (image.getPixelAt (1, 56))) << "the frame of the box being typed in";

        // Typing replaces the selection; the caret then shows where the next digit goes.
        typing->setText ({}, false);
        typing->setCaretVisible (true);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
        juce::Component* caret = nullptr;
        // The caret sits deeper than the editor's direct children, so the search goes through the
        // whole tree. A std::function is used because the lambda has to call itself.
        std::function<void (juce::Component&)> findCaret = [&] (juce::Component& c)
        {
            for (auto* child : c.getChildren())
            {
                if (dynamic_cast<juce::CaretComponent*> (child) != nullptr)
                    caret = child;
                findCaret (*child);
            }
        };
        findCaret (*typing);
        ASSERT_NE (caret, nullptr);
        // A caret blinks by switching its visibility, so it is painted alone instead of being
        // looked for in a picture of the knob. The minimum of 1 keeps the image valid if the caret
        // has no width or height.
        juce::Image caretImage (juce::Image::ARGB, juce::jmax (1, caret->getWidth()), juce::jmax (1, caret->getHeight()), true);
        {
            juce::Graphics g (caretImage);
            caret->paintEntireComponent (g, false);
        }
        EXPECT_TRUE (isRed (caretImage.getPixelAt (0, caret->getHeight() / 2))) << "caret " << caret->getBounds().toString();
    }
    else
    {
        ADD_FAILURE() << "the value box did not get the keyboard";
    }

    // Passing true discards what was typed, so the emptied text is not taken as a value.
    knob->hideTextBox (true);
    knob->removeFromDesktop();
}

// The value shown beside a knob while it is dragged wears the tooltips' colours.
TEST_F (LookTest, TheValueBubbleOfADraggedKnobWearsTheTooltipColours)
{
    // Declared before the knob so that it is destroyed after it; the bubble is also placed inside
    // this component.
    juce::Component parent;
    parent.setSize (200, 200);
    auto knob = velm::makeKnob (red);
    knob->setBounds (75, 120, 50, 50);
    // Shows the bubble on a drag but not on hovering. With a parent given, it becomes a child of
    // that component instead of a window, so it appears in the rendered picture and its bounds fit
    // the picture's coordinates.
    knob->setPopupDisplayEnabled (true, false, &parent);
    parent.addAndMakeVisible (*knob);

    const auto down = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    const auto at = [&] (juce::Point<float> p, juce::ModifierKeys mods)
    {
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                 knob.get(), knob.get(), juce::Time::getCurrentTime(), p, juce::Time::getCurrentTime(), 1, false);
    };
    knob->mouseDown (at ({ 25.0f, 25.0f }, down));
    knob->mouseDrag (at ({ 25.0f, 15.0f }, down));

    auto* bubble = knob->getCurrentPopupDisplay();
    ASSERT_NE (bubble, nullptr);
    const auto image = render (parent);

    // The bubble's commonest colour is its body; the text is the tooltip text colour.
    std::map<juce::uint32, int> counts;
    bool darkText = false;
    const auto area = bubble->getBounds();
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = image.getPixelAt (x, y);
            // Translucent pixels at the bubble's rim are left out, so blended shades do not enter
            // the count.
            if (p.getAlpha() == 255)
                ++counts[p.getARGB()];
            darkText = darkText || coloursNear (p, velm::paletteDark, 12);
        }
    const auto body = std::max_element (counts.begin(), counts.end(), [] (auto& a, auto& b) { return a.second < b.second; });
    EXPECT_TRUE (coloursNear (juce::Colour (body->first), velm::paletteLight, 2));
    EXPECT_TRUE (darkText);

    // Ends the drag that mouseDown began before the knob is destroyed.
    knob->mouseUp (at ({ 25.0f, 15.0f }, {}));
}

TEST_F (LookTest, LooksAreSharedAndLeaveTheDesktopDefaultRoleWhenTheyGo)
{
    EXPECT_EQ (&juce::SharedResourcePointer<velm::VMLook>().get(), &look.get());
    EXPECT_EQ (&juce::SharedResourcePointer<Corvane::MacroLook>().get(), &macroLook.get());

    // Deleting the default look while the Desktop still holds it is what
    // JUCE asserts on; the look must hand the role back first.
    auto alone = std::make_unique<velm::VMLook>();
    juce::Desktop::getInstance().setDefaultLookAndFeel (alone.get());
    alone.reset();
    // The fixture's own look is a VMLook too, so the check asks that the default is no VMLook at
    // all, not merely that it differs from the deleted one.
    EXPECT_EQ (dynamic_cast<velm::VMLook*> (&juce::Desktop::getInstance().getDefaultLookAndFeel()), nullptr);
}

} // namespace
} // namespace corvane::test
