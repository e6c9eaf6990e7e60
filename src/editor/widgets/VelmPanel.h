#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace velm
{

/** The background of a section: near-black with a faint gloss, edge lines,
    and optionally a lighter band behind the section's title. */
class VelmPanel : public juce::Component
{
public:
    ~VelmPanel() override;
    void paint (juce::Graphics&) override;

    bool drawTopEdge = true;    // 1 pixel
    bool drawLeftEdge = true;   // 2 pixels
    bool drawBottomEdge = true; // 1 pixel
    bool drawRightEdge = true;  // 2 pixels
    bool drawHeaderBand = false;
    int headerHeight = 22;
    bool dimmed = false;
};

} // namespace velm
