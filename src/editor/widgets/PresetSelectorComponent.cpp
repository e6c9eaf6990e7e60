#include "editor/widgets/PresetSelectorComponent.h"

#include "editor/look/Palette.h"
#include "processor/CorvaneAudioProcessor.h"

namespace velm
{

PresetSelectorComponent::PresetSelectorComponent (const juce::File& folder)
{
    scanThread.startThread();

    contents = std::make_unique<juce::DirectoryContentsList> (nullptr, scanThread);
    contents->setDirectory (folder == juce::File() ? CorvaneAudioProcessor::getPresetsDirectory() : folder, true, true);

    tree = std::make_unique<juce::FileTreeComponent> (*contents);
    tree->setColour (juce::TreeView::backgroundColourId, juce::Colour (0xcc000000));
    addAndMakeVisible (*tree);

    closeButton = std::make_unique<juce::TextButton> ("X");
    closeButton->setColour (juce::TextButton::buttonColourId, paletteDark);
    closeButton->setColour (juce::TextButton::buttonOnColourId, paletteDark);
    closeButton->setColour (juce::TextButton::textColourOnId, palettePanel);
    closeButton->setColour (juce::TextButton::textColourOffId, paletteLight);
    closeButton->setWantsKeyboardFocus (false);
    addAndMakeVisible (*closeButton);
    closeButton->addListener (this);

    setSize (200, 200);
    setOpaque (false);
}

PresetSelectorComponent::~PresetSelectorComponent()
{
    // The scan must be over before the list it fills and the tree showing it go.
    scanThread.stopThread (5000);
    closeButton.reset();
    tree.reset();
    contents.reset();
}

void PresetSelectorComponent::paint (juce::Graphics& g)
{
    const auto width = getWidth(), height = getHeight();
    g.setColour (paletteDark);
    g.fillRect (2, 2, juce::jmax (width - 4, 0), 16);
    g.setColour (palettePanel);
    g.drawRect (0, 0, width, height, 2);
}

void PresetSelectorComponent::resized()
{
    const auto innerWidth = juce::jmax (getWidth() - 4, 0);
    tree->setBounds (2, 18, innerWidth, juce::jmax (getHeight() - 20, 0));
    closeButton->setBounds (innerWidth - 14, 3, 14, 14);
    closeButton->toFront (false);
}

void PresetSelectorComponent::buttonClicked (juce::Button* button)
{
    if (button == closeButton.get())
        setVisible (false);
}

} // namespace velm
