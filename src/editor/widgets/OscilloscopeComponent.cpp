#include "editor/widgets/OscilloscopeComponent.h"

#include "editor/look/Palette.h"

#include <cmath>

namespace velm
{

OscilloscopeComponent::OscilloscopeComponent (juce::Colour colour) : traceColour (colour)
{
    setSize (200, 100);
    // Room for 256 points (a start and 255 lines, 3 floats each) up front.
    trace.preallocateSpace (3 * 256);
}

OscilloscopeComponent::~OscilloscopeComponent() = default;

juce::Colour OscilloscopeComponent::colourForIndex (int index)
{
    switch (index)
    {
        case 1: return paletteTeal;
        case 2: return juce::Colour (0xff199143);
        case 3: return juce::Colour (0xffccb51f);
        case 4: return paletteGreen;
        case 5: return juce::Colour (0xffc67624);
        case 6: return paletteLight;
        default: return palettePurple;
    }
}

void OscilloscopeComponent::setScopeEnabled (bool shouldBeEnabled)
{
    enabled = shouldBeEnabled;

    if (! enabled)
    {
        trace.clear();
        repaint();
    }
}

void OscilloscopeComponent::updateTrace (const float* values, int count)
{
    if (! enabled || count <= 0)
        return;

    const auto w = (float) juce::jmax (getWidth() - 4, 0);
    const auto h = (float) juce::jmax (getHeight() - 4, 0);
    const auto step = w / (float) count;

    trace.clear();

    for (int i = count - 1; i >= 0; --i)
    {
        // A not-a-number point is drawn as silence rather than poisoning the path.
        const auto v = std::isnan (values[i]) ? 0.0f : juce::jlimit (-1.0f, 1.0f, values[i]);
        const auto y = h - h * (0.5f * v + 0.5f);

        if (i == count - 1)
            trace.startNewSubPath (2.0f, y);
        else
            trace.lineTo (w - (float) i * step, y);
    }

    repaint();
}

void OscilloscopeComponent::paint (juce::Graphics& g)
{
    const auto width = getWidth(), height = getHeight();

    if (enabled)
    {
        g.setColour (traceColour);
        g.strokePath (trace, juce::PathStrokeType (1.0f));
    }

    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha ((juce::uint8) 26), 0.0f, 0.0f,
                                             juce::Colours::white.withAlpha (0.0f), 0.0f, (float) height, false));
    g.fillRect (g.getClipBounds());

    g.setColour (palettePanel);
    g.drawRect (0, 0, width, height, 2);
}

} // namespace velm
