#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace velm
{

/** A thin line joining related controls across a panel: straight, or an
    elbow that steps from one height to the other halfway across. */
class ParameterLinkDecoration : public juce::Component
{
public:
    /** The line is drawn in `colour` at half its brightness. */
    ParameterLinkDecoration (juce::Colour colour, bool straight);
    ~ParameterLinkDecoration() override;

    void paint (juce::Graphics&) override;

    juce::Colour colour;
    bool straight;
    bool elbowTopFirst = true; // elbow: along the top first, then down
    bool vertical = false;     // straight: a vertical line instead of a horizontal one
};

} // namespace velm
