#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace velm
{

/** A single line tracing the last stretch of the output, redrawn ten times
    a second from the processor's decimated history. It has no background
    of its own: the logo behind it shows through. */
class OscilloscopeComponent : public juce::Component
{
public:
    explicit OscilloscopeComponent (juce::Colour traceColour);
    ~OscilloscopeComponent() override;

    void paint (juce::Graphics&) override;

    /** Off clears the line at once; on draws again from the next update. */
    void setScopeEnabled (bool shouldBeEnabled);
    bool isScopeEnabled() const noexcept { return enabled; }

    void setTraceColour (juce::Colour colour) { traceColour = colour; }
    juce::Colour getTraceColour() const noexcept { return traceColour; }

    /** Rebuilds the line from `count` values, newest first, and repaints.
        The path's storage is reused, so a steady stream of updates does not
        allocate. */
    void updateTrace (const float* values, int count);

    const juce::Path& getTrace() const noexcept { return trace; }

    /** The colour of a "Scope_Colour" preference value; anything unknown is purple. */
    static juce::Colour colourForIndex (int index);

private:
    juce::Path trace;
    juce::Colour traceColour;
    bool enabled = true;
};

} // namespace velm
