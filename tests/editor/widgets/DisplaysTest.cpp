#include "editor/EditorTestSupport.h"
#include "editor/look/Palette.h"
#include "editor/widgets/OscilloscopeComponent.h"
#include "editor/widgets/ParameterGraphicalDisplay.h"
#include "support/AllocationCounter.h"

#include <array>

namespace corvane::test
{
namespace
{

using DisplaysTest = EditorLookTest;

const juce::Colour red { 0xffff0000 };

//==============================================================================
// On 50 × 50: a = 6, so the halo is the circle (4, 4, 42, 42) and the bezel
// (6, 6, 38, 38); s = 8 gives the screen (8, 8, 34, 34); q = 12 the picture
// box (14, 14, 22, 22). Below 0.75 × 50 = 37.5 the gloss has faded out, so
// the pixels straight below the centre show the plain colours.
TEST_F (DisplaysTest, TheRoundScreenIsHaloBezelAndScreenInsideEachOther)
{
    for (const auto active : { false, true })
    {
        velm::LFODisplay display;
        display.setSize (50, 50);
        display.initialise (0.0f, red);
        display.active = active;

        const auto image = render (display);
        // Below the centre (25, 25), each pixel spanning one unit of radius:
        const auto halo = image.getPixelAt (25, 44);  // 19 to 20: between the bezel's 19 and the halo's 21
        const auto bezel = image.getPixelAt (25, 42); // 17 to 18: between the screen's 17 and the bezel's 19
        const auto screen = image.getPixelAt (25, 39); // 14 to 15: inside the screen, below the picture box

        if (active)
            EXPECT_TRUE (coloursNear (halo, velm::paletteGreen.withAlpha ((juce::uint8) 128), 3));
        else
            EXPECT_EQ (halo.getAlpha(), 0);

        EXPECT_TRUE (coloursNear (bezel, velm::palettePanel, 1));
        EXPECT_TRUE (coloursNear (screen, juce::Colour (0xff0c0c0c), 1));
        EXPECT_EQ (image.getPixelAt (25, 47).getAlpha(), 0) << "nothing beyond the halo's 42";
        EXPECT_EQ (image.getPixelAt (1, 1).getAlpha(), 0);
    }
}

int redPixelsInPictureBox (const juce::Image& image)
{
    int count = 0;
    for (int y = 14; y < 36; ++y)
        for (int x = 14; x < 36; ++x)
            if (const auto p = image.getPixelAt (x, y); p.getRed() > 120 && p.getGreen() < 80)
                ++count;
    return count;
}

TEST_F (DisplaysTest, TheRoundedValueChoosesThePictureAndAnUnknownOneShowsAnEmptyScreen)
{
    velm::LFODisplay display;
    display.setSize (50, 50);
    display.initialise (0.0f, red);
    EXPECT_EQ (display.getNumPictures(), 7);

    std::array<juce::Image, 7> pictures;
    for (int i = 0; i < 7; ++i)
    {
        display.parameterChanged ("LFO_1_Wave", (float) i);
        pictures[(size_t) i] = render (display);
        EXPECT_GT (redPixelsInPictureBox (pictures[(size_t) i]), 20) << "picture " << i << " drawn in the section colour";
    }

    const auto same = [] (const juce::Image& a, const juce::Image& b)
    {
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 50; ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;
        return true;
    };
    EXPECT_FALSE (same (pictures[0], pictures[1]));

    // Halves go to even.
    for (const auto& [value, index] : { std::pair { 2.5f, 2 }, { 3.5f, 4 }, { 0.4f, 0 }, { 5.6f, 6 } })
    {
        display.parameterChanged ("LFO_1_Wave", value);
        EXPECT_EQ (display.getCurrentIndex(), index) << value;
        EXPECT_TRUE (same (render (display), pictures[(size_t) index])) << value;
    }

    for (const auto value : { 7.0f, 9.0f, -1.0f })
    {
        display.parameterChanged ("LFO_1_Wave", value);
        EXPECT_EQ (redPixelsInPictureBox (render (display)), 0) << value;
    }

    velm::FilterModeDisplay filter;
    filter.setSize (50, 50);
    filter.initialise (2.5f, red);
    EXPECT_EQ (filter.getNumPictures(), 4);
    EXPECT_EQ (filter.getCurrentIndex(), 2);
}

//==============================================================================
// The editor's 278 × 82 scope: w = 274, h = 78, 256 points.
class ScopeTest : public DisplaysTest
{
protected:
    void SetUp() override
    {
        DisplaysTest::SetUp();
        scope.setSize (278, 82);
    }

    void feed (float value)
    {
        points.fill (value);
        scope.updateTrace (points.data(), (int) points.size());
    }

    velm::OscilloscopeComponent scope { juce::Colour (0xff9731c2) };
    std::array<float, 256> points {};
};

TEST_F (ScopeTest, TheTraceSpansTheWidthOldestLeftAndClipsAtTheEdges)
{
    struct Case
    {
        float value, y;
    };
    for (const auto& c : { Case { 0.0f, 39.0f }, Case { 1.0f, 0.0f }, Case { -1.0f, 78.0f }, Case { 3.0f, 0.0f },
                           Case { -7.5f, 78.0f }, Case { std::numeric_limits<float>::infinity(), 0.0f },
                           Case { std::numeric_limits<float>::quiet_NaN(), 39.0f } })
    {
        feed (c.value);
        const auto bounds = scope.getTrace().getBounds();
        EXPECT_FLOAT_EQ (bounds.getX(), 2.0f) << c.value;
        EXPECT_FLOAT_EQ (bounds.getRight(), 274.0f) << c.value;
        EXPECT_FLOAT_EQ (bounds.getY(), c.y) << c.value;
        EXPECT_FLOAT_EQ (bounds.getHeight(), 0.0f) << c.value;
    }

    // Newest first: index 0 is drawn at the right edge, index 255 at the left.
    points.fill (0.0f);
    points[0] = 1.0f;
    points[255] = -1.0f;
    scope.updateTrace (points.data(), 256);
    juce::Path::Iterator it (scope.getTrace());
    ASSERT_TRUE (it.next());
    EXPECT_EQ (it.elementType, juce::Path::Iterator::startNewSubPath);
    EXPECT_FLOAT_EQ (it.x1, 2.0f);
    EXPECT_FLOAT_EQ (it.y1, 78.0f);
    float lastX = 0, lastY = 0;
    int lines = 0;
    while (it.next())
    {
        lastX = it.x1;
        lastY = it.y1;
        ++lines;
    }
    EXPECT_EQ (lines, 255);
    EXPECT_FLOAT_EQ (lastX, 274.0f);
    EXPECT_FLOAT_EQ (lastY, 0.0f);
}

TEST_F (ScopeTest, SilenceDrawsAFlatLineAtMidHeightInsideTheFrame)
{
    feed (0.0f);
    const auto image = render (scope);

    // The line of width 1 about y = 39 covers half of rows 38 and 39; the
    // rest is only the faint gloss (white at alpha 26 at most).
    for (const auto x : { 10, 139, 270 })
    {
        EXPECT_GT (image.getPixelAt (x, 38).getAlpha(), 90) << x;
        EXPECT_GT (image.getPixelAt (x, 39).getAlpha(), 90) << x;
        EXPECT_LT (image.getPixelAt (x, 36).getAlpha(), 30) << x;
        EXPECT_LT (image.getPixelAt (x, 41).getAlpha(), 30) << x;
    }
    EXPECT_TRUE (coloursNear (image.getPixelAt (0, 60), velm::palettePanel, 0)) << "the frame";
    EXPECT_TRUE (coloursNear (image.getPixelAt (277, 60), velm::palettePanel, 0));
}

TEST_F (ScopeTest, SwitchingOffClearsAtOnceAndOnDrawsFromTheNextUpdate)
{
    feed (0.5f);
    scope.setScopeEnabled (false);
    EXPECT_TRUE (scope.getTrace().isEmpty());

    feed (0.5f);
    EXPECT_TRUE (scope.getTrace().isEmpty()) << "no updates while off";
    EXPECT_LT (render (scope).getPixelAt (100, 19).getAlpha(), 30) << "no line drawn while off";

    scope.setScopeEnabled (true);
    EXPECT_TRUE (scope.getTrace().isEmpty()) << "switching on waits for the next update";
    feed (0.5f);
    EXPECT_FALSE (scope.getTrace().isEmpty());
}

TEST_F (ScopeTest, UpdatesAfterTheFirstDoNotAllocate)
{
    feed (0.1f);
    ScopedAllocationCounter counter;
    for (int i = 0; i < 10; ++i)
        feed (0.2f * (float) i - 1.0f);
    EXPECT_EQ (counter.getCount(), 0);
}

TEST (ScopeColours, EveryPreferenceValueHasAColourAndUnknownOnesArePurple)
{
    const std::pair<int, juce::uint32> cases[] = { { 0, 0xff9731c2 }, { 1, 0xff1c91ab }, { 2, 0xff199143 }, { 3, 0xffccb51f },
                                                   { 4, 0xff96ca30 }, { 5, 0xffc67624 }, { 6, 0xffbdbdbd }, { 7, 0xff9731c2 },
                                                   { -1, 0xff9731c2 } };
    for (const auto& [index, argb] : cases)
        EXPECT_EQ (velm::OscilloscopeComponent::colourForIndex (index).getARGB(), argb) << index;
}

} // namespace
} // namespace corvane::test
