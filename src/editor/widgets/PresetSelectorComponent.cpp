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
    contents->addChangeListener (&scanListener);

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
    contents->removeChangeListener (&scanListener);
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

void PresetSelectorComponent::refreshAndSelect (const juce::File& file)
{
    fileToSelect = file;
    contents->refresh();
    tree->refresh();

    // A missing folder is not scanned, so no end of scan will come.
    if (! contents->getDirectory().isDirectory())
        selectPendingFile();
}

void PresetSelectorComponent::scanChanged()
{
    if (fileToSelect == juce::File() || contents->isStillLoading())
        return;

    // Later, so that the tree has rebuilt its rows from this same message
    // whichever of the list's listeners is told first.
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<PresetSelectorComponent> (this)]
                                     {
                                         if (safe != nullptr)
                                             safe->selectPendingFile();
                                     });
}

void PresetSelectorComponent::selectPendingFile()
{
    const auto file = std::exchange (fileToSelect, juce::File());
    if (file == juce::File())
        return;

    tree->setSelectedFile (file);

    // In a closed sub-folder the first call only opens it and starts its
    // scan; the second leaves the selection to the tree once that scan ends.
    if (tree->getSelectedFile (0) != file)
        tree->setSelectedFile (file);
}

void PresetSelectorComponent::buttonClicked (juce::Button* button)
{
    if (button == closeButton.get())
        setVisible (false);
}

} // namespace velm
