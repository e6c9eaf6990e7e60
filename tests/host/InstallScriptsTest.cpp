#include "support/ScratchFile.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace corvane::test
{
namespace
{
struct ScriptRun
{
    int exitCode = -1;
    juce::String output;
};

/** Runs scripts/install.sh and scripts/uninstall.sh against a scratch home,
    on the plug-in already built in this build folder (nothing is rebuilt). */
class InstallScripts : public ::testing::Test
{
protected:
    void SetUp() override
    {
        scratch = corvane::test::scratchFile ("corvane-install-test", {});
        home = scratch.getChildFile ("home");
        ASSERT_TRUE (home.createDirectory());
    }

    void TearDown() override { scratch.deleteRecursively(); }

    ScriptRun run (const juce::String& script, const juce::StringArray& arguments = {},
                   const juce::StringArray& environment = {}) const
    {
        // A clean environment apart from what the scripts need, so neither
        // the developer's XDG folders nor sudo's variables leak in.
        juce::StringArray command { "/usr/bin/env", "-i",
                                    "PATH=/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin",
                                    "HOME=" + home.getFullPathName(),
                                    "CORVANE_BUILD_DIR=" CORVANE_BUILD_DIR,
                                    "CORVANE_ARTEFACTS_DIR=" CORVANE_ARTEFACTS_DIR };
        command.addArray (environment);
        command.addArray ({ "bash", juce::String (CORVANE_SOURCE_DIR) + "/scripts/" + script });
        command.addArray (arguments);

        juce::ChildProcess process;
        ScriptRun result;
        if (! process.start (command))
        {
            ADD_FAILURE() << "cannot run " << script;
            return result;
        }
        result.output = process.readAllProcessOutput();
        process.waitForProcessToFinish (-1);
        result.exitCode = (int) process.getExitCode();
        return result;
    }

    juce::File at (const juce::String& relativePath) const { return home.getChildFile (relativePath); }

    static bool isExecutable (const juce::File& file)
    {
        struct stat info {};
        return stat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode) && (info.st_mode & S_IXUSR) != 0;
    }

    static int presetCount (const juce::File& folder)
    {
        return folder.getNumberOfChildFiles (juce::File::findFiles, "*.cvp");
    }

    /** Every file under `folder`, relative to it, sorted. */
    static juce::StringArray filesUnder (const juce::File& folder)
    {
        juce::StringArray files;
        for (const auto& file : folder.findChildFiles (juce::File::findFiles, true))
            files.add (file.getRelativePathFrom (folder));
        files.sort (false);
        return files;
    }

    juce::File scratch, home;
};

const juce::File factory { CORVANE_FACTORY_PRESETS };
const juce::String presets { ".config/Velmora/Presets/Corvane" };

TEST_F (InstallScripts, InstallThenUninstallLeavesOnlyTheUsersFiles)
{
    // The user already has: an edited copy of a factory preset, preferences,
    // a crash log and another plug-in.
    at (presets + "/Tape_Wobble.cvp").create();
    at (presets + "/Tape_Wobble.cvp").replaceWithText ("my own version");
    at ("Velmora/Corvane.prefs").create();
    at (".config/Velmora/CorvaneLog.txt").create();
    at (".vst3/Other.vst3/Contents/marker").create();

    // Twice: installing over an installation is an upgrade.
    for (int pass = 0; pass < 2; ++pass)
    {
        const auto install = run ("install.sh");
        ASSERT_EQ (install.exitCode, 0) << install.output;
    }

    EXPECT_TRUE (at (".vst3/Corvane.vst3/Contents/x86_64-linux/Corvane.so").existsAsFile());
    EXPECT_TRUE (at (".lv2/Corvane.lv2/manifest.ttl").existsAsFile());
    EXPECT_TRUE (at (".lv2/Corvane.lv2/libCorvane.so").existsAsFile());
    EXPECT_FALSE (at (".lv2/Corvane.lv2.installing").exists());
    EXPECT_TRUE (isExecutable (at (".local/bin/Corvane")));
    EXPECT_TRUE (isExecutable (at (".local/bin/corvane-render")));
    EXPECT_TRUE (at (".local/share/icons/hicolor/scalable/apps/com.velmora.Corvane.svg").existsAsFile());

    const auto desktop = at (".local/share/applications/com.velmora.Corvane.desktop").loadFileAsString();
    EXPECT_TRUE (desktop.startsWith ("[Desktop Entry]")) << desktop;
    EXPECT_TRUE (desktop.contains ("\nExec=\"" + at (".local/bin/Corvane").getFullPathName() + "\"\n")) << desktop;
    EXPECT_TRUE (desktop.contains ("\nIcon=com.velmora.Corvane\n")) << desktop;
    EXPECT_TRUE (desktop.contains ("\nCategories=AudioVideo;Audio;\n")) << desktop;

    // Every factory preset in its folder, but for the one the user already
    // has at the top level, where earlier versions installed it before it
    // moved into "Echoes": that one is not installed a second time.
    for (const auto& file : factory.findChildFiles (juce::File::findFiles, true, "*.cvp"))
    {
        const auto relative = file.getRelativePathFrom (factory);
        EXPECT_EQ (at (presets + "/" + relative).existsAsFile(), relative != "Echoes/Tape_Wobble.cvp") << relative;
    }
    EXPECT_EQ (presetCount (at (presets)), presetCount (factory) + 1);
    EXPECT_EQ (presetCount (at (presets + "/MIDI")), presetCount (factory.getChildFile ("MIDI")));
    EXPECT_EQ (at (presets + "/Tape_Wobble.cvp").loadFileAsString(), "my own version");
    EXPECT_EQ (at (presets + "/MIDI/01_Clean_Slapback.cvp").loadFileAsString(),
               factory.getChildFile ("MIDI/01_Clean_Slapback.cvp").loadFileAsString());

    // The installed tool renders through the installed LV2 and finds the
    // installed presets by name.
    {
        const auto rendered = scratch.getChildFile ("rendered.wav");
        juce::ChildProcess process;
        ASSERT_TRUE (process.start (juce::StringArray {
            "/usr/bin/env", "-u", "XDG_CONFIG_HOME", "HOME=" + home.getFullPathName(), at (".local/bin/corvane-render").getFullPathName(),
            "--plugin", at (".lv2/Corvane.lv2").getFullPathName(), "--preset", "Ping_Pong_Eighths",
            "--tail", "0", "--output", rendered.getFullPathName() }));
        const auto output = process.readAllProcessOutput();
        process.waitForProcessToFinish (-1);
        EXPECT_EQ (process.getExitCode(), 0u) << output;
        EXPECT_TRUE (output.contains ("(LV2)")) << output;
        EXPECT_TRUE (output.contains (presets + "/Echoes/Ping_Pong_Eighths.cvp")) << output;
        EXPECT_TRUE (rendered.existsAsFile());
    }

    const auto uninstall = run ("uninstall.sh");
    ASSERT_EQ (uninstall.exitCode, 0) << uninstall.output;
    EXPECT_TRUE (uninstall.output.contains ("--purge")) << uninstall.output;

    for (const auto& gone : { ".vst3/Corvane.vst3", ".lv2/Corvane.lv2", ".local/bin/Corvane", ".local/bin/corvane-render",
                              ".local/share/applications/com.velmora.Corvane.desktop",
                              ".local/share/icons/hicolor/scalable/apps/com.velmora.Corvane.svg" })
        EXPECT_FALSE (at (gone).exists()) << gone;

    EXPECT_TRUE (at (".vst3/Other.vst3/Contents/marker").existsAsFile());
    EXPECT_TRUE (at ("Velmora/Corvane.prefs").existsAsFile());
    EXPECT_TRUE (at (".config/Velmora/CorvaneLog.txt").existsAsFile());
    EXPECT_EQ (at (presets + "/Tape_Wobble.cvp").loadFileAsString(), "my own version");
    EXPECT_EQ (presetCount (at (presets + "/MIDI")), presetCount (factory.getChildFile ("MIDI")));

    // Asked explicitly, the user's files go too; nothing else is touched.
    const auto purge = run ("uninstall.sh", { "--purge" });
    ASSERT_EQ (purge.exitCode, 0) << purge.output;
    EXPECT_EQ (filesUnder (home), juce::StringArray { ".vst3/Other.vst3/Contents/marker" });

    // Nothing left to remove: says so and succeeds.
    const auto again = run ("uninstall.sh");
    EXPECT_EQ (again.exitCode, 0) << again.output;
    EXPECT_TRUE (again.output.contains ("nothing removed")) << again.output;
}

TEST_F (InstallScripts, SystemInstallGoesToTheSystemFoldersAndIsRemovedFromThere)
{
    // The system folders, moved into the scratch folder.
    const auto root = scratch.getChildFile ("root");
    const juce::StringArray folders { "CORVANE_PREFIX=" + root.getFullPathName() + "/usr/local",
                                      "CORVANE_VST3_DIR=" + root.getFullPathName() + "/usr/lib/vst3",
                                      "CORVANE_LV2_DIR=" + root.getFullPathName() + "/usr/lib/lv2" };

    const auto install = run ("install.sh", { "--system" }, folders);
    ASSERT_EQ (install.exitCode, 0) << install.output;

    for (const auto& installed : { "usr/lib/vst3/Corvane.vst3/Contents/x86_64-linux/Corvane.so", "usr/lib/lv2/Corvane.lv2/manifest.ttl",
                                   "usr/local/bin/Corvane", "usr/local/bin/corvane-render",
                                   "usr/local/share/applications/com.velmora.Corvane.desktop",
                                   "usr/local/share/icons/hicolor/scalable/apps/com.velmora.Corvane.svg" })
        EXPECT_TRUE (root.getChildFile (installed).existsAsFile()) << installed;

    // Nothing but the presets in the home.
    EXPECT_FALSE (at (".vst3").exists());
    EXPECT_FALSE (at (".local").exists());
    EXPECT_EQ (presetCount (at (presets)), presetCount (factory));

    const auto uninstall = run ("uninstall.sh", { "--system" }, folders);
    ASSERT_EQ (uninstall.exitCode, 0) << uninstall.output;
    EXPECT_TRUE (filesUnder (root).isEmpty()) << filesUnder (root).joinIntoString (", ");
    EXPECT_EQ (presetCount (at (presets)), presetCount (factory));
}

TEST_F (InstallScripts, RefusesToInstallWhatWasNotBuiltAndUnknownOptions)
{
    const auto missing = run ("install.sh", {}, { "CORVANE_ARTEFACTS_DIR=" + scratch.getChildFile ("nothing").getFullPathName() });
    EXPECT_EQ (missing.exitCode, 1) << missing.output;
    EXPECT_TRUE (missing.output.contains ("build first")) << missing.output;
    EXPECT_TRUE (filesUnder (home).isEmpty()) << filesUnder (home).joinIntoString (", ");

    const auto unknown = run ("uninstall.sh", { "--everything" });
    EXPECT_EQ (unknown.exitCode, 2) << unknown.output;
    EXPECT_TRUE (unknown.output.contains ("unknown option --everything")) << unknown.output;
}

TEST_F (InstallScripts, SaysWhenItsBinFolderIsNotOnThePath)
{
    // A fresh login leaves ~/.local/bin off PATH while it does not exist yet.
    const auto bin = at (".local/bin").getFullPathName();
    const auto first = run ("install.sh");
    ASSERT_EQ (first.exitCode, 0) << first.output;
    EXPECT_TRUE (first.output.contains (bin + " is not on your PATH")) << first.output;
    EXPECT_TRUE (first.output.contains (bin + "/corvane-render")) << first.output;

    const auto onPath = run ("install.sh", {}, { "PATH=" + bin + ":/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin" });
    ASSERT_EQ (onPath.exitCode, 0) << onPath.output;
    EXPECT_FALSE (onPath.output.contains ("not on your PATH")) << onPath.output;
}

} // namespace
} // namespace corvane::test
