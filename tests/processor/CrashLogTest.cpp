#include "processor/CorvaneAudioProcessor.h"
#include "processor/CrashHandler.h"
#include "processor/CrashLog.h"
#include "support/AllocationCounter.h"
#include "support/AudioThreadGuard.h"
#include "support/CrashTesting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <ctime>
#include <malloc.h>
#include <memory>
#include <thread>
#include <vector>

using namespace corvane::test::crash;

namespace
{
class CrashLogTest : public ::testing::Test
{
protected:
    void SetUp() override { removeLog(); }
    void TearDown() override { removeLog(); }
};

/** How a child crashes, and what the host's handler should hear of it. */
struct Crash
{
    const char* name;
    int signal;
    void (*crash)();
    bool onAnotherThread;
    bool raisedByTheKernel; // the host's handler sees the fault's own code
};

void crashAsTold (const Crash& c)
{
    if (c.onAnotherThread)
        std::thread (c.crash).join();
    else
        c.crash();
}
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

    // The menu command cuts the log when it opens it; the crash handler,
    // which cannot, has it cut when an instance is created.
    const std::pair<const char*, std::function<void()>> uses[] = {
        { "opening the log", [] { CorvaneAudioProcessor::openCrashLog(); } },
        { "a crash entry", []
          {
              CorvaneAudioProcessor processor;
              CorvaneAudioProcessor::writeCrashLog (nullptr);
          } },
    };
    for (const auto& [name, use] : uses)
    {
        logFile().getParentDirectory().createDirectory();
        ASSERT_TRUE (logFile().replaceWithText (old, false, false, nullptr));
        ASSERT_EQ (logFile().getSize(), 300000);

        use();

        const auto text = logFile().loadFileAsString();
        const auto bannerStart = text.indexOf ("\r\n***");
        EXPECT_EQ (bannerStart, 131001) << name;
        EXPECT_EQ (text.substring (0, bannerStart), "\n" + old.substring (300000 - 131000)) << name;
        EXPECT_TRUE (text.trimEnd().endsWith ("MB")) << name;
    }
}

TEST_F (CrashLogTest, LogThatCannotBeWrittenIsSkipped)
{
    logFile().createDirectory(); // a folder where the file should be

    EXPECT_EQ (CorvaneAudioProcessor::openCrashLog(), logFile().getFullPathName());
    EXPECT_NO_THROW (CorvaneAudioProcessor::writeCrashLog (nullptr)); // nothing prepared
    {
        CorvaneAudioProcessor processor;
        EXPECT_NO_THROW (CorvaneAudioProcessor::writeCrashLog (nullptr));
    }
    EXPECT_TRUE (logFile().isDirectory());
    EXPECT_EQ (logFile().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}


TEST_F (CrashLogTest, CrashReachesTheHostsOwnHandlerAfterTheLog)
{
    const Crash crashes[] = {
        { "segmentation fault", SIGSEGV, segmentationFault, false, true },
        { "segmentation fault on another thread", SIGSEGV, segmentationFault, true, true },
        { "raised SIGSEGV", SIGSEGV, raiseSegmentationFault, false, false },
        { "abort", SIGABRT, abortProcess, false, false },
        { "abort on another thread", SIGABRT, abortProcess, true, false },
        { "bus error", SIGBUS, busError, false, true },
        { "bus error on another thread", SIGBUS, busError, true, true },
    };

    // The host's handlers come first; the instance's handler goes on top.
    const StandInHostHandlers host;
    CorvaneAudioProcessor processor;

    for (const auto& c : crashes)
    {
        SCOPED_TRACE (c.name);
        removeLog();

        const auto outcome = runInChild ([&c] { crashAsTold (c); });

        EXPECT_TRUE (outcome.exitedWith (StandInHostHandlers::exitCode)) << outcome.describe();
        EXPECT_LT (outcome.seconds, 5.0);
        ASSERT_TRUE (outcome.markerRead);
        EXPECT_EQ (outcome.marker.signal, c.signal);
        // A fault arrives with the kernel's code, as it would without the plug-in.
        if (c.raisedByTheKernel)
            EXPECT_GT (outcome.marker.code, 0);
        else
            EXPECT_LE (outcome.marker.code, 0);

        // The frames of the crashed thread, through this test binary.
        const auto frames = expectOneCrashEntry (readLog()).joinIntoString ("\n");
        EXPECT_TRUE (frames.contains (juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFileName())) << frames;
        EXPECT_TRUE (frames.contains ("libc.so")) << frames;
    }
}

TEST_F (CrashLogTest, WithoutAHandlerOfItsOwnTheProcessDiesOfItsSignal)
{
    for (const auto& [signal, crash] : { std::pair<int, void (*)()> { SIGSEGV, segmentationFault },
                                         { SIGABRT, abortProcess },
                                         { SIGSEGV, raiseSegmentationFault } })
    {
        SCOPED_TRACE (signal);
        removeLog();
        {
            // Even a sanitizer's handler is out of the way: the default action.
            const DefaultAction noHandler (signal);
            CorvaneAudioProcessor processor;

            const auto outcome = runInChild (crash);
            EXPECT_TRUE (outcome.diedOf (signal)) << outcome.describe();
            EXPECT_FALSE (outcome.markerRead);
        }
        expectOneCrashEntry (readLog());
    }
}

TEST_F (CrashLogTest, TheHostsHandlersAreBackOnceTheLastInstanceIsGone)
{
    const StandInHostHandlers host;

    auto expectHandlers = [] (bool hosts, const char* when)
    {
        for (auto signal : fatalSignals)
            EXPECT_EQ (StandInHostHandlers::isInstalledFor (signal), hosts) << when << ", signal " << signal;
    };

    // Three instances destroyed in every order.
    std::array<int, 3> order { 0, 1, 2 };
    do
    {
        std::array<std::unique_ptr<CorvaneAudioProcessor>, 3> instances;
        for (auto& instance : instances)
        {
            instance = std::make_unique<CorvaneAudioProcessor>();
            expectHandlers (false, "while instances exist");
        }
        for (size_t i = 0; i < order.size(); ++i)
        {
            instances[(size_t) order[i]].reset();
            expectHandlers (i + 1 == order.size(), "after a destruction");
        }
    } while (std::next_permutation (order.begin(), order.end()));

    // Created and destroyed interleaved.
    {
        auto a = std::make_unique<CorvaneAudioProcessor>();
        a.reset();
        expectHandlers (true, "after a single instance");
        auto b = std::make_unique<CorvaneAudioProcessor>();
        auto c = std::make_unique<CorvaneAudioProcessor>();
        c.reset();
        expectHandlers (false, "while one of two remains");
        auto d = std::make_unique<CorvaneAudioProcessor>();
        b.reset();
        d.reset();
        expectHandlers (true, "after the last of several");
    }

    // And they still work: a crash now is the host's alone, with no log.
    const auto outcome = runInChild (segmentationFault);
    EXPECT_TRUE (outcome.exitedWith (StandInHostHandlers::exitCode)) << outcome.describe();
    EXPECT_FALSE (logFile().exists());
}

TEST_F (CrashLogTest, AHandlerInstalledOverTheInstancesStaysWhenItGoes)
{
    const StandInHostHandlers host;
    auto processor = std::make_unique<CorvaneAudioProcessor>();
    {
        // The host installs its handlers again, over the plug-in's.
        const StandInHostHandlers again;
        processor.reset();
        for (auto signal : fatalSignals)
            EXPECT_TRUE (StandInHostHandlers::isInstalledFor (signal)) << signal;
    }

    // The host now puts back what it found, the plug-in's handler, though no
    // instance is left: a crash still reaches the host's first handler, and
    // no crash log is written for it.
    EXPECT_FALSE (StandInHostHandlers::isInstalledFor (SIGSEGV));
    const auto outcome = runInChild (segmentationFault);
    EXPECT_TRUE (outcome.exitedWith (StandInHostHandlers::exitCode)) << outcome.describe();
    EXPECT_FALSE (logFile().exists());
}

TEST_F (CrashLogTest, WritingTheEntryAllocatesNothingAndTakesNoLock)
{
    CorvaneAudioProcessor processor;

    long allocations = -1;
    corvane::test::AudioThreadActivity activity;
    {
        const corvane::test::ScopedAllocationCounter counter;
        const corvane::test::ScopedAudioThreadGuard guard;
        CorvaneAudioProcessor::writeCrashLog (nullptr);
        activity = guard.activity();
        allocations = counter.getCount();
    }

    EXPECT_EQ (allocations, 0);
    if (corvane::test::ScopedAudioThreadGuard::watches)
    {
        EXPECT_EQ (activity.allocations, 0) << activity.describe();
        EXPECT_EQ (activity.locks, 0) << activity.describe();
        EXPECT_EQ (activity.waits, 0) << activity.describe();
        EXPECT_GT (activity.fileAccesses, 0) << activity.describe(); // the guard did see the writing
    }

    expectOneCrashEntry (readLog());
}

TEST_F (CrashLogTest, ACrashWhileAnotherThreadHoldsTheAllocatorStillReachesTheHost)
{
    const StandInHostHandlers host;
    CorvaneAudioProcessor processor;

    // Each child crashes while a second thread allocates and frees blocks
    // too large for the per-thread caches, in the one arena both threads
    // share, so the allocator's lock is held by the other thread at many of
    // the moments the crash can strike.
    auto crashWhileAllocating = []
    {
        mallopt (M_ARENA_MAX, 1);
        std::atomic<long> rounds { 0 };
        std::thread allocator ([&rounds]
        {
            for (std::size_t size = 2048;; size = size * 7 % 65521 + 2048)
            {
                auto* block = static_cast<volatile char*> (std::malloc (size));
                block[0] = 1;
                std::free ((void*) block);
                rounds.fetch_add (1, std::memory_order_relaxed);
            }
        });
        while (rounds.load (std::memory_order_relaxed) < 200 + (long) (getpid() % 1000))
        {
        }
        segmentationFault();
    };

    constexpr int runs = 300;
    int reachedTheHost = 0, wroteTheLog = 0;
    double slowest = 0.0;
    for (int run = 0; run < runs; ++run)
    {
        removeLog();
        const auto outcome = runInChild (crashWhileAllocating, 5.0);
        slowest = std::max (slowest, outcome.seconds);
        reachedTheHost += outcome.exitedWith (StandInHostHandlers::exitCode) ? 1 : 0;
        wroteTheLog += readLog().contains ("Corvane v 1.4.0") ? 1 : 0;
        if (! outcome.finished)
            break; // one hang is enough to know
    }

    EXPECT_EQ (reachedTheHost, runs);
    EXPECT_EQ (wroteTheLog, runs);
    EXPECT_LT (slowest, 5.0);
}

TEST_F (CrashLogTest, TheEntrysTimeReadsAsTheLoggersDoes)
{
    // Against the C library's calendar, offsets included.
    static const char* months[] = { "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };
    auto expected = [] (std::int64_t seconds, long offset)
    {
        const auto local = (std::time_t) (seconds + offset);
        std::tm t {};
        gmtime_r (&local, &t);
        const auto hour12 = t.tm_hour == 0 ? 12 : (t.tm_hour <= 12 ? t.tm_hour : t.tm_hour - 12);
        char text[64];
        std::snprintf (text, sizeof (text), "%d %s %d %d:%02d:%02d%s", t.tm_mday, months[t.tm_mon], t.tm_year + 1900,
                       hour12, t.tm_min, t.tm_sec, t.tm_hour >= 12 ? "pm" : "am");
        return std::string (text);
    };
    auto formatted = [] (std::int64_t seconds, long offset)
    {
        char text[64];
        return std::string (text, corvane::formatCrashLogTime (text, sizeof (text), seconds, offset));
    };

    const std::int64_t times[] = {
        0,           // 1 Jan 1970, midnight
        951825600,   // 29 Feb 2000, noon
        951868799,   // 29 Feb 2000 23:59:59
        1709164800,  // 29 Feb 2024, midnight
        4107542399,  // 28 Feb 2100 23:59:59, no leap day in 2100
        -86401,      // 30 Dec 1969 23:59:59
        1797249718,  // 14 Dec 2026 12:01:58
    };
    for (auto seconds : times)
        for (long offset : { 0L, 3600L, -18000L, 19800L, 50400L })
            EXPECT_EQ (formatted (seconds, offset), expected (seconds, offset)) << seconds << " " << offset;

    // And as JUCE's file logger writes the time now.
    const auto now = std::time (nullptr);
    std::tm local {};
    localtime_r (&now, &local);
    const auto juceText = juce::Time ((juce::int64) now * 1000).toString (true, true);
    EXPECT_EQ (formatted (now, local.tm_gmtoff), juceText.toStdString());
}

TEST_F (CrashLogTest, ACrashEntryIsBannerBacktraceThenSystemLines)
{
    CorvaneAudioProcessor processor;
    const auto before = std::time (nullptr);
    CorvaneAudioProcessor::writeCrashLog (nullptr);
    CorvaneAudioProcessor::writeCrashLog (nullptr);
    const auto after = std::time (nullptr);

    // Two entries, each one whole; the banner's time is the time of writing.
    const auto lines = readLog();
    const auto second = lines.indexOf (juce::String::repeatedString ("*", 58), false, 2) - 1;
    ASSERT_GT (second, 0) << lines.joinIntoString ("\n");
    juce::StringArray first, next;
    first.addArray (lines, 0, second);
    while (! first.isEmpty() && first[first.size() - 1].isEmpty())
        first.remove (first.size() - 1);
    next.addArray (lines, second);
    expectOneCrashEntry (first);
    expectOneCrashEntry (next);

    juce::StringArray possibleTimes;
    for (auto t = before; t <= after; ++t)
        possibleTimes.add ("Log started: " + juce::Time ((juce::int64) t * 1000).toString (true, true));
    EXPECT_TRUE (possibleTimes.contains (lines[3])) << lines[3];
}
