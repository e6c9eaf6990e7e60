#include "editor/SurfaceTest.h"
#include "editor/look/Palette.h"
#include "support/ScratchFile.h"

namespace corvane::test
{
namespace
{

class SurfaceWidgetsTest : public SurfaceTest
{
protected:
    void setParameter (const juce::String& id, float value)
    {
        auto* parameter = processor.parameters.getParameter (id);
        ASSERT_NE (parameter, nullptr) << id;
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    /** A control change reaching the plug-in, so it becomes the "last CC". */
    void receiveController (int controller, int value)
    {
        juce::AudioBuffer<float> audio (2, 64);
        audio.clear();
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::controllerEvent (1, controller, value), 0);
        processor.prepareToPlay (48000.0, 64);
        processor.processBlock (audio, midi);
    }

};

//==============================================================================
TEST_F (SurfaceWidgetsTest, ResetPutsEveryMatrixParameterBackButNotTheGlobalScale)
{
    auto& matrix = processor.getModulationMatrix();
    for (int r = 0; r < matrix.getNumTargets(); r += 5)
        for (int c = 0; c <= matrix.getNumSources(); c += 3)
            setParameter (matrix.parameterID (r, c), c == matrix.getNumSources() ? 40.0f : -30.0f);
    setParameter ("Modulations_Global_Scale", 55.0f);

    surface->modMatrix->getResetButton().triggerClick();
    settle();

    int checked = 0;
    for (int r = 0; r < matrix.getNumTargets(); ++r)
        for (int c = 0; c <= matrix.getNumSources(); ++c)
        {
            const auto id = matrix.parameterID (r, c);
            auto* parameter = processor.parameters.getParameter (id);
            EXPECT_FLOAT_EQ (parameter->getValue(), parameter->getDefaultValue()) << id;
            ++checked;
        }
    EXPECT_EQ (checked, 256);
    EXPECT_FLOAT_EQ (valueOf ("Modulations_Global_Scale"), 55.0f);
}

TEST_F (SurfaceWidgetsTest, RoutingCellsGrowFromTheMiddleAndScaleCellsFromTheLeft)
{
    auto& matrix = *surface->modMatrix;
    const auto routingID = processor.getModulationMatrix().parameterID (0, 0);

    // JUCE keeps a linear slider's track a thumb radius in from each side,
    // so the bar area is a little narrower than the 92-wide cell.
    const auto barPixels = [] (juce::Component& cell)
    {
        const auto image = render (cell);
        std::vector<int> lit;
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, 5).getBrightness() > 0.45f)
                lit.push_back (x);
        return lit;
    };

    setParameter (routingID, 0.0f);
    settle();
    auto lit = barPixels (matrix.getCell (0, 0));
    ASSERT_FALSE (lit.empty());
    EXPECT_GE (lit.front(), 44);
    EXPECT_LE (lit.back(), 47) << "at 0 only the centre mark";

    setParameter (routingID, 100.0f);
    settle();
    lit = barPixels (matrix.getCell (0, 0));
    EXPECT_LE (lit.front(), 46);
    EXPECT_GE (lit.back(), 80) << "+100 fills from the middle to the right";

    setParameter (routingID, -100.0f);
    settle();
    lit = barPixels (matrix.getCell (0, 0));
    EXPECT_LE (lit.front(), 12);
    EXPECT_LE (lit.back(), 47) << "-100 fills from the middle to the left";

    // Row scales stand at their default 100: a full bar from the left end.
    lit = barPixels (matrix.getCell (0, 7));
    ASSERT_FALSE (lit.empty());
    EXPECT_LE (lit.front(), 10);
    EXPECT_GE (lit.back(), 80);
}

TEST_F (SurfaceWidgetsTest, HoverHighlightsRowAndColumnAndKeepsThemWhenTheMouseLeaves)
{
    auto& matrix = *surface->modMatrix;
    matrix.setVisible (true);
    EXPECT_EQ (matrix.getHoveredRow(), 0);
    EXPECT_EQ (matrix.getHoveredColumn(), 0);

    // Over the cell of row 3 (1-based 4), column 2 (1-based 3).
    matrix.updateHover ({ 97 + 92 * 2 + 40, 27 + 18 * 3 + 3 });
    EXPECT_EQ (matrix.getHoveredRow(), 4);
    EXPECT_EQ (matrix.getHoveredColumn(), 3);

    const auto image = render (matrix);
    const auto lifted = image.getPixelAt (60, 5 + 18 * 4 + 9).getBrightness(); // row band, in the row header
    const auto plain = image.getPixelAt (60, 5 + 18 * 6 + 9).getBrightness();
    EXPECT_GT (lifted, plain);

    matrix.updateHover ({ -50, -50 });
    EXPECT_EQ (matrix.getHoveredRow(), 4);
    EXPECT_EQ (matrix.getHoveredColumn(), 3);
}

TEST_F (SurfaceWidgetsTest, TheMatrixGridIsFramedStripedAndHighlightedAsItsMeasuresSay)
{
    // 840 × 625: rows of 18 from y = 5 (row 0 holds the column headers), columns
    // of 92 from x = 5. Points lie in the gaps between labels and cell bars.
    auto& matrix = *surface->modMatrix;
    matrix.setVisible (true);
    matrix.updateHover ({ 97 + 92 * 2 + 40, 27 + 18 * 3 + 3 }); // column 3, row 4: x 281..372, y 77..94

    const auto black = juce::Colour (0xff000000);
    const auto grid = blend (black, velm::paletteDark, 0x80);
    const auto stripe = blend (grid, juce::Colours::white, 0x0d);
    const auto lifted = [] (juce::Colour c) { return blend (c, juce::Colours::white, 0x33); };

    struct Point
    {
        int x, y;
        juce::Colour expected;
        const char* where;
    };
    const Point points[] = {
        { 0, 300, velm::palettePanel, "frame, left" },
        { 1, 300, velm::palettePanel, "frame, left, second pixel" },
        { 839, 300, velm::palettePanel, "frame, right" },
        { 420, 624, velm::palettePanel, "frame, bottom" },
        { 3, 300, black, "margin inside the frame" },
        { 140, 24, stripe, "first target row: striped" },
        { 140, 42, grid, "second target row: plain" },
        { 140, 60, stripe, "third target row: striped" },
        { 140, 5 + 18 * 31 + 1, stripe, "31st target row: striped" },
        { 140, 5 + 18 * 32 + 1, grid, "32nd target row: plain" },
        { 140, 608, grid, "below the last row" },
        { 140, 78, lifted (grid), "hovered row, outside the hovered column" },
        { 300, 60, lifted (stripe), "hovered column on a striped row" },
        { 300, 78, lifted (lifted (grid)), "where row and column cross the two add up" },
        { 300, 619, lifted (grid), "hovered column reaches the bottom margin" },
        { 300, 620, black, "but not into it" },
    };

    const auto image = render (matrix);
    for (const auto& p : points)
    {
        SCOPED_TRACE (p.where);
        EXPECT_TRUE (coloursNear (image.getPixelAt (p.x, p.y), p.expected));
    }
}

//==============================================================================
TEST_F (SurfaceWidgetsTest, MidiMenuRequestsAssignAndClearThroughTheMapper)
{
    auto& knob = *surface->delayTimeKnobs[0];
    receiveController (21, 64);

    knob.handleMidiMenuResult (velm::MIDITarget::assignItemID);
    settle();
    EXPECT_FALSE (knob.assignRequested) << "handled and cleared";
    auto map = processor.ccMapper->createMapXml();
    ASSERT_NE (map, nullptr);
    ASSERT_NE (map->getChildByName ("Delay_1_Time"), nullptr);

    const auto before = map->toString();
    surface->pitchKnobs[1]->handleMidiMenuResult (velm::MIDITarget::clearItemID);
    settle();
    EXPECT_EQ (processor.ccMapper->createMapXml()->toString(), before) << "clearing an unmapped control changes nothing";

    knob.handleMidiMenuResult (velm::MIDITarget::clearItemID);
    settle();
    EXPECT_EQ (processor.ccMapper->createMapXml()->getChildByName ("Delay_1_Time"), nullptr);
}

TEST_F (SurfaceWidgetsTest, MapFilesRoundTripAndBadFilesChangeNothing)
{
    auto& ui = *surface->ccMapperUI;
    const juce::TemporaryFile temporary ("map");
    const auto folder = temporary.getFile().getSiblingFile ("corvane-maps");
    folder.createDirectory();

    receiveController (10, 1);
    processor.ccMapper->assignLastCC ("Delay_1_Time");
    processor.ccMapper->assignLastCC ("Dry_Wet");
    receiveController (11, 1);
    processor.ccMapper->assignLastCC ("Filter_Cut");

    const auto saved = folder.getChildFile ("live set"); // no extension is added
    ASSERT_TRUE (ui.writeMapFile (saved));
    EXPECT_TRUE (saved.existsAsFile());
    EXPECT_TRUE (saved.loadFileAsString().startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    const auto original = processor.ccMapper->createMapXml()->toString();

    // Another map in between: loading replaces it entirely.
    processor.ccMapper->clearAll();
    receiveController (30, 1);
    processor.ccMapper->assignLastCC ("Gainer_2_Gain");
    ASSERT_TRUE (ui.readMapFile (saved));
    EXPECT_EQ (processor.ccMapper->createMapXml()->toString(), original);
    EXPECT_EQ (processor.ccMapper->createMapXml()->getChildByName ("Gainer_2_Gain"), nullptr);

    const auto notXml = folder.getChildFile ("noise.cvcc");
    notXml.replaceWithText ("this is not a map <<<");
    const auto otherXml = folder.getChildFile ("other.cvcc");
    otherXml.replaceWithText ("<?xml version=\"1.0\"?>\n<Corvane><PARAM id=\"Dry_Wet\" value=\"1\"/></Corvane>");
    for (const auto& bad : { notXml, otherXml, folder.getChildFile ("missing.cvcc") })
    {
        EXPECT_FALSE (ui.readMapFile (bad)) << bad.getFileName();
        EXPECT_EQ (processor.ccMapper->createMapXml()->toString(), original) << bad.getFileName();
    }

    EXPECT_EQ (velm::CCMapperUIManager::getFilePattern(), "*.cvcc");
    folder.deleteRecursively();
}

//==============================================================================
TEST_F (SurfaceWidgetsTest, ThePresetSelectorListsTheFolderAsATreeAndXHidesIt)
{
    const juce::File factory (CORVANE_FACTORY_PRESETS);
    const auto folder = corvane::test::scratchFile ("corvane-presets", {}, false);
    ASSERT_TRUE (factory.copyDirectoryTo (folder));

    velm::PresetSelectorComponent selector (folder);
    selector.setBounds (0, 0, 280, 623);
    for (int i = 0; i < 100 && selector.getContents().isStillLoading(); ++i)
        settle (20);
    settle (50);

    juce::StringArray names;
    for (int i = 0; i < selector.getContents().getNumFiles(); ++i)
        names.add (selector.getContents().getFile (i).getFileName());
    EXPECT_TRUE (names.contains ("MIDI")) << names.joinIntoString (", ");
    EXPECT_TRUE (names.contains ("Simple_Delay_BPF.cvp")) << names.joinIntoString (", ");
    EXPECT_EQ (selector.getTree().getNumRowsInTree(), names.size());
    EXPECT_EQ (selector.getTree().getBounds(), juce::Rectangle<int> (2, 18, 276, 603));
    EXPECT_EQ (selector.getCloseButton().getBounds(), juce::Rectangle<int> (262, 3, 14, 14));

    selector.setVisible (true);
    selector.getCloseButton().triggerClick();
    settle();
    EXPECT_FALSE (selector.isVisible());

    // A folder that does not exist is an empty tree.
    velm::PresetSelectorComponent empty (folder.getChildFile ("nothing here"));
    settle (100);
    EXPECT_EQ (empty.getContents().getNumFiles(), 0);

    folder.deleteRecursively();
}

TEST_F (SurfaceWidgetsTest, XOnTheEditorsSelectorHidesItWithoutTouchingThePreset)
{
    processor.currentPresetName = "Kept";
    surface->presetListButton->triggerClick();
    settle();
    ASSERT_TRUE (surface->presetSelector->isVisible());

    surface->presetSelector->getCloseButton().triggerClick();
    settle();
    EXPECT_FALSE (surface->presetSelector->isVisible());
    EXPECT_EQ (processor.currentPresetName, "Kept");
}

} // namespace
} // namespace corvane::test
