#include "host/support/BuiltPlugin.h"

#include "common/HostedParameters.h"
#include "common/PluginState.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace corvane::test
{
namespace
{

/** The built plug-in's editor in a real window, used with the mouse and keys
    as a person would (xdotool on the test display), each effect checked on
    the saved state, and a screenshot of every step kept in the build folder
    (test-artefacts/editor-by-hand). */
class EditorByHandTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (juce::File ("/usr/bin/xdotool").existsAsFile() == false || juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
            GTEST_SKIP() << "needs xdotool and a display";

        artefacts = juce::File (CORVANE_TEST_ARTEFACTS).getChildFile ("editor-by-hand");
        artefacts.deleteRecursively();
        artefacts.createDirectory();

        // A presets folder with many presets beside the default one to step
        // through, as earlier versions installed them: every preset but the
        // MIDI ones at the top level.
        presets = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Velmora/Presets/Corvane");
        presets.createDirectory();
        const juce::File factory (CORVANE_FACTORY_PRESETS);
        for (const auto& entry : juce::RangedDirectoryIterator (factory, true, "*.cvp", juce::File::findFiles))
            if (! entry.getFile().isAChildOf (factory.getChildFile ("MIDI")))
                entry.getFile().copyFileTo (presets.getChildFile (entry.getFile().getFileName()));

        plugin = loadBuiltPlugin (48000.0, 512);
        ASSERT_NE (plugin, nullptr);
        editor.reset (plugin->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        editor->setTopLeftPosition (40, 30);
        editor->setVisible (true);
        editor->addToDesktop (0);
        settle (800);
        origin = editor->getScreenPosition();
        scale = (float) editor->getWidth() / 840.0f;
    }

    void TearDown() override
    {
        if (editor != nullptr)
            editor->removeFromDesktop();
        editor.reset();
        if (plugin != nullptr)
            plugin->releaseResources();
        plugin.reset();
    }

    static void settle (int ms = 300) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

    /** Screen position of a point of the 840 × 660 layout. */
    juce::String at (int x, int y) const
    {
        return juce::String (origin.x + juce::roundToInt ((float) x * scale)) + " " + juce::String (origin.y + juce::roundToInt ((float) y * scale));
    }

    void xdotool (const juce::String& arguments)
    {
        juce::ChildProcess process;
        ASSERT_TRUE (process.start ("/usr/bin/xdotool " + arguments)) << arguments;
        process.waitForProcessToFinish (10000);
        settle();
    }

    void screenshot (const juce::String& name)
    {
        const auto file = artefacts.getChildFile (name + ".png");
        juce::ChildProcess process;
        if (process.start (juce::StringArray { "/bin/sh", "-c", "xwd -root -silent | /usr/bin/convert xwd:- '" + file.getFullPathName() + "'" }))
            process.waitForProcessToFinish (20000);
    }

    float value (const juce::String& id)
    {
        auto* parameter = hosting::findParameter (*plugin, id);
        EXPECT_NE (parameter, nullptr) << id;
        return parameter == nullptr ? 0.0f : parameter->getValue();
    }

    /** The plug-in's saved state, as a host would store it. */
    std::unique_ptr<juce::XmlElement> savedState()
    {
        const auto block = hosting::getComponentState (*plugin);
        return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    }

    void runAudio (const juce::MidiBuffer& midi = {})
    {
        juce::AudioBuffer<float> audio (2, 512);
        audio.clear();
        auto events = midi;
        plugin->processBlock (audio, events);
    }

    /** Whether the screenshot shows a bright green pixel at a point of the layout. */
    bool isGreenAt (const juce::String& shot, int x, int y) const
    {
        const auto image = juce::ImageFileFormat::loadFrom (artefacts.getChildFile (shot + ".png"));
        const auto pixel = image.getPixelAt (origin.x + juce::roundToInt ((float) x * scale), origin.y + juce::roundToInt ((float) y * scale));
        return pixel.getGreen() > 150 && pixel.getBlue() < 100;
    }

    juce::File artefacts, presets;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    juce::Point<int> origin;
    float scale = 1.0f;
};

TEST_F (EditorByHandTest, KnobsMenusPagesAndPresetsAnswerTheMouseAndKeys)
{
    screenshot ("0-opened");

    // Drag chain 1's delay mix knob (column 7: 605..655, 77..127) upwards.
    const auto mixBefore = value ("Delay_1_Mix");
    xdotool ("mousemove " + at (630, 102) + " mousedown 1 mousemove " + at (630, 92) + " mousemove " + at (630, 72)
             + " mousemove " + at (630, 52) + " mouseup 1");
    screenshot ("1-knob-dragged");
    EXPECT_GT (value ("Delay_1_Mix"), mixBefore + 0.05f) << "a drag up turns the knob up";

    // Double-click returns it to its default (0 %).
    xdotool ("mousemove " + at (630, 102) + " click --repeat 2 --delay 80 1");
    screenshot ("2-knob-double-clicked");
    EXPECT_FLOAT_EQ (value ("Delay_1_Mix"), 0.0f);

    // MIDI learn: a controller arrives, then Alt-click and the menu's first item.
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 21, 100), 0);
    runAudio (midi);
    xdotool ("mousemove " + at (462, 102) + " keydown alt click 1 keyup alt");
    screenshot ("3-midi-menu");
    // The menu opens with its corner at the mouse: its first item lies just below and right.
    xdotool ("mousemove_relative 40 9 click 1");
    settle (500);
    screenshot ("4-assigned");
    auto state = savedState();
    ASSERT_NE (state, nullptr);
    auto* map = state->getChildByName ("Corvane_MIDI_MAP");
    ASSERT_NE (map, nullptr);
    EXPECT_NE (map->getChildByName ("Delay_1_Time"), nullptr) << state->toString().substring (0, 200);

    // The matrix button swaps the pages: where the randomizer's panel was, a
    // row scale's green bar shows (GLOBAL SCALE column, row 21), and back.
    EXPECT_FALSE (isGreenAt ("4-assigned", 800, 427));
    xdotool ("mousemove " + at (824, 17) + " click 1");
    screenshot ("5-matrix-page");
    EXPECT_TRUE (isGreenAt ("5-matrix-page", 800, 427));
    xdotool ("mousemove " + at (824, 17) + " click 1");
    screenshot ("6-controls-page");
    EXPECT_FALSE (isGreenAt ("6-controls-page", 800, 427));

    // "<" and ">" step through the presets folder.
    juce::StringArray names;
    for (const auto& entry : juce::RangedDirectoryIterator (presets, false, "*.cvp", juce::File::findFiles))
        names.add (entry.getFile().getFileNameWithoutExtension());
    names.sortNatural();
    ASSERT_GE (names.size(), 2) << "the test home holds presets";

    const auto presetName = [this]
    {
        auto xml = savedState();
        auto* metadata = xml != nullptr ? xml->getChildByName ("Preset_Metadata") : nullptr;
        return metadata != nullptr ? metadata->getStringAttribute ("Preset_Name") : juce::String();
    };

    xdotool ("mousemove " + at (510, 386) + " click 1"); // ">"
    screenshot ("7-next-preset");
    const auto first = presetName();
    EXPECT_TRUE (names.contains (first)) << first;

    xdotool ("mousemove " + at (510, 386) + " click 1");
    screenshot ("8-next-again");
    const auto second = presetName();
    EXPECT_EQ (second, names[(names.indexOf (first) + 1) % names.size()]);

    xdotool ("mousemove " + at (481, 386) + " click 1"); // "<"
    screenshot ("9-previous");
    EXPECT_EQ (presetName(), first);
}

TEST_F (EditorByHandTest, ThePresetListLoadsTheRowThatIsClicked)
{
    // The list shows the presets folder's entries in natural order, 22 units a
    // row from y = 55 (the tree below the panel's title strip).
    juce::StringArray entries;
    for (const auto& entry : juce::RangedDirectoryIterator (presets, false, "*", juce::File::findFilesAndDirectories))
        entries.add (entry.getFile().getFileName());
    entries.sortNatural();
    const auto row = [&] (const juce::String& name) { return at (680, 55 + 22 * entries.indexOf (name) + 11); };

    juce::StringArray presetFiles;
    for (const auto& name : entries)
        if (name.endsWith (".cvp"))
            presetFiles.add (name);
    ASSERT_GE (presetFiles.size(), 2) << "the test home holds presets";
    const auto picked = presetFiles[0];

    const auto presetName = [this]
    {
        auto xml = savedState();
        auto* metadata = xml != nullptr ? xml->getChildByName ("Preset_Metadata") : nullptr;
        return metadata != nullptr ? metadata->getStringAttribute ("Preset_Name") : juce::String();
    };

    xdotool ("mousemove " + at (370, 385) + " click 1"); // the preset name opens the list
    xdotool ("mousemove " + row (picked) + " click 1");
    screenshot ("list-1-picked");
    EXPECT_EQ (presetName(), picked.upToLastOccurrenceOf (".", false, false));

    xdotool ("mousemove " + at (510, 386) + " click 1"); // ">"
    screenshot ("list-2-next");
    ASSERT_NE (presetName(), picked.upToLastOccurrenceOf (".", false, false));

    // The row is still highlighted; clicking it picks that preset again.
    xdotool ("mousemove " + row (picked) + " click 1");
    screenshot ("list-3-picked-again");
    EXPECT_EQ (presetName(), picked.upToLastOccurrenceOf (".", false, false));
}

} // namespace
} // namespace corvane::test
