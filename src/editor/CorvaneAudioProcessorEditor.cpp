#include "editor/CorvaneAudioProcessorEditor.h"

#include "editor/MainComponent.h"

CorvaneAudioProcessorEditor::CorvaneAudioProcessorEditor (CorvaneAudioProcessor& p)
    : juce::AudioProcessorEditor (p), processor (p)
{
    // Popup menus, tooltips and file choosers are windows of their own: as
    // the Desktop default the look reaches them too. Fonts are resolved
    // through the default look, so faces cached under the old one go.
    juce::Desktop::getInstance().setDefaultLookAndFeel (&look.get());
    juce::Typeface::clearTypefaceCache();
    setLookAndFeel (&look.get());

    mainComponent = std::make_unique<Corvane::MainComponent> (processor);
    addAndMakeVisible (*mainComponent);

    setResizable (true, true);
    if (auto* constraints = getConstrainer())
    {
        constraints->setFixedAspectRatio ((double) layout.baseWidth / (double) layout.baseHeight);
        constraints->setMinimumWidth (layout.baseWidth / 4);
    }

    const auto scale = processor.uiScale;
    setSize ((int) ((float) layout.baseWidth * scale), (int) ((float) layout.baseHeight * scale));

    processor.setEditorOpen (true);
    juce::Logger::writeToLog ("Plugin editor launched");
}

CorvaneAudioProcessorEditor::~CorvaneAudioProcessorEditor()
{
    processor.setEditorOpen (false);

    setLookAndFeel (nullptr);
    juce::Logger::writeToLog ("Plugin editor closed");
    mainComponent.reset();
    // The shared look goes with the last editor; it leaves the Desktop's
    // default role itself.
}

void CorvaneAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff000000));
}

void CorvaneAudioProcessorEditor::resized()
{
    if (mainComponent == nullptr)
        return;

    // The content always lays itself out at the base size; only the transform changes.
    mainComponent->setBounds (layout.fullBounds);

    const auto factor = (float) getWidth() / (float) layout.baseWidth;
    mainComponent->setTransform (juce::AffineTransform::scale (factor));

    processor.uiScale = factor;
    processor.preferences.setProperty ("UI_Scale", (double) factor, nullptr);
}
