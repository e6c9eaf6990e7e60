#include "editor/widgets/VelmPanel.h"

namespace velm
{

VelmPanel::~VelmPanel() = default;

void VelmPanel::paint (juce::Graphics& g)
{
    const auto base = juce::Colour (0xff181818);
    g.fillAll (dimmed ? base.withMultipliedBrightness (0.8f) : base);

    const auto height = getHeight(), width = getWidth();
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha ((juce::uint8) 5), 0.0f, 0.15f * (float) height,
                                             juce::Colours::white.withAlpha (0.0f), 0.0f, (float) height, false));
    g.fillRect (g.getClipBounds());

    if (drawHeaderBand)
    {
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 10));
        g.fillRect (0, 0, width, headerHeight);
    }

    g.setColour (juce::Colour (0xff3b3b3b));
    if (drawTopEdge)
        g.fillRect (0, 0, width, 1);
    if (drawLeftEdge)
        g.fillRect (0, 0, 2, height);
    if (drawBottomEdge)
        g.fillRect (0, height - 1, width, 1);
    if (drawRightEdge)
        g.fillRect (width - 2, 0, 2, height);
}

} // namespace velm
