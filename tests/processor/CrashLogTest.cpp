#include "processor/CorvaneAudioProcessor.h"
#include "processor/CrashLog.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
class CrashLogTest : public ::testing::Test
{
protected:
    void SetUp() override { removeLog(); }
    void TearDown() override { removeLog(); }

    /** JUCE's user application-data folder on Linux is ~/.config. */
    static juce::File logFile()
    {
        return juce::File (juce::String (std::getenv ("HOME"))).getChildFile (".config/Velmora/CorvaneLog.txt");
    }

    static void removeLog()
    {
        if (logFile().isDirectory())
            logFile().deleteRecursively();
        else
            logFile().deleteFile();
    }

    static juce::StringArray readLog()
    {
        juce::StringArray lines;
        logFile().readLines (lines);
        while (! lines.isEmpty() && lines[lines.size() - 1].isEmpty())
            lines.remove (lines.size() - 1);
        return lines;
    }

    /** Counted from the kernel's own tables rather than through JUCE. */
    static int processorCount()
    {
        juce::StringArray lines;
        juce::File ("/proc/cpuinfo").readLines (lines);
        int count = 0;
        for (const auto& line : lines)
            count += line.upToFirstOccurrenceOf (":", false, false).trim() == "processor" ? 1 : 0;
        return count;
    }

    static juce::int64 memoryMegabytes()
    {
        juce::StringArray lines;
        juce::File ("/proc/meminfo").readLines (lines);
        for (const auto& line : lines)
            if (line.startsWith ("MemTotal:"))
                return line.fromFirstOccurrenceOf (":", false, false).trim().getLargeIntValue() / 1024; // kB
        return -1;
    }

    /** FileLogger's opening: its text starts and ends with a line break and
        is logged like any message, so a blank line follows it. */
    static void expectBanner (const juce::StringArray& lines, int first)
    {
        ASSERT_GT (lines.size(), first + 4);
        EXPECT_EQ (lines[first], "");
        EXPECT_EQ (lines[first + 1], juce::String::repeatedString ("*", 58));
        EXPECT_EQ (lines[first + 2], "Velmora Corvane");
        EXPECT_TRUE (lines[first + 3].startsWith ("Log started: ")) << lines[first + 3];
        EXPECT_EQ (lines[first + 4], "");
    }

    static void expectSystemLines (const juce::StringArray& lines, int first)
    {
        ASSERT_GE (lines.size(), first + 5);
        EXPECT_EQ (lines[first], "Corvane v 1.4.0");
        EXPECT_EQ (lines[first + 1], "Unknown"); // the test binary is no known host
        EXPECT_EQ (lines[first + 2], "Unknown OS");

        const auto cpu = lines[first + 3];
        const auto cpuPrefix = "CPU : " + juce::String (processorCount()) + " x ";
        EXPECT_TRUE (cpu.startsWith (cpuPrefix) && cpu.endsWith (" MHz")) << cpu;
        const auto speed = cpu.fromFirstOccurrenceOf (cpuPrefix, false, false).upToFirstOccurrenceOf (" MHz", false, false);
        EXPECT_TRUE (speed.isNotEmpty() && speed.containsOnly ("0123456789")) << cpu;

        EXPECT_EQ (lines[first + 4], "Memory : " + juce::String (memoryMegabytes()) + " MB");
    }
};
} // namespace

TEST_F (CrashLogTest, LogLivesInTheMakersApplicationDataFolder)
{
    EXPECT_EQ (CorvaneAudioProcessor::getCrashLogFile(), logFile());
}

TEST_F (CrashLogTest, OperatingSystemNames)
{
    using OS = juce::SystemStats;
    const std::pair<OS::OperatingSystemType, const char*> cases[] = {
        { OS::Win2000, "Windows 2000" }, { OS::WinXP, "Windows XP" },     { OS::WinVista, "Windows Vista" },
        { OS::Windows7, "Windows 7" },   { OS::Windows8_0, "Windows 8.0" }, { OS::Windows8_1, "Windows 8.1" },
        { OS::Windows10, "Windows 10" }, { OS::Windows11, "Unknown OS" },  { OS::Windows, "Unknown OS" },
        { OS::Linux, "Unknown OS" },     { OS::MacOS_13, "Unknown OS" },   { OS::UnknownOS, "Unknown OS" },
    };
    for (const auto& [type, name] : cases)
        EXPECT_EQ (corvane::operatingSystemName (type), name) << (int) type;
}

TEST_F (CrashLogTest, OpeningTheLogWritesBannerAndSystemLinesWithoutBacktrace)
{
    const auto path = CorvaneAudioProcessor::openCrashLog();
    EXPECT_EQ (path, logFile().getFullPathName());

    auto lines = readLog();
    ASSERT_EQ (lines.size(), 10) << lines.joinIntoString ("\n");
    expectBanner (lines, 0);
    expectSystemLines (lines, 5);

    // A second use appends its own entry.
    CorvaneAudioProcessor::openCrashLog();
    lines = readLog();
    ASSERT_EQ (lines.size(), 20);
    expectBanner (lines, 10);
    expectSystemLines (lines, 15);
}

TEST_F (CrashLogTest, LongLogIsCutToItsLast128KilobytesFirst)
{
    // 3000 lines of 100 bytes. Cutting to the last 131072 bytes starts at
    // byte 168928, inside a line; the cut moves on to that line's end (byte
    // 168999), so 300000 - 168999 = 131001 bytes stay: a newline and 1310 lines.
    const auto old = juce::String::repeatedString (juce::String::repeatedString ("x", 99) + "\n", 3000);
    logFile().getParentDirectory().createDirectory();
    ASSERT_TRUE (logFile().replaceWithText (old, false, false, nullptr));
    ASSERT_EQ (logFile().getSize(), 300000);

    CorvaneAudioProcessor::openCrashLog();

    const auto text = logFile().loadFileAsString();
    const auto bannerStart = text.indexOf ("\r\n***");
    EXPECT_EQ (bannerStart, 131001);
    EXPECT_EQ (text.substring (0, bannerStart), "\n" + old.substring (300000 - 131000));
}

TEST_F (CrashLogTest, LogThatCannotBeWrittenIsSkipped)
{
    logFile().createDirectory(); // a folder where the file should be

    EXPECT_EQ (CorvaneAudioProcessor::openCrashLog(), logFile().getFullPathName());
    EXPECT_NO_THROW (CorvaneAudioProcessor::writeCrashLog (nullptr));
    EXPECT_TRUE (logFile().isDirectory());
    EXPECT_EQ (logFile().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}

TEST_F (CrashLogTest, CrashWritesTheBacktraceFirstThenTheSystemLines)
{
    // Constructing an instance installs the handler for the whole process;
    // the forked child inherits it and crashes for real.
    CorvaneAudioProcessor processor;

    const auto child = fork();
    ASSERT_NE (child, -1);
    if (child == 0)
    {
        alarm (30); // a handler that hangs ends the child instead of the test run
        std::raise (SIGSEGV);
        _exit (3);
    }

    int status = 0;
    ASSERT_EQ (waitpid (child, &status, 0), child);
    ASSERT_TRUE (WIFSIGNALED (status));
    // JUCE's handler kills the process once the log is written; a child that
    // died of SIGSEGV or SIGALRM never ran it to the end.
    EXPECT_EQ (WTERMSIG (status), SIGKILL);

    const auto lines = readLog();
    expectBanner (lines, 0);

    const auto systemStart = lines.indexOf ("Corvane v 1.4.0");
    ASSERT_GT (systemStart, 5) << lines.joinIntoString ("\n");
    expectSystemLines (lines, systemStart);
    EXPECT_EQ (lines.size(), systemStart + 5);

    // Between banner and system lines: the frames of the crashed thread,
    // through the C library's raise and this test binary.
    juce::StringArray frames;
    for (int i = 5; i < systemStart; ++i)
        if (lines[i].isNotEmpty())
            frames.add (lines[i]);
    EXPECT_GE (frames.size(), 3);
    const auto backtrace = frames.joinIntoString ("\n");
    EXPECT_TRUE (backtrace.contains ("libc.so")) << backtrace;
    EXPECT_TRUE (backtrace.contains (juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFileName())) << backtrace;
}
