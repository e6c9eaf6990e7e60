#include "common/PluginLoader.h"
#include "host/support/BuiltPlugin.h"
#include "support/ExpectedParameters.h"

#include <gtest/gtest.h>

namespace corvane::test
{
namespace
{
/** The built LV2 bundle as an LV2 host sees it, through the command-line
    tools of the reference LV2 host library (lilv-utils): lv2ls lists the
    plug-ins found on LV2_PATH, lv2info describes one. */
class LV2Bundle : public ::testing::Test
{
protected:
    static juce::String run (const juce::StringArray& arguments)
    {
        juce::StringArray command { "/usr/bin/env", "LV2_PATH=" + builtLV2Bundle().getParentDirectory().getFullPathName() };
        command.addArray (arguments);

        juce::ChildProcess process;
        if (! process.start (command, juce::ChildProcess::wantStdOut))
        {
            ADD_FAILURE() << "cannot run " << arguments[0] << " (scripts/install-deps.sh installs lilv-utils)";
            return {};
        }
        auto output = process.readAllProcessOutput();
        process.waitForProcessToFinish (-1);
        EXPECT_EQ (process.getExitCode(), 0u) << arguments.joinIntoString (" ") << "\n" << output;
        return output;
    }

    /** The plug-in's description as lilv read it, in Turtle with full URIs. */
    static juce::String describe()
    {
        const auto file = juce::File::createTempFile (".ttl");
        run ({ "lv2info", "-p", file.getFullPathName(), CORVANE_LV2_URI });
        auto text = file.loadFileAsString();
        file.deleteFile();
        return text;
    }

    /** The blank-node blocks of the description's lv2:port list. */
    static juce::StringArray ports (const juce::String& description)
    {
        const auto list = description.fromFirstOccurrenceOf ("lv2:port [", false, false).upToFirstOccurrenceOf ("\n\t] ;", false, false);
        juce::StringArray blocks;
        blocks.addTokens (list.replace ("] , [", "\x01"), "\x01", {});
        return blocks;
    }
};

TEST_F (LV2Bundle, IsListedUnderItsURI)
{
    EXPECT_EQ (run ({ "lv2ls" }), juce::String (CORVANE_LV2_URI) + "\n");
    EXPECT_EQ (hosting::lv2PluginURIs (builtLV2Bundle()), juce::StringArray { CORVANE_LV2_URI });
}

TEST_F (LV2Bundle, DescribesTheEffectAndItsMaker)
{
    const auto info = run ({ "lv2info", CORVANE_LV2_URI });

    EXPECT_TRUE (info.startsWith (juce::String (CORVANE_LV2_URI) + "\n")) << info;
    EXPECT_TRUE (info.contains ("\tName:              Corvane\n")) << info;
    EXPECT_TRUE (info.contains ("\tAuthor:            Velmora\n")) << info;
    // No e-mail address to name: no entry that would point at the bundle's own file.
    EXPECT_TRUE (info.contains ("\tAuthor Homepage:   https://velmora.com\n")) << info;
    EXPECT_FALSE (info.contains ("Author Email")) << info;
    EXPECT_TRUE (info.contains ("\tBundle:            file://" + builtLV2Bundle().getFullPathName() + "/\n")) << info;

    // No presets: a program list written when the bundle was built would
    // list the build machine's MIDI folder, not the user's.
    EXPECT_TRUE (info.contains ("\tPresets: \n")) << info;
    EXPECT_FALSE (builtLV2Bundle().getChildFile ("manifest.ttl").loadFileAsString().contains ("pset:Preset ;"));
}

TEST_F (LV2Bundle, HasStereoAudioPortsAndAMidiInput)
{
    int midiIn = 0;
    juce::StringArray inputSides, outputSides; // the stereo designation of each audio port

    for (const auto& port : ports (describe()))
    {
        const auto isInput = port.contains ("lv2:InputPort");

        if (port.contains ("lv2:AudioPort"))
            (isInput ? inputSides : outputSides)
                .add (port.fromFirstOccurrenceOf ("lv2:designation <http://lv2plug.in/ns/ext/port-groups#", false, false)
                          .upToFirstOccurrenceOf (">", false, false));

        if (isInput && port.contains ("atom#AtomPort>") && port.contains ("<http://lv2plug.in/ns/ext/midi#MidiEvent>"))
            ++midiIn;
    }

    inputSides.sort (false);
    outputSides.sort (false);
    EXPECT_EQ (inputSides, (juce::StringArray { "left", "right" })) << inputSides.joinIntoString (", ");
    EXPECT_EQ (outputSides, (juce::StringArray { "left", "right" })) << outputSides.joinIntoString (", ");
    EXPECT_EQ (midiIn, 1);
}

TEST_F (LV2Bundle, ExposesEveryParameterForTheHostToWrite)
{
    const auto description = describe();
    const auto writable = description.fromFirstOccurrenceOf ("<http://lv2plug.in/ns/ext/patch#writable>", false, false);

    // The list runs up to the first line that ends the statement with ';'.
    juce::StringArray ids;
    const auto prefix = juce::String ("<") + CORVANE_LV2_URI + ":";
    for (const auto& line : juce::StringArray::fromLines (writable))
    {
        if (line.contains (prefix))
            ids.add (line.fromFirstOccurrenceOf (prefix, false, false).upToFirstOccurrenceOf (">", false, false));
        if (line.trimEnd().endsWithChar (';'))
            break;
    }

    auto expected = expectedParameterOrder();
    EXPECT_EQ (ids.size(), 333);
    expected.sort (false);
    ids.sort (false);
    EXPECT_EQ (ids, expected);
}

// lv2info does not print properties; their statements as the bundle holds
// them, which is what lilv hands every host (JUCE's LV2 hosting reads them
// in HostedParameterKindsTest).
TEST_F (LV2Bundle, SwitchesChoicesAndSemitonesCarryTheValuesAHostSends)
{
    const auto turtle = builtLV2Bundle().getChildFile ("dsp.ttl").loadFileAsString();
    auto statement = [&turtle] (const juce::String& id)
    {
        return turtle.fromFirstOccurrenceOf ("\nplug:" + id + "\n", false, false).upToFirstOccurrenceOf (" .\n", false, false);
    };

    const auto mode = statement ("Filter_Mode");
    EXPECT_TRUE (mode.contains ("lv2:minimum 0 ;") && mode.contains ("lv2:portProperty lv2:enumeration ;")) << mode;
    const char* names[] = { "LPF", "HPF", "BPF", "NOTCH" };
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE (mode.contains ("rdfs:label \"" + juce::String (names[i]) + "\" ;\n\t\trdf:value " + juce::String (i) + " ;")) << mode;

    const auto division = statement ("Delay_2_Synced_Time");
    EXPECT_TRUE (division.contains ("rdfs:label \"1/128\" ;\n\t\trdf:value 17 ;")) << division;

    const auto sync = statement ("LFO_3_Sync");
    EXPECT_TRUE (sync.contains ("lv2:toggled") && sync.contains ("rdf:value 1 ;")) << sync;

    const auto pitch = statement ("Pitch_Shifter_3_Pitch");
    EXPECT_TRUE (pitch.contains ("lv2:portProperty lv2:integer ;") && pitch.contains ("lv2:minimum -24 ;")) << pitch;
    EXPECT_FALSE (pitch.contains ("lv2:scalePoint") || pitch.contains ("lv2:enumeration")) << pitch;

    const auto time = statement ("Delay_1_Time");
    EXPECT_TRUE (time.isNotEmpty());
    EXPECT_FALSE (time.contains ("lv2:portProperty")) << time;

    // Every scale point of the bundle is a whole number inside its range.
    EXPECT_EQ (turtle.indexOf ("rdf:value 0."), -1);
}

} // namespace
} // namespace corvane::test
