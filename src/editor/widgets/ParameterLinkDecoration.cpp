#include "editor/widgets/ParameterLinkDecoration.h"

namespace velm
{

ParameterLinkDecoration::ParameterLinkDecoration (juce::Colour c, bool isStraight)
    : colour (c.withBrightness (0.5f)), straight (isStraight)
{
    setOpaque (false);
    // Decoration only: clicks reach the controls beneath.
    setInterceptsMouseClicks (false, false);
}

ParameterLinkDecoration::~ParameterLinkDecoration() = default;

void ParameterLinkDecoration::paint (juce::Graphics& g)
{
    const auto w = getWidth(), h = getHeight();
    g.setColour (colour);

    if (straight)
    {
        if (vertical)
            g.fillRect (juce::jmin (w, 0) + w / 2, juce::jmin (h, 0), 1, std::abs (h));
        else
            g.fillRect (juce::jmin (w, 0), juce::jmin (h, 0) + h / 2, std::abs (w), 1);
        return;
    }

    const auto half = w / 2;
    if (elbowTopFirst)
    {
        g.fillRect (0, 0, half, 1);
        g.fillRect (half, 0, 1, h);
        g.fillRect (half, h - 1, half, 1);
    }
    else
    {
        g.fillRect (0, h - 1, half, 1);
        g.fillRect (half, 0, 1, h);
        g.fillRect (half, 0, half, 1);
    }
}

} // namespace velm
