#include "processor/CrashHandler.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <iterator>
#include <mutex>

#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

namespace corvane
{
namespace
{
constexpr int fatalSignals[] = { SIGFPE, SIGILL, SIGSEGV, SIGBUS, SIGABRT, SIGSYS };
constexpr int numFatalSignals = (int) std::size (fatalSignals);

constexpr std::size_t maximumPathBytes = 4096;
constexpr std::size_t maximumTextBytes = 4096;
constexpr int maximumFrames = 128;
constexpr juce::int64 maximumLogBytes = 128 * 1024;

/** An entry's fixed text, as the bytes to write. */
struct PreparedEntry
{
    char path[maximumPathBytes]; // zero-terminated; empty when there is nowhere to write
    char opening[maximumTextBytes]; // a line break, asterisks, the welcome message, "Log started: "
    std::size_t openingLength;
    char systemLines[maximumTextBytes]; // each with its line break
    std::size_t systemLinesLength;
    long utcOffsetSeconds;
};

// A refresh fills the entry that is not published and then publishes it, so
// a crash on another thread meanwhile reads a whole entry, never a torn one.
PreparedEntry preparedEntries[2];
std::atomic<const PreparedEntry*> publishedEntry { nullptr };

// Set by the first crash: a second fatal signal while the entry is being
// written (on this thread or another) goes straight to the previous handler.
std::atomic<bool> entryStarted { false };

// Cleared with the last instance. A host that put this handler back after
// that (restoring what it found when it installed its own) still has its
// crashes passed on, but they are not the plug-in's to log.
std::atomic<bool> instancesExist { false };

static_assert (std::atomic<const PreparedEntry*>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
               "read inside a signal handler");

// Written only while the handler is not installed.
struct sigaction previousActions[numFatalSignals];

// Guards the instance count and installation; never touched on the signal path.
std::mutex installationLock;
int numInstances = 0;

/** Appends text to a fixed buffer, dropping what does not fit. Async-signal-safe. */
class TextWriter
{
public:
    TextWriter (char* bufferToUse, std::size_t capacityToUse) noexcept : buffer (bufferToUse), capacity (capacityToUse) {}

    void text (const char* s) noexcept
    {
        while (*s != 0)
            byte (*s++);
    }

    void number (std::int64_t value) noexcept
    {
        char digits[24];
        int count = 0;
        auto magnitude = value < 0 ? 0 - (std::uint64_t) value : (std::uint64_t) value;
        do
        {
            digits[count++] = (char) ('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude != 0);

        if (value < 0)
            byte ('-');
        while (count > 0)
            byte (digits[--count]);
    }

    std::size_t size() const noexcept { return length; }

private:
    void byte (char c) noexcept
    {
        if (length < capacity)
            buffer[length++] = c;
    }

    char* buffer;
    std::size_t capacity;
    std::size_t length = 0;
};

void writeAll (int fd, const char* data, std::size_t size) noexcept
{
    while (size > 0)
    {
        const auto written = ::write (fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;

        data += written;
        size -= (std::size_t) written;
    }
}

void handleFatalSignal (int, siginfo_t*, void*);

bool isInstalledFor (int signal) noexcept
{
    struct sigaction current {};
    return sigaction (signal, nullptr, &current) == 0 && (current.sa_flags & SA_SIGINFO) != 0
        && current.sa_sigaction == handleFatalSignal;
}

/** Only where this handler is still the one installed: a handler someone
    installed over it stays. */
void restorePreviousActions() noexcept
{
    for (int i = 0; i < numFatalSignals; ++i)
        if (isInstalledFor (fatalSignals[i]))
            sigaction (fatalSignals[i], &previousActions[i], nullptr);
}

void handleFatalSignal (int signal, siginfo_t* info, void*)
{
    const auto savedErrno = errno;
    const auto calledByTheSystem = isInstalledFor (signal);

    if (instancesExist.load() && ! entryStarted.exchange (true))
        writeCrashEntry();

    restorePreviousActions();

    // Called by a handler that was installed over this one and chains to
    // it: that handler goes on from here.
    if (! calledByTheSystem)
    {
        errno = savedErrno;
        return;
    }

    // A fault of the crashing instruction (a positive code from the kernel)
    // happens again when this returns and reaches the previous handler with
    // its own details. A signal that was sent (raise, abort, kill) or that
    // returning would not repeat (a refused system call) is sent again; it
    // is blocked until this returns.
    if (info == nullptr || info->si_code <= 0 || signal == SIGABRT || signal == SIGSYS)
        raise (signal);

    errno = savedErrno;
}

void install()
{
    entryStarted = false;
    instancesExist = true;

    // Loads the unwinder's library now: its first use would allocate.
    void* frames[1];
    backtrace (frames, 1);

    struct sigaction action {};
    action.sa_sigaction = handleFatalSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK; // the host's alternate stack, if any, for a stack overflow
    sigemptyset (&action.sa_mask);             // a second fatal signal must not wait for this one

    // The previous action is read first, so it is in place before a signal
    // can arrive at the new one.
    for (int i = 0; i < numFatalSignals; ++i)
        if (sigaction (fatalSignals[i], nullptr, &previousActions[i]) == 0)
            sigaction (fatalSignals[i], &action, nullptr);
}

void prepare (const CrashReport& report)
{
    const auto* published = publishedEntry.load (std::memory_order_acquire);
    auto& entry = published == &preparedEntries[0] ? preparedEntries[1] : preparedEntries[0];

    const auto path = report.logFile.getFullPathName();
    const auto pathBytes = path.getNumBytesAsUTF8();
    if (path.isNotEmpty() && pathBytes < maximumPathBytes)
        path.copyToUTF8 (entry.path, maximumPathBytes);
    else
        entry.path[0] = 0;

    TextWriter opening (entry.opening, maximumTextBytes);
    opening.text ("\r\n");
    opening.text (juce::String::repeatedString ("*", 58).toRawUTF8());
    opening.text ("\r\n");
    opening.text (report.welcomeMessage.toRawUTF8());
    opening.text ("\r\nLog started: ");
    entry.openingLength = opening.size();

    TextWriter lines (entry.systemLines, maximumTextBytes);
    for (const auto& line : report.systemLines)
    {
        lines.text (line.toRawUTF8());
        lines.text ("\r\n");
    }
    entry.systemLinesLength = lines.size();

    // The offset now stands for the offset at the crash; a change of
    // daylight-saving time in between shifts the logged hour.
    const auto now = std::time (nullptr);
    std::tm local {};
    entry.utcOffsetSeconds = localtime_r (&now, &local) != nullptr ? local.tm_gmtoff : 0;

    publishedEntry.store (&entry, std::memory_order_release);

    // What the log's writer did at each use, done here where it is safe: the
    // folder exists, and a long log keeps only its last 128 KB.
    if (entry.path[0] != 0)
    {
        report.logFile.getParentDirectory().createDirectory();
        juce::FileLogger::trimFileSize (report.logFile, maximumLogBytes);
    }
}
} // namespace

void acquireCrashHandler (const CrashReport& report)
{
    const std::lock_guard<std::mutex> lock (installationLock);
    prepare (report);
    if (numInstances++ == 0)
        install();
}

void releaseCrashHandler()
{
    const std::lock_guard<std::mutex> lock (installationLock);
    if (numInstances > 0 && --numInstances == 0)
    {
        instancesExist = false;
        restorePreviousActions();
    }
}

void writeCrashEntry() noexcept
{
    const auto* entry = publishedEntry.load (std::memory_order_acquire);
    if (entry == nullptr || entry->path[0] == 0)
        return;

    // Not blocking: something other than a file in the log's place must not
    // hold the crash up.
    const auto fd = ::open (entry->path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0644);
    if (fd < 0)
        return;

    char time[64];
    const auto timeLength = formatCrashLogTime (time, sizeof (time), (std::int64_t) std::time (nullptr), entry->utcOffsetSeconds);

    writeAll (fd, entry->opening, entry->openingLength);
    writeAll (fd, time, timeLength);
    writeAll (fd, "\r\n\r\n", 4);

    void* frames[maximumFrames];
    const auto numFrames = backtrace (frames, maximumFrames);
    backtrace_symbols_fd (frames, numFrames, fd);
    writeAll (fd, "\r\n", 2);

    writeAll (fd, entry->systemLines, entry->systemLinesLength);
    ::close (fd);
}

std::size_t formatCrashLogTime (char* out, std::size_t capacity, std::int64_t secondsSinceEpoch, long utcOffsetSeconds) noexcept
{
    static constexpr const char* monthNames[] = { "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };

    const auto local = secondsSinceEpoch + utcOffsetSeconds;
    auto days = local / 86400;
    auto secondOfDay = local % 86400;
    if (secondOfDay < 0)
    {
        secondOfDay += 86400;
        --days;
    }

    // The civil date of a day count (proleptic Gregorian calendar, eras of
    // 400 years starting on 1 March).
    const auto shifted = days + 719468;
    const auto era = (shifted >= 0 ? shifted : shifted - 146096) / 146097;
    const auto dayOfEra = shifted - era * 146097;
    const auto yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const auto dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const auto monthFromMarch = (5 * dayOfYear + 2) / 153;
    const auto day = dayOfYear - (153 * monthFromMarch + 2) / 5 + 1;
    const auto month = monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9;
    const auto year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);

    const auto hours = secondOfDay / 3600;
    const auto minutes = secondOfDay / 60 % 60;
    const auto seconds = secondOfDay % 60;

    TextWriter text (out, capacity);
    text.number (day);
    text.text (" ");
    text.text (monthNames[month - 1]);
    text.text (" ");
    text.number (year);
    text.text (" ");
    text.number (hours == 0 ? 12 : (hours <= 12 ? hours : hours - 12));
    text.text (minutes < 10 ? ":0" : ":");
    text.number (minutes);
    text.text (seconds < 10 ? ":0" : ":");
    text.number (seconds);
    text.text (hours >= 12 ? "pm" : "am");
    return text.size();
}

} // namespace corvane
