#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>

namespace corvane
{

/** What a crash-log entry says besides its time and the backtrace. Built
    while allocating is still safe, long before any crash. */
struct CrashReport
{
    juce::File logFile;
    juce::String welcomeMessage;
    juce::StringArray systemLines;
};

/** The crash handler lives in someone else's process: the host's. While any
    instance exists it catches the fatal signals (SIGFPE, SIGILL, SIGSEGV,
    SIGBUS, SIGABRT, SIGSYS), appends an entry to the crash log, puts back the
    handlers it found and lets the signal reach them, so the host's own crash
    handling (or the default action) runs exactly as it would without the
    plug-in. It never ends the process itself. Nothing on the signal path
    allocates or takes a lock: the entry's text and the log's path are
    prepared here, and the file is written with open and write.

    Call these from ordinary code, never from a signal handler. */

/** One more instance: the first installs the handler (keeping the handlers
    that were there), every one refreshes the prepared entry and trims a long
    log to its last 128 KB. */
void acquireCrashHandler (const CrashReport& report);

/** One instance fewer: the last puts back the handlers found at
    installation, so a host that then unloads the library is not left with a
    handler pointing into unmapped code. */
void releaseCrashHandler();

/** Appends an entry to the log from the prepared text: banner, backtrace,
    system lines. This is what the handler does; async-signal-safe. Nothing
    is written while no instance has prepared a report. */
void writeCrashEntry() noexcept;

/** The time as the banner shows it ("14 Dec 2026 7:41:58am"), for seconds
    since the epoch and the local offset from UTC. Writes at most `capacity`
    bytes, no terminating zero; returns the count. Async-signal-safe. */
std::size_t formatCrashLogTime (char* out, std::size_t capacity, std::int64_t secondsSinceEpoch, long utcOffsetSeconds) noexcept;

} // namespace corvane
