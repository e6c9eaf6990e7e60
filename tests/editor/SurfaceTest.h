#pragma once

#include "editor/EditorTestSupport.h"
#include "editor/MainComponent.h"

namespace corvane::test
{

/** A processor and the editor's whole surface laid out at its base size,
    with the shared look installed as an open editor installs it. */
class SurfaceTest : public EditorLookTest
{
protected:
    void SetUp() override
    {
        EditorLookTest::SetUp();
        surface = std::make_unique<Corvane::MainComponent> (processor);
        surface->setBounds (0, 0, 840, 660);
    }

    void TearDown() override
    {
        surface.reset();
        EditorLookTest::TearDown();
    }

    /** Lets queued messages (attachments, change messages, scans) arrive. */
    static void settle (int ms = 50) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

    float valueOf (const juce::String& id) { return processor.parameters.getRawParameterValue (id)->load(); }

    CorvaneAudioProcessor processor;
    std::unique_ptr<Corvane::MainComponent> surface;
};

/** A mouse event on a component, as the component's own handlers receive it. */
inline juce::MouseEvent mouseEventOn (juce::Component& component, juce::Point<float> position, juce::ModifierKeys mods, int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), position, mods, juce::MouseInputSource::defaultPressure,
             0.0f, 0.0f, 0.0f, 0.0f, &component, &component, now, { 25.0f, 25.0f }, now, clicks, false };
}

} // namespace corvane::test
