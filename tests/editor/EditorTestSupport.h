#pragma once

#include "editor/look/VMLook.h"

#include <gtest/gtest.h>

#include <cmath>

namespace corvane::test
{

/** Installs the editor's shared look as the Desktop default for the test, as
    an open editor does, so fonts resolve to the embedded typeface. */
class EditorLookTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        juce::Desktop::getInstance().setDefaultLookAndFeel (&look.get());
        juce::Typeface::clearTypefaceCache();
    }

    void TearDown() override
    {
        juce::Desktop::getInstance().setDefaultLookAndFeel (nullptr);
        juce::Typeface::clearTypefaceCache();
    }

    juce::SharedResourcePointer<velm::VMLook> look;
};

/** Paints a component and its children into a fresh transparent image at its own size. */
inline juce::Image render (juce::Component& component)
{
    juce::Image image (juce::Image::ARGB, juce::jmax (1, component.getWidth()), juce::jmax (1, component.getHeight()), true);
    juce::Graphics g (image);
    component.paintEntireComponent (g, true);
    return image;
}

/** The pixel at `radius` from (cx, cy) in the direction of a knob angle
    (0 up, clockwise, radians). */
inline juce::Colour pixelAtAngle (const juce::Image& image, float cx, float cy, float radius, float angle)
{
    const auto x = cx + radius * std::sin (angle);
    const auto y = cy - radius * std::cos (angle);
    return image.getPixelAt ((int) std::floor (x), (int) std::floor (y));
}

/** Whether two colours match channel by channel within a tolerance. */
inline ::testing::AssertionResult coloursNear (juce::Colour actual, juce::Colour expected, int tolerance = 3)
{
    const auto near = [tolerance] (int a, int b) { return std::abs (a - b) <= tolerance; };
    if (near (actual.getAlpha(), expected.getAlpha()) && near (actual.getRed(), expected.getRed())
        && near (actual.getGreen(), expected.getGreen()) && near (actual.getBlue(), expected.getBlue()))
        return ::testing::AssertionSuccess();

    return ::testing::AssertionFailure() << "colour " << actual.toDisplayString (true).toStdString()
                                         << ", expected " << expected.toDisplayString (true).toStdString();
}

/** `top` drawn at `alpha` (0..255) over the opaque `under`. */
inline juce::Colour blend (juce::Colour under, juce::Colour top, int alpha)
{
    return under.overlaidWith (top.withAlpha ((juce::uint8) alpha));
}

} // namespace corvane::test
