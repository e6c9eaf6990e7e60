#include "editor/MainComponent.h"

#include "editor/UndoStep.h"
#include "editor/widgets/OscilloscopeComponent.h"

namespace Corvane
{

// Menus and dialogs run asynchronously (a modal loop inside a host's event
// loop is a classic way to hang a Linux host); each hands its result to a
// handler that tests can call directly.

juce::String MainComponent::presetNameOf (const juce::File& file)
{
    return file.getFileNameWithoutExtension();
}

void MainComponent::buttonClicked (juce::Button* button)
{
    auto& randomizer = *processor.randomizer;

    if (button == savePresetButton.get())
        savePreset();
    else if (button == presetListButton.get())
        presetSelector->setVisible (! presetSelector->isVisible());
    else if (button == previousPresetButton.get())
        stepPreset (false);
    else if (button == randomizeFxButton.get())
        velm::asOneUndoStep (processor.parameters, [&] { randomizer.randomizeGroup (0, randomizer.getAmount()); });
    else if (button == randomizeLfoButton.get())
        velm::asOneUndoStep (processor.parameters, [&] { randomizer.randomizeGroup (1, randomizer.getAmount()); });
    else if (button == randomizeMatrixButton.get())
        velm::asOneUndoStep (processor.parameters, [&] { randomizer.randomizeUsedMatrix (randomizer.getAmount()); });
    else if (button == randomizeAllButton.get())
    {
        velm::asOneUndoStep (processor.parameters, [&]
        {
            const auto amount = randomizer.getAmount();
            randomizer.randomizeGroup (0, amount);
            randomizer.randomizeGroup (1, amount);
            randomizer.randomizeUsedMatrix (amount);
        });
    }
    else if (button == matrixButton.get())
        toggleMatrix();
    else if (const auto chain = chainMenuButtons.indexOf (static_cast<juce::TextButton*> (button)); chain >= 0)
        showChainMenu (chain);
    else if (button == configButton.get())
        showConfigMenu();
    else if (button == nextPresetButton.get())
        stepPreset (true);
}

void MainComponent::sliderValueChanged (juce::Slider* slider)
{
    if (slider == randomAmountKnob.get())
        processor.randomizer->setAmount ((float) slider->getValue());
}

void MainComponent::selectionChanged()
{
    loadFromSelector (presetSelector->getTree().getSelectedFile (0));
}

void MainComponent::fileClicked (const juce::File& file, const juce::MouseEvent&)
{
    // A click on the row that is already selected changes no selection; it
    // still picks that preset when another one has been loaded since (by "<",
    // ">" or a program change). A click that selected the row has loaded it.
    if (file == presetSelector->getTree().getSelectedFile (0) && file.getFullPathName() != processor.currentPresetFile)
        loadFromSelector (file);
}

//==============================================================================
juce::PopupMenu MainComponent::createConfigMenu() const
{
    juce::PopupMenu scopeMenu;
    scopeMenu.addItem (scopeEnabledID, "ENABLED", true, (bool) processor.preferences.getProperty ("Scope_Enabled", true));
    const char* colourNames[] = { "PURPLE", "BLUE", "GREEN", "YELLOW", "LIME", "ORANGE", "WHITE" };
    for (int i = 0; i < 7; ++i)
        scopeMenu.addColouredItem (firstScopeColourID + i, colourNames[i], velm::OscilloscopeComponent::colourForIndex (i));

    juce::PopupMenu midiMapMenu;
    midiMapMenu.addItem (clearMidiMapID, "CLEAR");
    midiMapMenu.addItem (saveMidiMapID, "SAVE");
    midiMapMenu.addItem (loadMidiMapID, "LOAD");

    juce::PopupMenu menu;
    menu.addItem (undoID, "UNDO");
    menu.addItem (redoID, "REDO");
    menu.addSubMenu ("SCOPE", scopeMenu);
    menu.addItem (initializeParametersID, "INITIALIZE PARAMETERS");
    menu.addItem (saveAsDefaultID, "SAVE CURRENT STATE AS DEFAULT");
    menu.addSubMenu ("MIDI MAP", midiMapMenu);
    menu.addItem (newRandomSeedID, "NEW RANDOM SEED");
    menu.addItem (openPresetsDirectoryID, "OPEN PRESETS DIRECTORY");
    menu.addItem (goToCrashLogID, "GO TO CRASH LOG");
    menu.addItem (versionID, (processor.getName() + " " + CorvaneAudioProcessor::versionString).toUpperCase(), false);
    return menu;
}

void MainComponent::showConfigMenu()
{
    const auto scopeWasEnabled = (bool) processor.preferences.getProperty ("Scope_Enabled", true);
    juce::Component::SafePointer<MainComponent> self (this);
    createConfigMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (configButton.get()),
                                      [self, scopeWasEnabled] (int result)
                                      {
                                          if (self != nullptr)
                                              self->handleConfigMenuResult (result, scopeWasEnabled);
                                      });
}

void MainComponent::handleConfigMenuResult (int result, bool scopeWasEnabled)
{
    switch (result)
    {
        case openPresetsDirectoryID:
            CorvaneAudioProcessor::getPresetsDirectory().revealToUser();
            break;
        case goToCrashLogID:
            juce::File (CorvaneAudioProcessor::openCrashLog()).revealToUser();
            break;
        case initializeParametersID:
            velm::asOneUndoStep (processor.parameters, [this] { initializeParameters(); });
            break;
        case saveMidiMapID:
            ccMapperUI->saveMidiMap();
            break;
        case loadMidiMapID:
            ccMapperUI->loadMidiMap();
            break;
        case clearMidiMapID:
            processor.ccMapper->clearAll();
            break;
        case scopeEnabledID:
        {
            const auto enabled = ! scopeWasEnabled;
            scope->setScopeEnabled (enabled);
            processor.preferences.setProperty ("Scope_Enabled", enabled, nullptr);
            break;
        }
        case saveAsDefaultID:
            CorvaneAudioProcessor::savePresetFile (processor.parameters.copyState(), CorvaneAudioProcessor::getUserDefaultPresetFile());
            break;
        case undoID:
            processor.undoManager.undo();
            break;
        case redoID:
            processor.undoManager.redo();
            break;
        case newRandomSeedID:
            processor.randomizer->reseed();
            break;
        default:
            if (result >= firstScopeColourID && result < firstScopeColourID + 7)
            {
                const auto index = result - firstScopeColourID;
                scope->setTraceColour (velm::OscilloscopeComponent::colourForIndex (index));
                scope->repaint();
                processor.preferences.setProperty ("Scope_Colour", index, nullptr);
            }
            break;
    }
}

//==============================================================================
void MainComponent::showChainMenu (int chain)
{
    juce::PopupMenu menu;
    menu.addItem (copySettingsID, "COPY SETTINGS");
    menu.addItem (pasteSettingsID, "PASTE SETTINGS");

    juce::Component::SafePointer<MainComponent> self (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (chainMenuButtons[chain]),
                        [self, chain] (int result)
                        {
                            if (self != nullptr)
                                self->handleChainMenuResult (chain, result);
                        });
}

void MainComponent::handleChainMenuResult (int chain, int result)
{
    if (result == copySettingsID)
        copiedChain = chain;
    else if (result == pasteSettingsID && copiedChain >= 0)
        velm::asOneUndoStep (processor.parameters, [&] { pasteChain (copiedChain, chain); });
}

void MainComponent::pasteChain (int source, int target)
{
    if (source == target)
        return;

    // Values are read now, not at copy time: the paste takes the source as it is.
    const auto copy = [this] (const juce::String& fromID, const juce::String& toID)
    {
        auto* from = processor.parameters.getParameter (fromID);
        auto* to = processor.parameters.getParameter (toID);
        if (from == nullptr || to == nullptr)
            return;

        const auto value = from->getValue();
        to->beginChangeGesture();
        to->setValueNotifyingHost (value);
        to->endChangeGesture();
    };

    const auto& ids = processor;
    const juce::StringArray* chainLists[] = {
        &ids.pitchShifterParamIDs[0], &ids.pitchShifterParamIDs[1], &ids.pitchShifterParamIDs[2], &ids.pitchShifterParamIDs[3],
        &ids.delayParamIDs[0], &ids.delayParamIDs[1], &ids.delayParamIDs[2], &ids.delayParamIDs[3], &ids.delayParamIDs[4],
        &ids.gainerParamIDs, &ids.pannerParamIDs, &ids.delayParamIDs[5],
    };
    for (const auto* list : chainLists)
        copy ((*list)[source], (*list)[target]);

    // The routings onto the six modulatable parameters, position by position.
    const auto& matrixIDs = processor.chainMatrixIDs;
    const auto positions = matrixIDs[(size_t) (source * 6 + 1)].size();
    for (int j = 0; j < positions; ++j)
        for (int k = 0; k < 6; ++k)
            copy (matrixIDs[(size_t) (source * 6 + k)][j], matrixIDs[(size_t) (target * 6 + k)][j]);
}

void MainComponent::initializeParameters()
{
    for (auto* parameter : processor.getParameters())
    {
        const auto value = parameter->getDefaultValue();
        if (! skipGestures)
            parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (value);
        if (! skipGestures)
            parameter->endChangeGesture();
    }
}

//==============================================================================
void MainComponent::savePreset()
{
    presetChooser = std::make_unique<juce::FileChooser> ("Save Preset", CorvaneAudioProcessor::getPresetsDirectory(),
                                                         juce::String ("*") + CorvaneAudioProcessor::presetExtension, true);
    juce::Component::SafePointer<MainComponent> self (this);
    presetChooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                                    | juce::FileBrowserComponent::warnAboutOverwriting,
                                [self] (const juce::FileChooser& chooser)
                                {
                                    if (self != nullptr && ! chooser.getResults().isEmpty())
                                        self->savePresetTo (chooser.getResult());
                                });
}

void MainComponent::savePresetTo (juce::File file)
{
    if (! file.hasFileExtension (CorvaneAudioProcessor::presetExtension))
        file = file.withFileExtension (CorvaneAudioProcessor::presetExtension);

    CorvaneAudioProcessor::savePresetFile (processor.parameters.copyState(), file);
    processor.currentPresetName = presetNameOf (file);
    processor.currentPresetFile = file.getFullPathName();
    presetJustSaved = true;

    // Selecting the file loads it again through selectionChanged, which then
    // skips the signal reset once.
    presetSelector->refreshAndSelect (file);

    if (file.getParentDirectory() == CorvaneAudioProcessor::getMidiPresetsDirectory())
        processor.refreshMidiPresetFiles();
}

void MainComponent::stepPreset (bool forward)
{
    const auto pattern = juce::String ("*") + CorvaneAudioProcessor::presetExtension;
    const auto load = [this] (const juce::File& file)
    {
        processor.loadPresetFile (file);
        processor.resetSignalState();
        processor.currentPresetName = presetNameOf (file);
        processor.currentPresetFile = file.getFullPathName();
    };

    const juce::File current (processor.currentPresetFile.isEmpty() || ! juce::File::isAbsolutePath (processor.currentPresetFile)
                                  ? juce::File()
                                  : juce::File (processor.currentPresetFile));

    if (current == juce::File() || current.isDirectory())
    {
        for (const auto& entry : juce::RangedDirectoryIterator (CorvaneAudioProcessor::getPresetsDirectory(), false, pattern,
                                                               juce::File::findFiles))
        {
            load (entry.getFile());
            break;
        }
        return;
    }

    const auto folder = current.getParentDirectory();
    juce::StringArray names;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, pattern, juce::File::findFiles))
        names.add (presetNameOf (entry.getFile()));
    names.sortNatural();

    if (names.isEmpty())
        return;

    const auto found = names.indexOf (processor.currentPresetName);
    auto position = 0;
    if (found >= 0)
        position = forward ? (found + 1) % names.size() : (found == 0 ? names.size() - 1 : found - 1);

    if (position == found)
        return;

    const auto next = folder.getChildFile (names[position]).withFileExtension (CorvaneAudioProcessor::presetExtension);
    if (next.existsAsFile())
        load (next);
}

void MainComponent::toggleMatrix()
{
    const auto wasShown = modMatrix->isVisible();
    modMatrix->setVisible (! wasShown);
    scope->setVisible (wasShown);
    matrixButton->setButtonText (wasShown ? "MOD MATRIX" : "CONTROLS");
}

void MainComponent::loadFromSelector (const juce::File& file)
{
    const auto error = processor.loadPresetFile (file);
    if (error.isEmpty())
    {
        if (presetJustSaved)
            presetJustSaved = false;
        else
            processor.resetSignalState();
    }

    processor.currentPresetName = presetNameOf (file);
    processor.currentPresetFile = file.getFullPathName();
}

} // namespace Corvane
