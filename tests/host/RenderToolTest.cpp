#include "host/support/BuiltPlugin.h"
#include "support/ScratchFile.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace corvane::test
{
namespace
{

struct ToolRun
{
    int exitCode = -1;
    juce::String output; // stdout and stderr together
};

/** A scratch folder per test, the tool run from the test, and the input files
    the cases refer to. In arguments, "{dir}" stands for the scratch folder. */
class RenderTool : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir = corvane::test::scratchFile ("corvane-render-test", {});
        ASSERT_TRUE (dir.createDirectory());
    }

    void TearDown() override { dir.deleteRecursively(); }

    ToolRun run (const juce::StringArray& arguments) const
    {
        juce::StringArray command { CORVANE_RENDER_PATH };

        for (const auto& argument : arguments)
            command.add (argument.replace ("{dir}", dir.getFullPathName()));

        return runCommand (command);
    }

    /** Runs the tool with a terminal as its standard output and error, as a
        user at a shell would; the result holds what the terminal showed. */
    ToolRun runOnTerminal (const juce::StringArray& arguments) const
    {
        juce::StringArray quoted { CORVANE_RENDER_PATH };
        for (const auto& argument : arguments)
            quoted.add ("'" + argument.replace ("{dir}", dir.getFullPathName()).replace ("'", "'\\''") + "'");

        return runCommand ({ "/usr/bin/script", "--quiet", "--return", "--flush", "--command", quoted.joinIntoString (" "), "/dev/null" });
    }

    static ToolRun runCommand (const juce::StringArray& command)
    {
        juce::ChildProcess process;
        ToolRun result;

        if (! process.start (command))
        {
            ADD_FAILURE() << "cannot start " << command[0];
            return result;
        }

        result.output = process.readAllProcessOutput();
        process.waitForProcessToFinish (-1);
        result.exitCode = static_cast<int> (process.getExitCode());
        return result;
    }

    /** The built plug-in and an output in the scratch folder; later options override. */
    static juce::StringArray withDefaults (const juce::StringArray& arguments)
    {
        juce::StringArray all { "--plugin", builtPluginBundle().getFullPathName(), "--output", "{dir}/out.wav" };
        all.addArray (arguments);
        return all;
    }

    juce::File makeWav (const juce::String& name, double sampleRate, int channels, int bits, int length) const
    {
        // A sine with a period of exactly 100 samples (441 Hz at 44.1 kHz):
        // its crest lands on sample 25, so the peak is exactly 0.5.
        juce::AudioBuffer<float> audio (channels, length);

        for (int channel = 0; channel < channels; ++channel)
            for (int i = 0; i < length; ++i)
                audio.setSample (channel, i, 0.5f * static_cast<float> (std::sin (juce::MathConstants<double>::twoPi * i / 100.0)));

        const auto file = dir.getChildFile (name);
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (file.createOutputStream().release(), sampleRate, static_cast<unsigned int> (channels), bits, {}, 0));

        EXPECT_NE (writer, nullptr);
        if (writer != nullptr)
            writer->writeFromAudioSampleBuffer (audio, 0, length);

        return file;
    }

    /** A 16-bit WAV written byte by byte, for headers no writer makes: the
        format chunk, an optional chunk before the samples, and a data chunk
        claiming `claimedDataBytes` (holding `frames` frames of a ramp). */
    juce::File makeRawWav (const juce::String& name, int channels, int sampleRate, const char* extraTag, juce::uint32 extraClaimedBytes,
                           juce::uint32 claimedDataBytes, int frames) const
    {
        juce::MemoryOutputStream body;
        body.write ("WAVE", 4);
        body.write ("fmt ", 4);
        body.writeInt (16);
        body.writeShort (1);
        body.writeShort ((short) (juce::uint16) channels);
        body.writeInt (sampleRate);
        body.writeInt ((int) ((juce::uint32) sampleRate * (juce::uint32) channels * 2u)); // wraps for absurd headers, as such files do
        body.writeShort ((short) (juce::uint16) (channels * 2));
        body.writeShort (16);
        if (extraTag != nullptr)
        {
            body.write (extraTag, 4);
            body.writeInt ((int) extraClaimedBytes);
            body.writeInt (0); // a few bytes of it, far fewer than it claims
        }
        body.write ("data", 4);
        body.writeInt ((int) claimedDataBytes);
        for (int i = 0; i < frames * channels; ++i)
            body.writeShort ((short) (i * 37));

        juce::MemoryOutputStream file;
        file.write ("RIFF", 4);
        file.writeInt ((int) body.getDataSize());
        file << body.getMemoryBlock();

        const auto wav = dir.getChildFile (name);
        EXPECT_TRUE (wav.replaceWithData (file.getData(), file.getDataSize()));
        return wav;
    }

    /** The first sample whose magnitude on either side exceeds `threshold`, -1 if none. */
    static int onset (const juce::AudioBuffer<float>& audio, float threshold)
    {
        for (int i = 0; i < audio.getNumSamples(); ++i)
            for (int channel = 0; channel < audio.getNumChannels(); ++channel)
                if (std::abs (audio.getSample (channel, i)) > threshold)
                    return i;

        return -1;
    }

    /** Reads a rendered file whole; empty if it cannot be read as WAV. */
    static juce::AudioBuffer<float> readWav (const juce::File& file)
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
        juce::AudioBuffer<float> audio;

        if (reader != nullptr)
        {
            audio.setSize (static_cast<int> (reader->numChannels), static_cast<int> (reader->lengthInSamples));
            reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
        }

        return audio;
    }

    juce::File dir;
};

// --- failures ---------------------------------------------------------------

struct FailureCase
{
    const char* name;
    std::vector<const char*> arguments;
    int exitCode;
    const char* message;
};

class RenderToolFailure : public RenderTool, public ::testing::WithParamInterface<FailureCase> {};

TEST_P (RenderToolFailure, ExitsWithAMessageAndWritesNothing)
{
    const auto& c = GetParam();

    // Inputs the cases point at: a text file posing as a WAV, a 44.1 kHz WAV,
    // a bundle-named folder with no plug-in in it, a folder as the output, a
    // float WAV holding a NaN.
    dir.getChildFile ("text.wav").replaceWithText ("not audio\n");
    makeWav ("in.wav", 44100.0, 1, 16, 441);
    dir.getChildFile ("Fake.vst3/Contents/x86_64-linux").createDirectory();
    dir.getChildFile ("Fake.vst3/Contents/x86_64-linux/Fake.so").replaceWithText ("not a library\n");
    dir.getChildFile ("Empty.lv2").createDirectory();
    dir.getChildFile ("Other.lv2/manifest.ttl").create();
    dir.getChildFile ("Other.lv2/manifest.ttl").replaceWithText ("<urn:other> a <http://lv2plug.in/ns/lv2core#Plugin> .\n");
    dir.getChildFile ("outdir").createDirectory();
    // Damaged headers: a rate below any the tool renders at, a metadata chunk
    // claiming 2 GB in a file of a hundred bytes, more channels than a
    // channel layout holds.
    makeRawWav ("low-rate.wav", 1, 4000, nullptr, 0, 200, 100);
    makeRawWav ("huge-chunk.wav", 1, 44100, "bext", 0x7fffffff, 200, 100);
    makeRawWav ("many-channels.wav", 65535, 44100, nullptr, 0, 0, 0);
    {
        juce::AudioBuffer<float> audio (1, 100);
        audio.clear();
        audio.setSample (0, 50, std::numeric_limits<float>::quiet_NaN());
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (dir.getChildFile ("nan.wav").createOutputStream().release(), 48000.0, 1, 32, {}, 0));
        ASSERT_NE (writer, nullptr);
        writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    }

    juce::Array<juce::File> before;
    dir.findChildFiles (before, juce::File::findFilesAndDirectories, true);

    juce::StringArray arguments;
    for (auto* argument : c.arguments)
        arguments.add (argument);

    const auto result = run (withDefaults (arguments));

    EXPECT_EQ (result.exitCode, c.exitCode) << result.output;
    EXPECT_TRUE (result.output.contains (c.message)) << result.output;

    // Neither the output nor a temporary file next to it is left behind.
    juce::Array<juce::File> after;
    dir.findChildFiles (after, juce::File::findFilesAndDirectories, true);
    EXPECT_EQ (after, before);
    EXPECT_FALSE (dir.getChildFile ("out.wav").exists());
}

INSTANTIATE_TEST_SUITE_P (
    Cases, RenderToolFailure,
    ::testing::Values (
        FailureCase { "MissingBundle", { "--plugin", "{dir}/Missing.vst3" }, 1, "plug-in bundle not found" },
        FailureCase { "NotAPlugin", { "--plugin", "{dir}/Fake.vst3" }, 1, "not a VST3 plug-in" },
        FailureCase { "NotABundle", { "--plugin", "{dir}/text.wav" }, 1, "not a VST3 plug-in" },
        FailureCase { "LV2WithoutManifest", { "--plugin", "{dir}/Empty.lv2" }, 1, "not an LV2 plug-in" },
        FailureCase { "LV2WithoutItsLibrary", { "--plugin", "{dir}/Other.lv2" }, 1, "could not create the plug-in from" },
        FailureCase { "UnknownPresetName", { "--preset", "No_Such_Preset" }, 1, "no preset named \"No_Such_Preset\"" },
        FailureCase { "MissingPresetFile", { "--preset", "{dir}/missing.cvp" }, 1, "no such file" },
        FailureCase { "PlotFolderMissing", { "--plot", "{dir}/no/such/plot.png" }, 1, "does not exist" },
        FailureCase { "MissingInput", { "--input", "{dir}/missing.wav" }, 1, "no such file" },
        FailureCase { "InputNotWav", { "--input", "{dir}/text.wav" }, 1, "not a WAV file" },
        FailureCase { "InputNotFinite", { "--input", "{dir}/nan.wav" }, 1, "it holds samples that are not finite numbers" },
        FailureCase { "RateDiffersFromFile", { "--input", "{dir}/in.wav", "--rate", "48000" }, 1, "differs from the input's rate" },
        FailureCase { "InputRateOutOfRange", { "--input", "{dir}/low-rate.wav" }, 1, "its rate of 4000 Hz is outside 8000 to 384000 Hz" },
        FailureCase { "InputChunkPastItsEnd", { "--input", "{dir}/huge-chunk.wav" }, 1,
                      "the WAV file is damaged: its \"bext\" chunk claims 2147483647 bytes, more than the file holds" },
        FailureCase { "InputWithTooManyChannels", { "--input", "{dir}/many-channels.wav" }, 1,
                      "the WAV file claims 65535 channels, more than the 1024 a JUCE channel layout holds" },
        FailureCase { "OutputFolderMissing", { "--output", "{dir}/no/such/out.wav" }, 1, "does not exist" },
        FailureCase { "OutputIsAFolder", { "--output", "{dir}/outdir" }, 1, "is a folder" },
        FailureCase { "UnknownParameter", { "--set", "No_Such_Parameter=1" }, 1, "unknown parameter ID \"No_Such_Parameter\"" },
        FailureCase { "OutOfRange", { "--set", "Delay_1_Time=5000" }, 1, "value 5000 is out of range for parameter Delay_1_Time" },
        FailureCase { "OutOfRangeAfterAGoodOne", { "--set", "Dry_Wet=50", "--set", "Filter_Mode=7" }, 1, "value 7 is out of range for parameter Filter_Mode" },
        FailureCase { "SetWithoutValue", { "--set", "Delay_1_Time" }, 2, "--set needs ID=VALUE" },
        FailureCase { "SetWithUnit", { "--set", "Delay_1_Time=250ms" }, 2, "--set needs ID=VALUE" },
        FailureCase { "BlockNotWhole", { "--block", "100.5" }, 2, "--block needs a whole number" },
        FailureCase { "NegativeTail", { "--tail", "-1" }, 2, "--tail needs a number from 0" },
        FailureCase { "MissingValue", { "--tail" }, 2, "--tail needs a value" },
        FailureCase { "UnknownOption", { "--gain", "3" }, 2, "unknown option \"--gain\"" }),
    [] (const auto& testCase) { return std::string (testCase.param.name); });

// --- renders ----------------------------------------------------------------

struct RenderCase
{
    const char* name;
    std::vector<const char*> arguments;
    // Input WAV written by the test (channels 0: the demo signal).
    int inputChannels, inputBits, inputLength;
    double sampleRate;
    juce::int64 expectedLength; // input + tail, worked out by hand
};

class RenderToolRender : public RenderTool, public ::testing::WithParamInterface<RenderCase> {};

TEST_P (RenderToolRender, WritesA24BitStereoFileOfInputPlusTail)
{
    const auto& c = GetParam();

    juce::StringArray arguments;
    for (auto* argument : c.arguments)
        arguments.add (argument);

    if (c.inputChannels > 0)
        arguments.addArray ({ "--input", makeWav ("in.wav", c.sampleRate, c.inputChannels, c.inputBits, c.inputLength).getFullPathName() });

    const auto result = run (withDefaults (arguments));
    ASSERT_EQ (result.exitCode, 0) << result.output;
    EXPECT_TRUE (result.output.contains ("real-time factor: ")) << result.output;

    const auto output = dir.getChildFile ("out.wav");
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (output.createInputStream().release(), true));
    ASSERT_NE (reader, nullptr);

    EXPECT_EQ (reader->numChannels, 2u);
    EXPECT_EQ (reader->bitsPerSample, 24u);
    EXPECT_EQ (reader->sampleRate, c.sampleRate);
    EXPECT_EQ (reader->lengthInSamples, c.expectedLength);

    // The input reaches the output in the default state: not silent.
    const auto audio = readWav (output);
    EXPECT_GT (audio.getMagnitude (0, audio.getNumSamples()), 0.0f);

    // Only the finished file is left: no temporary files beside it.
    EXPECT_EQ (dir.getNumberOfChildFiles (juce::File::findFiles), c.inputChannels > 0 ? 2 : 1);
}

INSTANTIATE_TEST_SUITE_P (
    Cases, RenderToolRender,
    ::testing::Values (
        // 4 s demo + 1 s tail at 48 kHz.
        RenderCase { "Demo", { "--tail", "1" }, 0, 0, 0, 48000.0, 240000 },
        // 4 s demo + 0.5 s tail at 44.1 kHz, in blocks that do not divide it.
        RenderCase { "DemoAtRateInOddBlocks", { "--rate", "44100", "--tail", "0.5", "--block", "100" }, 0, 0, 0, 44100.0, 198450 },
        // 22000 samples + 0.25 s (11025) tail.
        RenderCase { "Mono16Bit", { "--tail", "0.25" }, 1, 16, 22000, 44100.0, 33025 },
        // 1001 samples + 0.02 s (441) tail, the last block of 64 shorter.
        RenderCase { "StereoFloat", { "--tail", "0.02", "--block", "64", "--settle", "0" }, 2, 32, 1001, 22050.0, 1442 },
        // Four channels: the first two are used; no tail.
        RenderCase { "FourChannels96k", { "--tail", "0" }, 4, 24, 9600, 96000.0, 9600 },
        // The LV2 bundle: 4 s demo + 1 s tail at 48 kHz.
        RenderCase { "DemoThroughLV2", { "--plugin", CORVANE_LV2_PATH, "--tail", "1" }, 0, 0, 0, 48000.0, 240000 },
        // A file through the LV2 bundle in odd blocks.
        RenderCase { "StereoThroughLV2InOddBlocks", { "--plugin", CORVANE_LV2_PATH, "--tail", "0.1", "--block", "333" }, 2, 24, 30000, 44100.0, 34410 }),
    [] (const auto& testCase) { return std::string (testCase.param.name); });

TEST_F (RenderTool, ReportsTheInputLevels)
{
    // The 441 Hz sine of amplitude 0.5 over 100 whole periods:
    // peak 20 log10 (0.5) = -6.02 dBFS, RMS 20 log10 (0.5 / sqrt 2) = -9.03 dBFS.
    const auto input = makeWav ("in.wav", 44100.0, 1, 16, 10000);
    const auto result = run (withDefaults ({ "--input", input.getFullPathName(), "--tail", "0" }));

    ASSERT_EQ (result.exitCode, 0) << result.output;
    EXPECT_TRUE (result.output.contains ("input  level: peak -6.02 dBFS, RMS -9.03 dBFS")) << result.output;
}

TEST_F (RenderTool, RendersWhatAFileCutShortHolds)
{
    // A recording cut off before its header was finished: the data chunk
    // claims 2 GB, 441 frames follow. Those are rendered, and the user told.
    const auto input = makeRawWav ("cut.wav", 1, 44100, nullptr, 0, 0x7ffffff0, 441);
    const auto result = run (withDefaults ({ "--input", input.getFullPathName(), "--tail", "0" }));

    ASSERT_EQ (result.exitCode, 0) << result.output;
    EXPECT_TRUE (result.output.contains ("holds 441 samples of the 1073741816 its header claims")) << result.output;
    EXPECT_TRUE (result.output.contains ("1 channel, 0.010 s at 44100 Hz")) << result.output;
    EXPECT_EQ (readWav (dir.getChildFile ("out.wav")).getNumSamples(), 441);
}

TEST_F (RenderTool, ReadsAnArgumentThatIsNotUTF8)
{
    // A file name in Latin-1, as a shell passes it on: "caf\xe9.wav". Each
    // byte becomes its own character, so the message names it readably.
    const auto command = juce::String (CORVANE_RENDER_PATH).quoted ('\'') + " --plugin "
                       + builtPluginBundle().getFullPathName().quoted ('\'') + " --input \"$(printf '" + dir.getFullPathName()
                       + "/caf\\351.wav')\"";
    const auto result = runCommand ({ "/bin/sh", "-c", command });

    EXPECT_EQ (result.exitCode, 1) << result.output;
    EXPECT_TRUE (result.output.contains ("cannot read input " + dir.getFullPathName() + juce::String::fromUTF8 ("/caf\xc3\xa9.wav: no such file")))
        << result.output;
}

TEST_F (RenderTool, SettingsReachTheAudio)
{
    // An impulse through a fully wet delay: lengthening the delay time from
    // 250 to 500 ms moves the echo by 250 ms, 12000 samples at 48 kHz,
    // whatever else the signal path adds to both.
    juce::AudioBuffer<float> impulse (1, 48000);
    impulse.clear();
    impulse.setSample (0, 0, 0.5f);
    const auto input = dir.getChildFile ("impulse.wav");
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (input.createOutputStream().release(), 48000.0, 1, 24, {}, 0));
        ASSERT_NE (writer, nullptr);
        writer->writeFromAudioSampleBuffer (impulse, 0, impulse.getNumSamples());
    }

    int onsets[2] = {};
    const char* times[2] = { "Delay_1_Time=250", "Delay_1_Time=500" };

    for (int i = 0; i < 2; ++i)
    {
        const auto result = run (withDefaults ({ "--input", input.getFullPathName(), "--tail", "0",
                                                 "--set", "Delay_1_Mix=100", "--set", times[i] }));
        ASSERT_EQ (result.exitCode, 0) << result.output;
        onsets[i] = onset (readWav (dir.getChildFile ("out.wav")), 0.01f);
    }

    ASSERT_GE (onsets[0], 0);
    EXPECT_NEAR (onsets[1] - onsets[0], 12000, 2);
}

TEST_F (RenderTool, ShowsAProgressBarOnATerminalForLongRendersOnly)
{
    // 4 s of demo and a 2 s tail: long enough for the bar, which ends full
    // with the real-time factor.
    const auto long_ = runOnTerminal (withDefaults ({ "--tail", "2" }));
    ASSERT_EQ (long_.exitCode, 0) << long_.output;
    EXPECT_TRUE (long_.output.contains ("\r[################################] 100%  6.0 of 6.0 s  real-time factor ")) << long_.output;
    EXPECT_TRUE (long_.output.contains ("real-time factor: ")) << long_.output;

    // --quiet: neither the bar nor the report.
    const auto quiet = runOnTerminal (withDefaults ({ "--tail", "2", "--quiet" }));
    ASSERT_EQ (quiet.exitCode, 0) << quiet.output;
    EXPECT_FALSE (quiet.output.contains ("100%")) << quiet.output;
    EXPECT_FALSE (quiet.output.contains ("real-time factor")) << quiet.output;
    EXPECT_TRUE (dir.getChildFile ("out.wav").existsAsFile());

    // 4 s in all is too short to wait for.
    const auto short_ = runOnTerminal (withDefaults ({ "--tail", "0" }));
    ASSERT_EQ (short_.exitCode, 0) << short_.output;
    EXPECT_FALSE (short_.output.contains ("%")) << short_.output;

    // Not a terminal (a pipe, a log): no bar, the report as always.
    const auto piped = run (withDefaults ({ "--tail", "2" }));
    ASSERT_EQ (piped.exitCode, 0) << piped.output;
    EXPECT_FALSE (piped.output.contains ("%")) << piped.output;
    EXPECT_TRUE (piped.output.contains ("real-time factor: ")) << piped.output;
}

TEST_F (RenderTool, ListsTheInstalledPresetsAndFindsThemByName)
{
    // The test's own home holds the presets folder; two files per folder
    // whose natural order differs from plain text order.
    const auto folder = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Velmora/Presets/Corvane");
    const auto factory = juce::File (CORVANE_FACTORY_PRESETS);
    struct Cleanup
    {
        juce::File folder;
        ~Cleanup() { folder.deleteRecursively(); }
    } cleanup { folder };

    const std::pair<const char*, const char*> copies[] = { { "Echoes/Ping_Pong_Eighths.cvp", "Echo 10.cvp" },
                                                            { "Spaces_and_Textures/Octave_Shimmer.cvp", "Echo 9.cvp" },
                                                            { "MIDI/03_Shimmer_Wash.cvp", "MIDI/Patch 10.cvp" },
                                                            { "MIDI/01_Clean_Slapback.cvp", "MIDI/patch 2.cvp" } };
    for (const auto& [from, to] : copies)
    {
        ASSERT_TRUE (folder.getChildFile (to).getParentDirectory().createDirectory());
        ASSERT_TRUE (factory.getChildFile (from).copyFileTo (folder.getChildFile (to)));
    }

    const auto listed = run ({ "--list-presets" });
    ASSERT_EQ (listed.exitCode, 0) << listed.output;
    const auto expected = "Presets in " + folder.getFullPathName() + " (load one with --preset NAME):\n"
                          "  Echo 9\n"
                          "  Echo 10\n"
                          "\n"
                          "MIDI/ (program change number, preset):\n"
                          "    0  patch 2\n"
                          "    1  Patch 10\n";
    EXPECT_EQ (listed.output, expected);

    // By name, by folder and name, in any case; the state saved afterwards
    // holds the preset's values.
    struct Lookup { const char* name; const char* from; };
    for (const auto& lookup : { Lookup { "Echo 10", "Echoes/Ping_Pong_Eighths.cvp" }, Lookup { "MIDI/Patch 10", "MIDI/03_Shimmer_Wash.cvp" },
                                Lookup { "PATCH 2", "MIDI/01_Clean_Slapback.cvp" } })
    {
        const auto result = run (withDefaults ({ "--preset", lookup.name, "--tail", "0", "--save-state", "{dir}/after.state" }));
        ASSERT_EQ (result.exitCode, 0) << result.output;

        juce::MemoryBlock state;
        ASSERT_TRUE (dir.getChildFile ("after.state").loadFileAsData (state));
        const auto saved = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
        const auto preset = juce::XmlDocument::parse (factory.getChildFile (lookup.from));
        ASSERT_NE (saved, nullptr);
        ASSERT_NE (preset, nullptr);

        for (auto* param : preset->getChildWithTagNameIterator ("PARAM"))
        {
            const auto id = param->getStringAttribute ("id");
            auto* savedParam = saved->getChildByAttribute ("id", id);
            ASSERT_NE (savedParam, nullptr) << id;
            EXPECT_NEAR (savedParam->getDoubleAttribute ("value"), param->getDoubleAttribute ("value"), 1e-4) << lookup.name << ": " << id;
        }
    }

    folder.deleteRecursively();
    const auto none = run ({ "--list-presets" });
    EXPECT_EQ (none.exitCode, 0);
    EXPECT_TRUE (none.output.startsWith ("No presets in " + folder.getFullPathName())) << none.output;
}

TEST_F (RenderTool, ShowsWhereTheDefaultPluginIs)
{
    const auto result = run ({ "--help" });

    EXPECT_EQ (result.exitCode, 0);
    EXPECT_TRUE (result.output.contains ("~/.vst3/Corvane.vst3")) << result.output;
}

} // namespace
} // namespace corvane::test
