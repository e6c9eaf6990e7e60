#include "editor/SurfaceTest.h"
#include "support/ScratchFile.h"

#include <functional>

namespace corvane::test
{
namespace
{

/** The surface driven through its command handlers, as its menus, buttons
    and dialogs would drive it, with every effect checked on the processor. */
class CommandsTest : public SurfaceTest
{
protected:
    void SetUp() override
    {
        SurfaceTest::SetUp();
        folder = corvane::test::scratchFile ("corvane-commands", {}, false);
        folder.createDirectory();
    }

    void TearDown() override
    {
        folder.deleteRecursively();
        SurfaceTest::TearDown();
    }

    void set (const juce::String& id, float value)
    {
        auto* parameter = processor.parameters.getParameter (id);
        ASSERT_NE (parameter, nullptr) << id;
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    /** A preset file whose chain 1 pitch tells it apart. */
    juce::File writePreset (const juce::File& dir, const juce::String& name, float pitch)
    {
        set ("Pitch_Shifter_1_Pitch", pitch);
        const auto file = dir.getChildFile (name + ".cvp");
        EXPECT_TRUE (CorvaneAudioProcessor::savePresetFile (processor.parameters.copyState(), file).isEmpty());
        return file;
    }

    juce::File folder;
};

//==============================================================================
struct MenuItem
{
    int id;
    juce::String text;
    bool enabled;
};

std::vector<MenuItem> itemsOf (const juce::PopupMenu& menu)
{
    std::vector<MenuItem> items;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        items.push_back ({ item.subMenu != nullptr ? 0 : item.itemID, item.text, item.isEnabled });
    }
    return items;
}

TEST_F (CommandsTest, TheConfigurationMenuOffersItsItemsInOrder)
{
    const auto menu = surface->createConfigMenu();
    const auto items = itemsOf (menu);
    const std::vector<std::pair<int, juce::String>> expected {
        { 16, "UNDO" }, { 17, "REDO" }, { 0, "SCOPE" }, { 3, "INITIALIZE PARAMETERS" }, { 15, "SAVE CURRENT STATE AS DEFAULT" },
        { 0, "MIDI MAP" }, { 18, "NEW RANDOM SEED" }, { 1, "OPEN PRESETS DIRECTORY" }, { 2, "GO TO CRASH LOG" }, { -10, "CORVANE V 1.4.0" },
    };
    ASSERT_EQ (items.size(), expected.size());
    for (size_t i = 0; i < items.size(); ++i)
    {
        EXPECT_EQ (items[i].id, expected[i].first) << i;
        EXPECT_EQ (items[i].text, expected[i].second) << i;
        EXPECT_EQ (items[i].enabled, expected[i].first != -10) << i;
    }

    juce::PopupMenu::MenuItemIterator it (menu);
    const juce::PopupMenu* scopeMenu = nullptr;
    const juce::PopupMenu* midiMenu = nullptr;
    while (it.next())
    {
        if (it.getItem().text == "SCOPE")
            scopeMenu = it.getItem().subMenu.get();
        if (it.getItem().text == "MIDI MAP")
            midiMenu = it.getItem().subMenu.get();
    }
    ASSERT_NE (scopeMenu, nullptr);
    ASSERT_NE (midiMenu, nullptr);

    const juce::String scopeTexts[] = { "ENABLED", "PURPLE", "BLUE", "GREEN", "YELLOW", "LIME", "ORANGE", "WHITE" };
    const int scopeIDs[] = { 14, 7, 8, 9, 10, 11, 12, 13 };
    const juce::uint32 colours[] = { 0, 0xff9731c2, 0xff1c91ab, 0xff199143, 0xffccb51f, 0xff96ca30, 0xffc67624, 0xffbdbdbd };
    int i = 0;
    for (juce::PopupMenu::MenuItemIterator scope (*scopeMenu); scope.next(); ++i)
    {
        EXPECT_EQ (scope.getItem().itemID, scopeIDs[i]);
        EXPECT_EQ (scope.getItem().text, scopeTexts[i]);
        if (i == 0)
        {
            EXPECT_TRUE (scope.getItem().isTicked) << "the scope is on";
        }
        else
        {
            EXPECT_EQ (scope.getItem().colour.getARGB(), colours[i]);
        }
    }
    EXPECT_EQ (i, 8);

    const auto midiItems = itemsOf (*midiMenu);
    ASSERT_EQ (midiItems.size(), 3u);
    EXPECT_EQ (midiItems[0].id, 6);
    EXPECT_EQ (midiItems[0].text, "CLEAR");
    EXPECT_EQ (midiItems[1].id, 4);
    EXPECT_EQ (midiItems[2].id, 5);
    EXPECT_EQ (midiItems[2].text, "LOAD");
}

TEST_F (CommandsTest, ConfigurationMenuResultsTakeEffect)
{
    // Scope colours 7..13 are stored as 0..6.
    for (int id = 7; id <= 13; ++id)
    {
        surface->handleConfigMenuResult (id, true);
        EXPECT_EQ ((int) processor.preferences["Scope_Colour"], id - 7);
        EXPECT_EQ (surface->scope->getTraceColour(), velm::OscilloscopeComponent::colourForIndex (id - 7));
    }

    surface->handleConfigMenuResult (Corvane::MainComponent::scopeEnabledID, true);
    EXPECT_FALSE ((bool) processor.preferences["Scope_Enabled"]);
    EXPECT_FALSE (surface->scope->isScopeEnabled());
    surface->handleConfigMenuResult (Corvane::MainComponent::scopeEnabledID, false);
    EXPECT_TRUE ((bool) processor.preferences["Scope_Enabled"]);

    // Undo and redo of an edit made through a control.
    processor.undoManager.clearUndoHistory();
    surface->delayMixKnobs[0]->setValue (70.0, juce::sendNotificationSync);
    processor.parameters.copyState(); // the tree takes parameter changes (and their undo) on its timer
    ASSERT_FLOAT_EQ (valueOf ("Delay_1_Mix"), 70.0f);
    surface->handleConfigMenuResult (Corvane::MainComponent::undoID, true);
    EXPECT_FLOAT_EQ (valueOf ("Delay_1_Mix"), 0.0f);
    surface->handleConfigMenuResult (Corvane::MainComponent::redoID, true);
    EXPECT_FLOAT_EQ (valueOf ("Delay_1_Mix"), 70.0f);

    // The current state as the start-up default.
    const auto userDefault = CorvaneAudioProcessor::getUserDefaultPresetFile();
    userDefault.deleteFile();
    surface->handleConfigMenuResult (Corvane::MainComponent::saveAsDefaultID, true);
    EXPECT_TRUE (userDefault.existsAsFile());
    userDefault.deleteFile();

    // Clearing the MIDI map.
    processor.ccMapper->applyControllerValue (1, 1);
    processor.ccMapper->assignLastCC ("Dry_Wet");
    surface->handleConfigMenuResult (Corvane::MainComponent::clearMidiMapID, true);
    EXPECT_EQ (processor.ccMapper->createMapXml()->getNumChildElements(), 0);

    // Nothing for a dismissed menu or the version item.
    for (const auto nothing : { 0, -10 })
        surface->handleConfigMenuResult (nothing, true);
    EXPECT_FLOAT_EQ (valueOf ("Delay_1_Mix"), 70.0f);
}

TEST_F (CommandsTest, InitializeSendsOneGesturePerParameterUnlessTheHostIsLive)
{
    struct GestureCounter : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++begun; }
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { ++ended; }
        int begun = 0, ended = 0;
    } host;
    processor.addListener (&host);

    for (const auto live : { false, true })
    {
        set ("Delay_2_Time", 900.0f);
        set ("LFO_3_Wave", 4.0f);
        host.begun = host.ended = 0;
        surface->skipGestures = live;
        surface->handleConfigMenuResult (Corvane::MainComponent::initializeParametersID, true);

        EXPECT_FLOAT_EQ (valueOf ("Delay_2_Time"), 120.0f);
        EXPECT_FLOAT_EQ (valueOf ("LFO_3_Wave"), 0.0f);
        const auto expected = live ? 0 : processor.getParameters().size();
        EXPECT_EQ (host.begun, expected) << "live " << live;
        EXPECT_EQ (host.ended, expected) << "live " << live;
    }
    processor.removeListener (&host);
}

TEST_F (CommandsTest, UndoTakesBackOneCommandAndNotTheEditBeforeIt)
{
    struct Command
    {
        const char* name;
        std::function<void (Corvane::MainComponent&)> run;
    };
    const Command commands[] = {
        { "FX", [] (auto& s) { s.buttonClicked (s.randomizeFxButton.get()); } },
        { "LFO", [] (auto& s) { s.buttonClicked (s.randomizeLfoButton.get()); } },
        { "MATRIX", [] (auto& s) { s.buttonClicked (s.randomizeMatrixButton.get()); } },
        { "ALL", [] (auto& s) { s.buttonClicked (s.randomizeAllButton.get()); } },
        { "PASTE SETTINGS", [] (auto& s) { s.handleChainMenuResult (0, Corvane::MainComponent::copySettingsID);
                                           s.handleChainMenuResult (2, Corvane::MainComponent::pasteSettingsID); } },
        { "INITIALIZE PARAMETERS", [] (auto& s) { s.handleConfigMenuResult (Corvane::MainComponent::initializeParametersID, true); } },
        { "matrix RESET", [] (auto& s) { s.modMatrix->buttonClicked (&s.modMatrix->getResetButton()); } },
    };

    const auto allValues = [this]
    {
        std::vector<float> values;
        for (auto* parameter : processor.getParameters())
            values.push_back (parameter->getValue());
        return values;
    };

    processor.randomizer->setAmount (1.0f);
    for (const auto& command : commands)
    {
        // A routing in use for the matrix randomizer, chains that differ for the paste.
        set ("Matrix_LFO_1_to_Delay_1_Time", 60.0f);
        set ("Pitch_Shifter_1_Pitch", 5.0f);
        set ("Pitch_Shifter_3_Pitch", -5.0f);
        processor.parameters.copyState();

        // An edit through a control (its own undo step), then the command.
        surface->levelKnobs[0]->setValue (-3.0, juce::sendNotificationSync);
        processor.parameters.copyState();
        const auto before = allValues();

        command.run (*surface);
        processor.parameters.copyState();
        EXPECT_NE (allValues(), before) << command.name << " changes something";

        surface->handleConfigMenuResult (Corvane::MainComponent::undoID, true);
        EXPECT_EQ (allValues(), before) << command.name << ": undo gives back the state before the command";
        EXPECT_FLOAT_EQ (valueOf ("Gainer_1_Gain"), -3.0f) << command.name << ": the edit before it stays";
        surface->levelKnobs[0]->setValue (0.0, juce::sendNotificationSync);
    }
}

TEST_F (CommandsTest, UndoAfterTheMatrixResetBringsTheRoutingsBackAndKeepsTheEditBeforeIt)
{
    set ("Matrix_LFO_1_to_Delay_1_Time", 60.0f);
    set ("Matrix_Macro_2_to_Gainer_3_Gain", -40.0f);
    processor.parameters.copyState();
    surface->levelKnobs[0]->setValue (-3.0, juce::sendNotificationSync);
    processor.parameters.copyState();

    surface->modMatrix->buttonClicked (&surface->modMatrix->getResetButton());
    ASSERT_FLOAT_EQ (valueOf ("Matrix_LFO_1_to_Delay_1_Time"), 0.0f);

    surface->handleConfigMenuResult (Corvane::MainComponent::undoID, true);
    EXPECT_FLOAT_EQ (valueOf ("Matrix_LFO_1_to_Delay_1_Time"), 60.0f);
    EXPECT_FLOAT_EQ (valueOf ("Matrix_Macro_2_to_Gainer_3_Gain"), -40.0f);
    EXPECT_FLOAT_EQ (valueOf ("Gainer_1_Gain"), -3.0f);
}

//==============================================================================
TEST_F (CommandsTest, PasteCopiesTheSourceChainAsItIsAtPasteTime)
{
    surface->handleChainMenuResult (1, Corvane::MainComponent::pasteSettingsID);
    EXPECT_EQ (surface->copiedChain, -1) << "paste before any copy does nothing";

    surface->handleChainMenuResult (0, Corvane::MainComponent::copySettingsID);
    EXPECT_EQ (surface->copiedChain, 0);

    // Changed after the copy: the paste takes the new values.
    set ("Pitch_Shifter_1_Pitch", 7.0f);
    set ("Delay_1_PingPong", 1.0f);
    set ("Delay_1_Sync", 1.0f);
    set ("Delay_1_Synced_Time", 5.0f);
    set ("Panner_1_Pan", 20.0f);
    set ("Matrix_LFO_2_to_Pitch_Shifter_1_Pitch", 50.0f);
    set ("Matrix_Delay_1_Time_Global_Scale", 30.0f);
    set ("Chain_Bypass_0", 0.0f);
    set ("Chain_To_Filter_1", 0.0f);
    const auto bypass2 = valueOf ("Chain_Bypass_1");
    const auto filter2 = valueOf ("Chain_To_Filter_2");

    surface->handleChainMenuResult (1, Corvane::MainComponent::pasteSettingsID);

    EXPECT_FLOAT_EQ (valueOf ("Pitch_Shifter_2_Pitch"), 7.0f);
    EXPECT_FLOAT_EQ (valueOf ("Delay_2_PingPong"), 1.0f);
    EXPECT_FLOAT_EQ (valueOf ("Delay_2_Sync"), 1.0f);
    EXPECT_FLOAT_EQ (valueOf ("Delay_2_Synced_Time"), 5.0f);
    EXPECT_FLOAT_EQ (valueOf ("Panner_2_Pan"), 20.0f);
    EXPECT_FLOAT_EQ (valueOf ("Matrix_LFO_2_to_Pitch_Shifter_2_Pitch"), 50.0f);
    EXPECT_FLOAT_EQ (valueOf ("Matrix_Delay_2_Time_Global_Scale"), 30.0f);
    EXPECT_FLOAT_EQ (valueOf ("Chain_Bypass_1"), bypass2) << "on/off is not copied";
    EXPECT_FLOAT_EQ (valueOf ("Chain_To_Filter_2"), filter2) << "the filter send is not copied";
    EXPECT_FLOAT_EQ (valueOf ("Pitch_Shifter_3_Pitch"), 0.0f) << "other chains are left alone";

    // Onto itself: nothing.
    set ("Pitch_Shifter_1_Pitch", -3.0f);
    surface->handleChainMenuResult (0, Corvane::MainComponent::pasteSettingsID);
    EXPECT_FLOAT_EQ (valueOf ("Pitch_Shifter_1_Pitch"), -3.0f);
}

//==============================================================================
TEST_F (CommandsTest, SavingAddsTheExtensionAndNamesTheCurrentPreset)
{
    surface->savePresetTo (folder.getChildFile ("Night Drive"));
    EXPECT_TRUE (folder.getChildFile ("Night Drive.cvp").existsAsFile());
    EXPECT_EQ (processor.currentPresetName, "Night Drive");
    EXPECT_EQ (processor.currentPresetFile, folder.getChildFile ("Night Drive.cvp").getFullPathName());
    EXPECT_TRUE (surface->presetJustSaved);

    // Saved into the MIDI folder: reachable by program change at once.
    const auto midi = CorvaneAudioProcessor::getMidiPresetsDirectory();
    midi.createDirectory();
    const auto before = processor.midiPresetFiles.size();
    surface->savePresetTo (midi.getChildFile ("zz_Test_Program.cvp"));
    EXPECT_EQ (processor.midiPresetFiles.size(), before + 1);
    EXPECT_TRUE (processor.midiPresetFiles.contains ("zz_Test_Program.cvp"));
    midi.getChildFile ("zz_Test_Program.cvp").deleteFile();
    processor.refreshMidiPresetFiles();
}

TEST_F (CommandsTest, ASavedPresetStaysSelectedInTheOpenList)
{
    // A save rescans the open list. The rescan rebuilds the tree's rows: the
    // saved file must be the selected row after it, loaded through that
    // selection (which clears the just-saved flag).
    const auto presets = CorvaneAudioProcessor::getPresetsDirectory();
    presets.createDirectory();
    for (const auto* name : { "Aa", "Bb", "Cc", "Dd" })
        writePreset (presets, name, 2.0f);
    auto& tree = surface->presetSelector->getTree();
    surface->presetSelector->getContents().refresh();
    surface->presetSelector->setVisible (true);
    settle (300);
    tree.setSelectedFile (presets.getChildFile ("Bb.cvp"));
    settle (100);
    ASSERT_EQ (tree.getSelectedFile (0), presets.getChildFile ("Bb.cvp"));

    for (int round = 0; round < 5; ++round)
    {
        const auto saved = presets.getChildFile ("Saved " + juce::String (round) + ".cvp");
        surface->savePresetTo (saved.withFileExtension ({}));
        settle (300);
        EXPECT_EQ (tree.getSelectedFile (0), saved) << "round " << round;
        EXPECT_FALSE (surface->presetJustSaved) << "the selection loaded the saved file";
    }

    for (const auto* name : { "Aa", "Bb", "Cc", "Dd", "Saved 0", "Saved 1", "Saved 2", "Saved 3", "Saved 4" })
        presets.getChildFile (juce::String (name) + ".cvp").deleteFile();
}

TEST_F (CommandsTest, ClickingTheHighlightedPresetLoadsItAfterAStep)
{
    const auto presets = CorvaneAudioProcessor::getPresetsDirectory();
    presets.createDirectory();
    const auto first = writePreset (presets, "Aa_Click", 3.0f);
    const auto second = writePreset (presets, "Ab_Click", 6.0f);
    auto& tree = surface->presetSelector->getTree();
    surface->presetSelector->getContents().refresh();
    settle (300);

    const auto click = [&] (const juce::File& file)
    { surface->fileClicked (file, mouseEventOn (*surface->presetSelector, {}, juce::ModifierKeys::leftButtonModifier)); };

    // Selected by a click: loaded once by the selection; the click adds nothing.
    tree.setSelectedFile (first);
    settle (50);
    ASSERT_EQ (processor.currentPresetFile, first.getFullPathName());
    set ("Delay_1_Mix", 44.0f);
    click (first);
    EXPECT_FLOAT_EQ (valueOf ("Delay_1_Mix"), 44.0f) << "not loaded a second time";

    // ">" moves on while the row stays highlighted: clicking it picks it again.
    surface->stepPreset (true);
    ASSERT_EQ (processor.currentPresetName, "Ab_Click");
    ASSERT_EQ (tree.getSelectedFile (0), first);
    click (first);
    EXPECT_EQ (processor.currentPresetName, "Aa_Click");
    EXPECT_FLOAT_EQ (valueOf ("Pitch_Shifter_1_Pitch"), 3.0f);

    // A row that is not the selected one is left to the selection.
    click (second);
    EXPECT_EQ (processor.currentPresetName, "Aa_Click");

    first.deleteFile();
    second.deleteFile();
}

TEST_F (CommandsTest, PreviousAndNextWrapAroundTheFolder)
{
    const auto a = writePreset (folder, "A_First", 1.0f);
    writePreset (folder, "B_Second", 2.0f);
    const auto c = writePreset (folder, "C_Third", 3.0f);

    processor.currentPresetName = "C_Third";
    processor.currentPresetFile = c.getFullPathName();
    surface->stepPreset (true);
    EXPECT_EQ (processor.currentPresetName, "A_First");
    EXPECT_FLOAT_EQ (valueOf ("Pitch_Shifter_1_Pitch"), 1.0f);

    surface->stepPreset (false);
    EXPECT_EQ (processor.currentPresetName, "C_Third");
    EXPECT_FLOAT_EQ (valueOf ("Pitch_Shifter_1_Pitch"), 3.0f);

    surface->stepPreset (false);
    EXPECT_EQ (processor.currentPresetName, "B_Second");
    (void) a;
}

TEST_F (CommandsTest, WithoutACurrentFileBothButtonsLoadTheFirstPresetFound)
{
    const auto presets = CorvaneAudioProcessor::getPresetsDirectory();
    presets.createDirectory();
    const auto only = writePreset (presets, "Only_One", 5.0f);
    std::vector<juce::File> others;
    for (const auto& entry : juce::RangedDirectoryIterator (presets, false, "*.cvp", juce::File::findFiles))
        if (entry.getFile() != only)
            others.push_back (entry.getFile());
    for (auto& file : others) // a folder with one preset: "first found" is that one
        file.moveFileTo (folder.getChildFile (file.getFileName()));

    for (const auto forward : { true, false })
    {
        set ("Pitch_Shifter_1_Pitch", 0.0f);
        processor.currentPresetFile = {};
        surface->stepPreset (forward);
        EXPECT_EQ (processor.currentPresetName, "Only_One");
        EXPECT_FLOAT_EQ (valueOf ("Pitch_Shifter_1_Pitch"), 5.0f);
    }

    only.deleteFile();
    for (auto& file : others)
        folder.getChildFile (file.getFileName()).moveFileTo (file);
}

TEST_F (CommandsTest, SelectingAFolderFailsToLoadButShowsItsName)
{
    set ("Delay_1_Mix", 33.0f);
    const auto sub = folder.getChildFile ("Live Set");
    sub.createDirectory();
    surface->loadFromSelector (sub);
    EXPECT_EQ (processor.currentPresetName, "Live Set");
    EXPECT_FLOAT_EQ (valueOf ("Delay_1_Mix"), 33.0f);

    const auto file = writePreset (folder, "Picked", 4.0f);
    set ("Pitch_Shifter_1_Pitch", 0.0f);
    surface->loadFromSelector (file);
    EXPECT_EQ (processor.currentPresetName, "Picked");
    EXPECT_FLOAT_EQ (valueOf ("Pitch_Shifter_1_Pitch"), 4.0f);
}

TEST_F (CommandsTest, TheMatrixButtonSwapsThePagesAndTheScope)
{
    EXPECT_EQ (surface->matrixButton->getButtonText(), "matrix");
    surface->toggleMatrix();
    EXPECT_TRUE (surface->modMatrix->isVisible());
    EXPECT_FALSE (surface->scope->isVisible());
    EXPECT_EQ (surface->matrixButton->getButtonText(), "CONTROLS");

    surface->toggleMatrix();
    EXPECT_FALSE (surface->modMatrix->isVisible());
    EXPECT_TRUE (surface->scope->isVisible());
    EXPECT_EQ (surface->matrixButton->getButtonText(), "MOD MATRIX");
}

TEST_F (CommandsTest, TheAmountKnobSetsTheRandomizersAmount)
{
    surface->randomAmountKnob->setValue (0.25, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (processor.randomizer->getAmount(), 0.25f);
}

//==============================================================================
TEST_F (CommandsTest, TheTimerGreysOffChainsAndSwapsSharedPlaces)
{
    set ("Chain_Bypass_0", 1.0f);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
    surface->timerCallback();
    for (auto* list : { &surface->pitchKnobs, &surface->delayTimeKnobs, &surface->panKnobs })
        EXPECT_FALSE ((*list)[0]->isEnabled());
    EXPECT_FALSE (surface->delaySyncedTimeBoxes[0]->isEnabled());
    EXPECT_FALSE (surface->delayWideButtons[0]->isEnabled());
    EXPECT_TRUE (surface->bypassButtons[0]->isEnabled());
    EXPECT_EQ (surface->pitchKnobs[1]->isEnabled(), valueOf ("Chain_Bypass_1") < 0.5f) << "chain 2 follows its own toggle";

    set ("Chain_Bypass_0", 0.0f);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
    surface->timerCallback();
    EXPECT_TRUE (surface->pitchKnobs[0]->isEnabled());

    // Chain 2 in series and on: chain 1 feeds it, so its filter send goes.
    set ("Chain_Bypass_1", 0.0f);
    set ("Chain2_Serial_Mode", 1.0f);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
    surface->timerCallback();
    EXPECT_FALSE (surface->filterSendButtons[0]->isVisible());
    EXPECT_TRUE (surface->filterSendButtons[2]->isVisible());
    set ("Chain_Bypass_1", 1.0f);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
    surface->timerCallback();
    EXPECT_TRUE (surface->filterSendButtons[0]->isVisible());

    // SYNC and 20+ HZ decide which LFO rate control shows.
    set ("LFO_1_High_Rate_Enable", 1.0f);
    set ("Delay_1_Sync", 1.0f);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
    surface->timerCallback();
    EXPECT_FALSE (surface->lfoRateKnobs[0]->isVisible());
    EXPECT_TRUE (surface->lfoHighRateKnobs[0]->isVisible());
    EXPECT_TRUE (surface->delaySyncedTimeBoxes[0]->isVisible());
    EXPECT_FALSE (surface->delayTimeKnobs[0]->isVisible());

    set ("LFO_1_Sync", 1.0f);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
    surface->timerCallback();
    EXPECT_FALSE (surface->lfoHighRateKnobs[0]->isVisible());
    EXPECT_FALSE (surface->lfoHighRateButtons[0]->isVisible());
    EXPECT_TRUE (surface->lfoSyncedRateBoxes[0]->isVisible());
}

TEST_F (CommandsTest, TheTimerDrawsModulationAndCompletesProgramChanges)
{
    set ("Matrix_LFO_1_to_Delay_1_Time", 60.0f);
    juce::AudioBuffer<float> audio (2, 256);
    audio.clear();
    juce::MidiBuffer midi;
    processor.prepareToPlay (48000.0, 256);
    processor.processBlock (audio, midi);

    surface->timerCallback();
    EXPECT_GT (surface->delayTimeKnobs[0]->getArcAmount(), 0.0f);
    EXPECT_TRUE (surface->delayTimeKnobs[0]->isArcSquared());
    EXPECT_TRUE (surface->delaySyncedTimeBoxes[0]->isHighlighted());
    EXPECT_EQ (surface->pitchKnobs[0]->getArcAmount(), 0.0f);

    // A program change deferred to the open editor loads on the next tick.
    const auto midiFolder = CorvaneAudioProcessor::getMidiPresetsDirectory();
    midiFolder.createDirectory();
    const auto program = writePreset (midiFolder, "aa_Program_Zero", 9.0f);
    processor.refreshMidiPresetFiles();
    set ("Pitch_Shifter_1_Pitch", 0.0f);

    processor.pendingProgram = processor.midiPresetFiles.indexOf ("aa_Program_Zero.cvp");
    processor.pendingProgramChange = true;
    surface->timerCallback();
    EXPECT_FALSE (processor.pendingProgramChange.load());
    EXPECT_FLOAT_EQ (valueOf ("Pitch_Shifter_1_Pitch"), 9.0f);
    EXPECT_EQ (surface->presetNameLabel->getText(), "AA_PROGRAM_ZERO");

    processor.currentPresetName = "unchanged";
    processor.pendingProgram = processor.midiPresetFiles.size() + 5;
    processor.pendingProgramChange = true;
    surface->timerCallback();
    EXPECT_FALSE (processor.pendingProgramChange.load());
    EXPECT_EQ (processor.currentPresetName, "unchanged");

    program.deleteFile();
    processor.refreshMidiPresetFiles();
}

} // namespace
} // namespace corvane::test
