#pragma once

#include <array>
#include <string>

// TSan intercepts the same C library functions and must see them first
// (its runtime is not set up when the first allocation arrives), so under
// TSan the binary does not define them and the guard sees nothing.
#if defined(__SANITIZE_THREAD__)
 #define CORVANE_AUDIO_THREAD_GUARD_WATCHES 0
#elif defined(__has_feature)
 #if __has_feature(thread_sanitizer)
  #define CORVANE_AUDIO_THREAD_GUARD_WATCHES 0
 #endif
#endif
#ifndef CORVANE_AUDIO_THREAD_GUARD_WATCHES
 #define CORVANE_AUDIO_THREAD_GUARD_WATCHES 1
#endif

namespace corvane::test
{

/** What one thread did while a guard was active on it. */
struct AudioThreadActivity
{
    long allocations = 0;  // malloc family, and operator new through it
    long locks = 0;        // mutex, read-write lock and spin lock acquisitions, tries included
    long waits = 0;        // condition variables, semaphores, sleeps, yields
    long fileAccesses = 0; // opening, inspecting or changing files, and read/write-family calls

    // Names of the first calls caught, in order (static strings).
    static constexpr int maximumRecorded = 12;
    std::array<const char*, maximumRecorded> firstCalls {};
    int numRecorded = 0;

    bool isClean() const noexcept { return allocations == 0 && locks == 0 && waits == 0 && fileAccesses == 0; }

    /** "3 locks, 1 file access (pthread_mutex_lock, open, ...)"; "nothing" when clean. */
    std::string describe() const;
};

/** Where some allocations came from: the raw return addresses, taken inside
    the allocator, so copying one never allocates. */
struct AllocationStacks
{
    static constexpr int maximumStacks = 4;
    static constexpr int maximumDepth = 32;
    std::array<std::array<void*, maximumDepth>, maximumStacks> frames {};
    std::array<int, maximumStacks> depths {};
    int numStacks = 0;

    /** One line a frame, "module+0xoffset function": the offset is the
        call's own, for addr2line on the module; the function is what
        addr2line finds in the module's full symbol table, else the
        exported function the call lies in, else nothing. Runs addr2line,
        which allocates and touches files: call it with no guard active. */
    std::string describe() const;
};

/** While alive, counts on the constructing thread every allocation, lock,
    wait and file access the test binary can see. The binary defines the C
    library's entry points for these itself and forwards each call to the
    next definition (the sanitizer's interceptor or the C library), so code
    linked into it, JUCE included, reaches the counters; with no guard active
    on a thread the wrappers only forward. Guards nest: an inner one counts
    from its own start, the outer one keeps counting through it. */
class ScopedAudioThreadGuard
{
public:
    /** False in builds where the calls cannot be watched (see above). */
    static constexpr bool watches = CORVANE_AUDIO_THREAD_GUARD_WATCHES != 0;

    ScopedAudioThreadGuard();

    /** Also takes the call stack of each allocation after the first
        `allowedAllocations` in this guard's scope (nested guards included),
        up to AllocationStacks::maximumStacks on the thread at once. Only
        those allocations pay for it, and what the stack walk itself does is
        not counted. */
    explicit ScopedAudioThreadGuard (long allowedAllocations);

    ~ScopedAudioThreadGuard();

    /** What this thread did since this guard started. */
    AudioThreadActivity activity() const;

    /** The stacks taken since this guard started (none unless this guard
        or an enclosing one asked for them). */
    AllocationStacks allocationStacks() const;

    ScopedAudioThreadGuard (const ScopedAudioThreadGuard&) = delete;
    ScopedAudioThreadGuard& operator= (const ScopedAudioThreadGuard&) = delete;

private:
    bool wasActive;
    long outerFirstAllocationWithStack;
    int firstStack;
    AudioThreadActivity start;
};

} // namespace corvane::test
