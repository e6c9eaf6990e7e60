#pragma once

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <iterator>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

/** Crashes for real, in forked children, in a process whose "host" has
    crash handling of its own. The processor (or the hosted plug-in) is
    built in the test process before forking: a child of a process with
    other threads must not build one (a lock held by a thread that did not
    survive the fork would hang it). */
namespace corvane::test::crash
{

/** The signals the plug-in's handler takes. */
inline constexpr int fatalSignals[] = { SIGFPE, SIGILL, SIGSEGV, SIGBUS, SIGABRT, SIGSYS };

/** What the stand-in host's handler reports through its pipe. */
struct HostMarker
{
    int signal = 0;
    int code = 0; // si_code: positive for a fault the kernel raised
};

/** A host's own crash handling: for every fatal signal a handler that
    writes a marker (the signal and its code) to a pipe and exits with
    `exitCode`. Installed for the life of the object, then the handlers that
    were there before are put back. */
class StandInHostHandlers
{
public:
    static constexpr int exitCode = 42;

    StandInHostHandlers()
    {
        struct sigaction action {};
        action.sa_sigaction = handle;
        action.sa_flags = SA_SIGINFO;
        sigemptyset (&action.sa_mask);
        for (size_t i = 0; i < std::size (fatalSignals); ++i)
            sigaction (fatalSignals[i], &action, &saved[i]);
    }

    ~StandInHostHandlers()
    {
        for (size_t i = 0; i < std::size (fatalSignals); ++i)
            sigaction (fatalSignals[i], &saved[i], nullptr);
    }

    static bool isInstalledFor (int signal)
    {
        struct sigaction current {};
        sigaction (signal, nullptr, &current);
        return (current.sa_flags & SA_SIGINFO) != 0 && current.sa_sigaction == handle;
    }

    /** The pipe end the handler writes to; set in the child. */
    static inline int markerFd = -1;

    StandInHostHandlers (const StandInHostHandlers&) = delete;
    StandInHostHandlers& operator= (const StandInHostHandlers&) = delete;

private:
    static void handle (int signal, siginfo_t* info, void*)
    {
        const HostMarker marker { signal, info != nullptr ? info->si_code : 0 };
        if (markerFd >= 0)
        {
            [[maybe_unused]] const auto written = ::write (markerFd, &marker, sizeof (marker));
        }
        _exit (exitCode);
    }

    struct sigaction saved[std::size (fatalSignals)] {};
};

/** Sets one signal's action to the default for the life of the object: a
    process without a handler of its own for it (not even a sanitizer's). */
class DefaultAction
{
public:
    explicit DefaultAction (int signalToReset) : signal (signalToReset)
    {
        struct sigaction action {};
        action.sa_handler = SIG_DFL;
        sigemptyset (&action.sa_mask);
        sigaction (signal, &action, &saved);
    }

    ~DefaultAction() { sigaction (signal, &saved, nullptr); }

    DefaultAction (const DefaultAction&) = delete;
    DefaultAction& operator= (const DefaultAction&) = delete;

private:
    int signal;
    struct sigaction saved {};
};

/** How a forked child ended. */
struct ChildOutcome
{
    bool finished = false; // false: still running at the time limit, then killed
    int status = 0;
    double seconds = 0.0;
    bool markerRead = false;
    HostMarker marker;

    bool exitedWith (int code) const { return finished && WIFEXITED (status) && WEXITSTATUS (status) == code; }
    bool diedOf (int signal) const { return finished && WIFSIGNALED (status) && WTERMSIG (status) == signal; }

    std::string describe() const
    {
        if (! finished)
            return "still running after " + std::to_string (seconds) + " s";
        if (WIFEXITED (status))
            return "exited with " + std::to_string (WEXITSTATUS (status));
        if (WIFSIGNALED (status))
            return "died of signal " + std::to_string (WTERMSIG (status));
        return "status " + std::to_string (status);
    }
};

/** Runs `body` in a forked child that is given `timeLimit` seconds to end;
    the stand-in host's marker pipe is set up for it. A body that returns
    ends the child with exit code 3. */
template <typename Body>
ChildOutcome runInChild (Body&& body, double timeLimit = 5.0)
{
    int markerPipe[2];
    if (pipe (markerPipe) != 0)
        return {};

    const auto start = std::chrono::steady_clock::now();
    const auto child = fork();
    if (child == 0)
    {
        close (markerPipe[0]);
        StandInHostHandlers::markerFd = markerPipe[1];
        const rlimit noCore { 0, 0 }; // a child dying of its signal leaves no core file behind
        setrlimit (RLIMIT_CORE, &noCore);
        body();
        _exit (3);
    }
    close (markerPipe[1]);

    ChildOutcome outcome;
    const auto elapsed = [&] { return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count(); };
    if (child > 0)
    {
        for (;;)
        {
            const auto done = waitpid (child, &outcome.status, WNOHANG);
            if (done == child)
            {
                outcome.finished = true;
                break;
            }
            if (done < 0 || elapsed() > timeLimit)
            {
                kill (child, SIGKILL);
                waitpid (child, nullptr, 0);
                break;
            }
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
        outcome.seconds = elapsed();
        outcome.markerRead = read (markerPipe[0], &outcome.marker, sizeof (outcome.marker)) == (ssize_t) sizeof (outcome.marker);
    }
    close (markerPipe[0]);
    return outcome;
}

//==============================================================================
// Crashes. None of them is undefined behaviour the compiler could turn into
// something else, and none trips a sanitizer before the signal.

/** Writes to a page that allows no access: SIGSEGV from the kernel. */
inline void segmentationFault()
{
    auto* page = static_cast<volatile int*> (mmap (nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    *page = 1;
}

/** Reads a mapped page past the end of its (empty) file: SIGBUS from the kernel. */
inline void busError()
{
    char path[] = "/tmp/corvane-bus-XXXXXX";
    const auto fd = mkstemp (path);
    unlink (path);
    auto* page = static_cast<volatile const char*> (mmap (nullptr, 4096, PROT_READ, MAP_SHARED, fd, 0));
    [[maybe_unused]] const char c = *page;
}

/** The C library's abort: SIGABRT, raised. */
inline void abortProcess() { std::abort(); }

/** SIGSEGV raised rather than caused. */
inline void raiseSegmentationFault() { std::raise (SIGSEGV); }

//==============================================================================
// The crash log.

/** JUCE's user application-data folder on Linux is ~/.config. */
inline juce::File logFile()
{
    return juce::File (juce::String (std::getenv ("HOME"))).getChildFile (".config/Velmora/CorvaneLog.txt");
}

inline void removeLog()
{
    if (logFile().isDirectory())
        logFile().deleteRecursively();
    else
        logFile().deleteFile();
}

inline juce::StringArray readLog()
{
    juce::StringArray lines;
    logFile().readLines (lines);
    while (! lines.isEmpty() && lines[lines.size() - 1].isEmpty())
        lines.remove (lines.size() - 1);
    return lines;
}

/** Counted from the kernel's own tables rather than through JUCE. */
inline int processorCount()
{
    juce::StringArray lines;
    juce::File ("/proc/cpuinfo").readLines (lines);
    int count = 0;
    for (const auto& line : lines)
        count += line.upToFirstOccurrenceOf (":", false, false).trim() == "processor" ? 1 : 0;
    return count;
}

inline juce::int64 memoryMegabytes()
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
inline void expectBanner (const juce::StringArray& lines, int first)
{
    ASSERT_GT (lines.size(), first + 4);
    EXPECT_EQ (lines[first], "");
    EXPECT_EQ (lines[first + 1], juce::String::repeatedString ("*", 58));
    EXPECT_EQ (lines[first + 2], "Velmora Corvane");
    EXPECT_TRUE (lines[first + 3].startsWith ("Log started: ")) << lines[first + 3];
    EXPECT_EQ (lines[first + 4], "");
}

inline void expectSystemLines (const juce::StringArray& lines, int first)
{
    ASSERT_GE (lines.size(), first + 5);
    EXPECT_EQ (lines[first], "Corvane v 1.4.0");
    EXPECT_EQ (lines[first + 1], "Unknown"); // the test binaries are no known host
    EXPECT_EQ (lines[first + 2], "Unknown OS");

    const auto cpu = lines[first + 3];
    const auto cpuPrefix = "CPU : " + juce::String (processorCount()) + " x ";
    EXPECT_TRUE (cpu.startsWith (cpuPrefix) && cpu.endsWith (" MHz")) << cpu;
    const auto speed = cpu.fromFirstOccurrenceOf (cpuPrefix, false, false).upToFirstOccurrenceOf (" MHz", false, false);
    EXPECT_TRUE (speed.isNotEmpty() && speed.containsOnly ("0123456789")) << cpu;

    EXPECT_EQ (lines[first + 4], "Memory : " + juce::String (memoryMegabytes()) + " MB");
}

/** One crash entry and nothing else: the banner, the crashed thread's
    frames, the five system lines. Returns the frames. */
inline juce::StringArray expectOneCrashEntry (const juce::StringArray& lines)
{
    expectBanner (lines, 0);

    const auto systemStart = lines.indexOf ("Corvane v 1.4.0");
    EXPECT_GT (systemStart, 5) << lines.joinIntoString ("\n");
    if (systemStart <= 5)
        return {};
    expectSystemLines (lines, systemStart);
    EXPECT_EQ (lines.size(), systemStart + 5);

    juce::StringArray frames;
    for (int i = 5; i < systemStart; ++i)
        if (lines[i].isNotEmpty())
            frames.add (lines[i]);
    EXPECT_GE (frames.size(), 3);
    return frames;
}

} // namespace corvane::test::crash
