#include "host/support/BuiltPlugin.h"
#include "support/ScratchFile.h"

#include <gtest/gtest.h>

namespace corvane::test
{
namespace
{
/** Runs the built render tool on the built plug-in with outputs in a scratch folder. */
class RenderPersistence : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir = corvane::test::scratchFile ("corvane-render-state", {});
        ASSERT_TRUE (dir.createDirectory());
    }

    void TearDown() override { dir.deleteRecursively(); }

    std::pair<int, juce::String> run (juce::StringArray arguments) const
    {
        juce::StringArray command { CORVANE_RENDER_PATH, "--plugin", builtPluginBundle().getFullPathName(), "--tail", "0.5" };
        command.addArray (arguments);
        juce::ChildProcess process;
        if (! process.start (command))
            return { -1, "cannot start the tool" };
        auto output = process.readAllProcessOutput();
        process.waitForProcessToFinish (-1);
        return { (int) process.getExitCode(), output };
    }

    juce::String path (const juce::String& name) const { return dir.getChildFile (name).getFullPathName(); }

    /** The parameter values held in a saved state file. */
    std::map<juce::String, double> savedValues (const juce::String& name) const
    {
        juce::MemoryBlock data;
        dir.getChildFile (name).loadFileAsData (data);
        std::map<juce::String, double> values;
        if (auto xml = juce::AudioProcessor::getXmlFromBinary (data.getData(), (int) data.getSize()))
            for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
                values[param->getStringAttribute ("id")] = param->getDoubleAttribute ("value");
        return values;
    }

    juce::File dir;
};
} // namespace

TEST_F (RenderPersistence, PresetThenSavedStateReproduceTheRender)
{
    const auto preset = juce::File (CORVANE_FACTORY_PRESETS).getChildFile ("Echoes/Ping_Pong_Eighths.cvp").getFullPathName();

    auto [first, firstOutput] = run ({ "--output", path ("a.wav"), "--preset", preset, "--save-state", path ("a.state") });
    ASSERT_EQ (first, 0) << firstOutput;
    EXPECT_EQ (savedValues ("a.state")["Delay_1_PingPong"], 1.0);

    auto [second, secondOutput] = run ({ "--output", path ("b.wav"), "--state", path ("a.state") });
    ASSERT_EQ (second, 0) << secondOutput;

    auto [plain, plainOutput] = run ({ "--output", path ("c.wav") });
    ASSERT_EQ (plain, 0) << plainOutput;

    juce::MemoryBlock a, b, c;
    dir.getChildFile ("a.wav").loadFileAsData (a);
    dir.getChildFile ("b.wav").loadFileAsData (b);
    dir.getChildFile ("c.wav").loadFileAsData (c);
    EXPECT_EQ (a, b);
    EXPECT_NE (a, c);
}

TEST_F (RenderPersistence, ControlChangesDriveMappedParameters)
{
    // A state holding only a MIDI map: Delay_1_Mix follows controller 74.
    juce::XmlElement xml ("Corvane");
    xml.createNewChildElement ("Corvane_MIDI_MAP")->createNewChildElement ("Delay_1_Mix")->setAttribute ("cc", 74);
    juce::MemoryBlock state;
    juce::AudioProcessor::copyXmlToBinary (xml, state);
    ASSERT_TRUE (dir.getChildFile ("map.state").replaceWithData (state.getData(), state.getSize()));

    auto [code, output] = run ({ "--output", path ("out.wav"), "--state", path ("map.state"),
                                 "--midi", "1.0:cc:74:127", "--midi", "0:program:3", "--save-state", path ("after.state") });
    ASSERT_EQ (code, 0) << output;
    EXPECT_NEAR (savedValues ("after.state")["Delay_1_Mix"], 100.0, 1e-3);

    // Program changes cannot travel through VST3: the tool says so.
    EXPECT_TRUE (output.contains ("program change 3 at 0.000 s NOT SENT")) << output;
}

TEST_F (RenderPersistence, ProgramChangesReachTheLV2Bundle)
{
    // Two presets in the "MIDI" folder of the test's home: program 1 is b.cvp.
    const auto midiFolder = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                                .getChildFile ("Velmora/Presets/Corvane/MIDI");
    struct Cleanup
    {
        juce::File folder;
        ~Cleanup() { folder.getChildFile ("a.cvp").deleteFile(); folder.getChildFile ("b.cvp").deleteFile(); }
    } cleanup { midiFolder };

    const auto factory = juce::File (CORVANE_FACTORY_PRESETS);
    ASSERT_TRUE (midiFolder.createDirectory());
    ASSERT_TRUE (factory.getChildFile ("MIDI/02_Ping_Pong_Quarters.cvp").copyFileTo (midiFolder.getChildFile ("a.cvp")));
    ASSERT_TRUE (factory.getChildFile ("MIDI/04_Filter_Sweep.cvp").copyFileTo (midiFolder.getChildFile ("b.cvp")));

    auto [code, output] = run ({ "--plugin", CORVANE_LV2_PATH, "--output", path ("out.wav"),
                                 "--midi", "0.5:program:1", "--save-state", path ("after.state") });
    ASSERT_EQ (code, 0) << output;
    EXPECT_TRUE (output.contains ("midi:     Program change 1 Channel 1 at 0.500 s")) << output;
    EXPECT_FALSE (output.contains ("NOT SENT")) << output;

    const auto saved = savedValues ("after.state");
    auto preset = juce::XmlDocument::parse (midiFolder.getChildFile ("b.cvp"));
    ASSERT_NE (preset, nullptr);
    int compared = 0;
    for (auto* param : preset->getChildWithTagNameIterator ("PARAM"))
    {
        const auto id = param->getStringAttribute ("id");
        ASSERT_TRUE (saved.count (id) == 1) << id;
        EXPECT_NEAR (saved.at (id), param->getDoubleAttribute ("value"), 1e-4) << id;
        ++compared;
    }
    EXPECT_GT (compared, 300);
}

TEST_F (RenderPersistence, BadPresetOrStateFailsCleanly)
{
    dir.getChildFile ("junk.cvp").replaceWithText ("not xml");
    for (const auto& arguments : { juce::StringArray { "--preset", path ("junk.cvp") },
                                   juce::StringArray { "--preset", path ("missing.cvp") },
                                   juce::StringArray { "--state", path ("missing.state") },
                                   juce::StringArray { "--midi", "1:cc:300:1" },
                                   juce::StringArray { "--midi", "soon:program:1" } })
    {
        auto all = arguments;
        all.addArray ({ "--output", path ("out.wav") });
        auto [code, output] = run (all);
        EXPECT_NE (code, 0) << arguments.joinIntoString (" ") << "\n" << output;
        EXPECT_FALSE (dir.getChildFile ("out.wav").exists()) << arguments.joinIntoString (" ");
    }
}

} // namespace corvane::test
