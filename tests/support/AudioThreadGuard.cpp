#include "support/AudioThreadGuard.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <map>
#include <vector>

#include <cxxabi.h>
#include <dirent.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <malloc.h>
#include <pthread.h>
#include <sched.h>
#include <semaphore.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <time.h>
#include <unistd.h>

// The binary's own definitions of the C library functions below take
// precedence over the shared libraries' (the executable comes first in symbol
// lookup), so every call from code linked into it, and calls from shared
// libraries that bind to these names, lands here first. Each one notes the
// call on the calling thread if a guard is active there, then forwards to
// the next definition in lookup order: a sanitizer's interceptor when the
// binary is built with one, otherwise the C library. Nothing here allocates,
// locks or touches files itself.
//
// The allocator is called before a sanitizer's runtime has set itself up, so
// none of this code is instrumented (an instrumented memory access would
// consult shadow memory that does not exist yet), and atomics are compiler
// builtins rather than std::atomic, whose member functions would be.
#define CORVANE_UNINSTRUMENTED __attribute__ ((no_sanitize ("address", "thread", "undefined")))

namespace
{
enum Kind { allocation, lockAcquisition, wait, fileAccess, numKinds };

using Stacks = corvane::test::AllocationStacks;

struct ThreadState
{
    bool active;
    bool walkingStack; // what the stack walk does is the guard's own business
    long counts[numKinds];
    const char* names[corvane::test::AudioThreadActivity::maximumRecorded];
    int numNames;

    long firstAllocationWithStack; // its number in counts[allocation]; 0 when no stacks are wanted
    void* frames[Stacks::maximumStacks][Stacks::maximumDepth];
    int depths[Stacks::maximumStacks];
    int numStacks;
};

// Trivially constructible, so it lives in the executable's static TLS block:
// reaching it never allocates, even on a thread's first call.
thread_local ThreadState state;

[[maybe_unused]] CORVANE_UNINSTRUMENTED inline void note (Kind kind, const char* name) noexcept
{
    auto& s = state;
    if (! s.active)
        return;

    if (s.walkingStack)
        return;

    ++s.counts[kind];
    if (s.numNames < corvane::test::AudioThreadActivity::maximumRecorded)
        s.names[s.numNames++] = name;

    if (kind == allocation && s.firstAllocationWithStack != 0
        && s.counts[allocation] >= s.firstAllocationWithStack && s.numStacks < Stacks::maximumStacks)
    {
        // The unwinder is loaded at start-up (below), so from here on the
        // walk reads only the stack and the loaded objects' unwind tables.
        s.walkingStack = true;
        s.depths[s.numStacks] = backtrace (s.frames[s.numStacks], Stacks::maximumDepth);
        ++s.numStacks;
        s.walkingStack = false;
    }
}

/** The next definition of `name`, looked up once into `slot`. */
[[maybe_unused]] CORVANE_UNINSTRUMENTED void* nextDefinition (void*& slot, const char* name) noexcept
{
    auto* function = __atomic_load_n (&slot, __ATOMIC_ACQUIRE);
    if (function == nullptr)
    {
        function = dlsym (RTLD_NEXT, name);
        if (function == nullptr)
            std::abort(); // a function this binary wraps must exist further down
        __atomic_store_n (&slot, function, __ATOMIC_RELEASE);
    }
    return function;
}
} // namespace

#if CORVANE_AUDIO_THREAD_GUARD_WATCHES
namespace
{
//==============================================================================
// The allocator's own entry points need care: dlsym may allocate while the
// next malloc is being looked up, so those allocations are served from a
// static arena and never freed.
alignas (64) unsigned char arena[1 << 16];
std::size_t arenaUsed = 0;
thread_local bool resolvingAllocator;

// noexcept like the C library's own declarations, so each wrapper ends in a
// plain jump to the next definition: the wrapper leaves no frame behind,
// and LeakSanitizer still sees who called the allocator (it ignores what the
// dynamic loader allocates by looking at the caller).
using MallocFn = void* (*) (std::size_t) noexcept;
using CallocFn = void* (*) (std::size_t, std::size_t) noexcept;
using ReallocFn = void* (*) (void*, std::size_t) noexcept;
using FreeFn = void (*) (void*) noexcept;
using AlignedAllocFn = void* (*) (std::size_t, std::size_t) noexcept;
using PosixMemalignFn = int (*) (void**, std::size_t, std::size_t) noexcept;

void* nextMalloc = nullptr;
void* nextCalloc = nullptr;
void* nextRealloc = nullptr;
void* nextFree = nullptr;
void* nextAlignedAlloc = nullptr;
void* nextPosixMemalign = nullptr;
void* nextMemalign = nullptr;

template <typename Function>
CORVANE_UNINSTRUMENTED Function loaded (void*& slot) noexcept
{
    return reinterpret_cast<Function> (__atomic_load_n (&slot, __ATOMIC_RELAXED));
}

CORVANE_UNINSTRUMENTED bool inArena (const void* p) noexcept
{
    const auto* bytes = static_cast<const unsigned char*> (p);
    return bytes >= arena && bytes < arena + sizeof (arena);
}

CORVANE_UNINSTRUMENTED void* arenaAllocate (std::size_t size, std::size_t alignment = 16) noexcept
{
    // Each block is preceded by its size, for realloc.
    alignment = alignment < 16 ? 16 : alignment;
    const auto rounded = (size + 15) / 16 * 16;
    const auto needed = rounded + alignment + 16;
    const auto offset = __atomic_fetch_add (&arenaUsed, needed, __ATOMIC_RELAXED);
    if (offset + needed > sizeof (arena))
        std::abort();

    auto address = reinterpret_cast<std::uintptr_t> (arena + offset + 16);
    address = (address + alignment - 1) / alignment * alignment;
    reinterpret_cast<std::size_t*> (address)[-1] = size;
    return reinterpret_cast<void*> (address);
}

/** False while this thread is looking the allocator up, i.e. when an
    allocation must come from the arena. */
CORVANE_UNINSTRUMENTED bool allocatorReady() noexcept
{
    if (__atomic_load_n (&nextMalloc, __ATOMIC_ACQUIRE) != nullptr)
        return true;
    if (resolvingAllocator)
        return false;

    resolvingAllocator = true;
    nextDefinition (nextCalloc, "calloc");
    nextDefinition (nextRealloc, "realloc");
    nextDefinition (nextFree, "free");
    nextDefinition (nextAlignedAlloc, "aligned_alloc");
    nextDefinition (nextPosixMemalign, "posix_memalign");
    nextDefinition (nextMemalign, "memalign");
    nextDefinition (nextMalloc, "malloc"); // last: its presence means all are there
    resolvingAllocator = false;
    return true;
}

// Looked up before main, while the process has one thread.
[[maybe_unused]] const bool allocatorLookedUp = allocatorReady();

// The C library loads its unwinder on the first stack walk, allocating: walked
// once here, before any guard, a walk inside the allocator later needs nothing.
CORVANE_UNINSTRUMENTED bool walkOnce() noexcept
{
    void* frames[4];
    return backtrace (frames, 4) > 0;
}
[[maybe_unused]] const bool unwinderLoaded = walkOnce();
} // namespace

extern "C"
{

CORVANE_UNINSTRUMENTED void* malloc (std::size_t size) noexcept
{
    if (! allocatorReady())
        return arenaAllocate (size);
    note (allocation, "malloc");
    return loaded<MallocFn> (nextMalloc) (size);
}

CORVANE_UNINSTRUMENTED void* calloc (std::size_t count, std::size_t size) noexcept
{
    if (! allocatorReady())
        return arenaAllocate (count * size); // the arena starts zeroed and is never reused
    note (allocation, "calloc");
    return loaded<CallocFn> (nextCalloc) (count, size);
}

CORVANE_UNINSTRUMENTED void* realloc (void* p, std::size_t size) noexcept
{
    if (p != nullptr && inArena (p))
    {
        const auto oldSize = static_cast<std::size_t*> (p)[-1];
        void* moved = allocatorReady() ? malloc (size) : arenaAllocate (size);
        if (moved != nullptr)
            std::memcpy (moved, p, oldSize < size ? oldSize : size);
        return moved;
    }
    if (! allocatorReady())
        return arenaAllocate (size);
    note (allocation, "realloc");
    return loaded<ReallocFn> (nextRealloc) (p, size);
}

CORVANE_UNINSTRUMENTED void free (void* p) noexcept
{
    if (p == nullptr || inArena (p))
        return;
    if (allocatorReady())
        loaded<FreeFn> (nextFree) (p);
}

CORVANE_UNINSTRUMENTED void* aligned_alloc (std::size_t alignment, std::size_t size) noexcept
{
    if (! allocatorReady())
        return arenaAllocate (size, alignment);
    note (allocation, "aligned_alloc");
    return loaded<AlignedAllocFn> (nextAlignedAlloc) (alignment, size);
}

CORVANE_UNINSTRUMENTED void* memalign (std::size_t alignment, std::size_t size) noexcept
{
    if (! allocatorReady())
        return arenaAllocate (size, alignment);
    note (allocation, "memalign");
    return loaded<AlignedAllocFn> (nextMemalign) (alignment, size);
}

CORVANE_UNINSTRUMENTED int posix_memalign (void** result, std::size_t alignment, std::size_t size) noexcept
{
    if (! allocatorReady())
    {
        *result = arenaAllocate (size, alignment);
        return 0;
    }
    note (allocation, "posix_memalign");
    return loaded<PosixMemalignFn> (nextPosixMemalign) (result, alignment, size);
}

} // extern "C"

//==============================================================================
// Everything else: note, then forward. FORWARD(f) is the next definition of f.
#define CORVANE_NEXT_SLOT(f) static void* next_##f = nullptr;
#define FORWARD(f) reinterpret_cast<decltype (&::f)> (nextDefinition (next_##f, #f))

CORVANE_NEXT_SLOT (pthread_mutex_lock)
CORVANE_NEXT_SLOT (pthread_mutex_trylock)
CORVANE_NEXT_SLOT (pthread_mutex_timedlock)
CORVANE_NEXT_SLOT (pthread_rwlock_rdlock)
CORVANE_NEXT_SLOT (pthread_rwlock_wrlock)
CORVANE_NEXT_SLOT (pthread_rwlock_tryrdlock)
CORVANE_NEXT_SLOT (pthread_rwlock_trywrlock)
CORVANE_NEXT_SLOT (pthread_rwlock_timedrdlock)
CORVANE_NEXT_SLOT (pthread_rwlock_timedwrlock)
CORVANE_NEXT_SLOT (pthread_spin_lock)
CORVANE_NEXT_SLOT (pthread_spin_trylock)
CORVANE_NEXT_SLOT (pthread_cond_wait)
CORVANE_NEXT_SLOT (pthread_cond_timedwait)
CORVANE_NEXT_SLOT (sem_wait)
CORVANE_NEXT_SLOT (sem_timedwait)
CORVANE_NEXT_SLOT (nanosleep)
CORVANE_NEXT_SLOT (clock_nanosleep)
CORVANE_NEXT_SLOT (usleep)
CORVANE_NEXT_SLOT (sched_yield)
CORVANE_NEXT_SLOT (open)
CORVANE_NEXT_SLOT (open64)
CORVANE_NEXT_SLOT (openat)
CORVANE_NEXT_SLOT (openat64)
CORVANE_NEXT_SLOT (creat)
CORVANE_NEXT_SLOT (fopen)
CORVANE_NEXT_SLOT (fopen64)
CORVANE_NEXT_SLOT (opendir)
CORVANE_NEXT_SLOT (stat)
CORVANE_NEXT_SLOT (stat64)
CORVANE_NEXT_SLOT (lstat)
CORVANE_NEXT_SLOT (lstat64)
CORVANE_NEXT_SLOT (access)
CORVANE_NEXT_SLOT (mkdir)
CORVANE_NEXT_SLOT (unlink)
CORVANE_NEXT_SLOT (rename)
CORVANE_NEXT_SLOT (read)
CORVANE_NEXT_SLOT (write)
CORVANE_NEXT_SLOT (pread64)
CORVANE_NEXT_SLOT (pwrite64)
CORVANE_NEXT_SLOT (readv)
CORVANE_NEXT_SLOT (writev)
CORVANE_NEXT_SLOT (fread)
CORVANE_NEXT_SLOT (fwrite)

namespace
{
/** The optional mode argument of the open family. */
CORVANE_UNINSTRUMENTED mode_t modeArgument (int flags, va_list& args) noexcept
{
    return ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) ? va_arg (args, mode_t) : 0;
}
} // namespace

extern "C"
{

CORVANE_UNINSTRUMENTED int pthread_mutex_lock (pthread_mutex_t* m) noexcept { note (lockAcquisition, "pthread_mutex_lock"); return FORWARD (pthread_mutex_lock) (m); }
CORVANE_UNINSTRUMENTED int pthread_mutex_trylock (pthread_mutex_t* m) noexcept { note (lockAcquisition, "pthread_mutex_trylock"); return FORWARD (pthread_mutex_trylock) (m); }
CORVANE_UNINSTRUMENTED int pthread_mutex_timedlock (pthread_mutex_t* m, const timespec* t) noexcept { note (lockAcquisition, "pthread_mutex_timedlock"); return FORWARD (pthread_mutex_timedlock) (m, t); }
CORVANE_UNINSTRUMENTED int pthread_rwlock_rdlock (pthread_rwlock_t* l) noexcept { note (lockAcquisition, "pthread_rwlock_rdlock"); return FORWARD (pthread_rwlock_rdlock) (l); }
CORVANE_UNINSTRUMENTED int pthread_rwlock_wrlock (pthread_rwlock_t* l) noexcept { note (lockAcquisition, "pthread_rwlock_wrlock"); return FORWARD (pthread_rwlock_wrlock) (l); }
CORVANE_UNINSTRUMENTED int pthread_rwlock_tryrdlock (pthread_rwlock_t* l) noexcept { note (lockAcquisition, "pthread_rwlock_tryrdlock"); return FORWARD (pthread_rwlock_tryrdlock) (l); }
CORVANE_UNINSTRUMENTED int pthread_rwlock_trywrlock (pthread_rwlock_t* l) noexcept { note (lockAcquisition, "pthread_rwlock_trywrlock"); return FORWARD (pthread_rwlock_trywrlock) (l); }
CORVANE_UNINSTRUMENTED int pthread_rwlock_timedrdlock (pthread_rwlock_t* l, const timespec* t) noexcept { note (lockAcquisition, "pthread_rwlock_timedrdlock"); return FORWARD (pthread_rwlock_timedrdlock) (l, t); }
CORVANE_UNINSTRUMENTED int pthread_rwlock_timedwrlock (pthread_rwlock_t* l, const timespec* t) noexcept { note (lockAcquisition, "pthread_rwlock_timedwrlock"); return FORWARD (pthread_rwlock_timedwrlock) (l, t); }
CORVANE_UNINSTRUMENTED int pthread_spin_lock (pthread_spinlock_t* l) noexcept { note (lockAcquisition, "pthread_spin_lock"); return FORWARD (pthread_spin_lock) (l); }
CORVANE_UNINSTRUMENTED int pthread_spin_trylock (pthread_spinlock_t* l) noexcept { note (lockAcquisition, "pthread_spin_trylock"); return FORWARD (pthread_spin_trylock) (l); }

CORVANE_UNINSTRUMENTED int pthread_cond_wait (pthread_cond_t* c, pthread_mutex_t* m) { note (wait, "pthread_cond_wait"); return FORWARD (pthread_cond_wait) (c, m); }
CORVANE_UNINSTRUMENTED int pthread_cond_timedwait (pthread_cond_t* c, pthread_mutex_t* m, const timespec* t) { note (wait, "pthread_cond_timedwait"); return FORWARD (pthread_cond_timedwait) (c, m, t); }
CORVANE_UNINSTRUMENTED int sem_wait (sem_t* s) { note (wait, "sem_wait"); return FORWARD (sem_wait) (s); }
CORVANE_UNINSTRUMENTED int sem_timedwait (sem_t* s, const timespec* t) { note (wait, "sem_timedwait"); return FORWARD (sem_timedwait) (s, t); }
CORVANE_UNINSTRUMENTED int nanosleep (const timespec* t, timespec* r) { note (wait, "nanosleep"); return FORWARD (nanosleep) (t, r); }
CORVANE_UNINSTRUMENTED int clock_nanosleep (clockid_t c, int f, const timespec* t, timespec* r) { note (wait, "clock_nanosleep"); return FORWARD (clock_nanosleep) (c, f, t, r); }
CORVANE_UNINSTRUMENTED int usleep (useconds_t u) { note (wait, "usleep"); return FORWARD (usleep) (u); }
int sched_yield() noexcept { note (wait, "sched_yield"); return FORWARD (sched_yield)(); }

CORVANE_UNINSTRUMENTED int open (const char* path, int flags, ...)
{
    va_list args;
    va_start (args, flags);
    const auto mode = modeArgument (flags, args);
    va_end (args);
    note (fileAccess, "open");
    return FORWARD (open) (path, flags, mode);
}

CORVANE_UNINSTRUMENTED int open64 (const char* path, int flags, ...)
{
    va_list args;
    va_start (args, flags);
    const auto mode = modeArgument (flags, args);
    va_end (args);
    note (fileAccess, "open64");
    return FORWARD (open64) (path, flags, mode);
}

CORVANE_UNINSTRUMENTED int openat (int dir, const char* path, int flags, ...)
{
    va_list args;
    va_start (args, flags);
    const auto mode = modeArgument (flags, args);
    va_end (args);
    note (fileAccess, "openat");
    return FORWARD (openat) (dir, path, flags, mode);
}

CORVANE_UNINSTRUMENTED int openat64 (int dir, const char* path, int flags, ...)
{
    va_list args;
    va_start (args, flags);
    const auto mode = modeArgument (flags, args);
    va_end (args);
    note (fileAccess, "openat64");
    return FORWARD (openat64) (dir, path, flags, mode);
}

CORVANE_UNINSTRUMENTED int creat (const char* path, mode_t mode) { note (fileAccess, "creat"); return FORWARD (creat) (path, mode); }
CORVANE_UNINSTRUMENTED FILE* fopen (const char* path, const char* mode) { note (fileAccess, "fopen"); return FORWARD (fopen) (path, mode); }
CORVANE_UNINSTRUMENTED FILE* fopen64 (const char* path, const char* mode) { note (fileAccess, "fopen64"); return FORWARD (fopen64) (path, mode); }
CORVANE_UNINSTRUMENTED DIR* opendir (const char* path) { note (fileAccess, "opendir"); return FORWARD (opendir) (path); }
CORVANE_UNINSTRUMENTED int stat (const char* path, struct stat* buffer) noexcept { note (fileAccess, "stat"); return FORWARD (stat) (path, buffer); }
CORVANE_UNINSTRUMENTED int stat64 (const char* path, struct stat64* buffer) noexcept { note (fileAccess, "stat64"); return FORWARD (stat64) (path, buffer); }
CORVANE_UNINSTRUMENTED int lstat (const char* path, struct stat* buffer) noexcept { note (fileAccess, "lstat"); return FORWARD (lstat) (path, buffer); }
CORVANE_UNINSTRUMENTED int lstat64 (const char* path, struct stat64* buffer) noexcept { note (fileAccess, "lstat64"); return FORWARD (lstat64) (path, buffer); }
CORVANE_UNINSTRUMENTED int access (const char* path, int type) noexcept { note (fileAccess, "access"); return FORWARD (access) (path, type); }
CORVANE_UNINSTRUMENTED int mkdir (const char* path, mode_t mode) noexcept { note (fileAccess, "mkdir"); return FORWARD (mkdir) (path, mode); }
CORVANE_UNINSTRUMENTED int unlink (const char* path) noexcept { note (fileAccess, "unlink"); return FORWARD (unlink) (path); }
CORVANE_UNINSTRUMENTED int rename (const char* from, const char* to) noexcept { note (fileAccess, "rename"); return FORWARD (rename) (from, to); }
CORVANE_UNINSTRUMENTED ssize_t read (int fd, void* buffer, size_t size) { note (fileAccess, "read"); return FORWARD (read) (fd, buffer, size); }
CORVANE_UNINSTRUMENTED ssize_t write (int fd, const void* buffer, size_t size) { note (fileAccess, "write"); return FORWARD (write) (fd, buffer, size); }
CORVANE_UNINSTRUMENTED ssize_t pread64 (int fd, void* buffer, size_t size, off64_t offset) { note (fileAccess, "pread64"); return FORWARD (pread64) (fd, buffer, size, offset); }
CORVANE_UNINSTRUMENTED ssize_t pwrite64 (int fd, const void* buffer, size_t size, off64_t offset) { note (fileAccess, "pwrite64"); return FORWARD (pwrite64) (fd, buffer, size, offset); }
CORVANE_UNINSTRUMENTED ssize_t readv (int fd, const iovec* v, int count) { note (fileAccess, "readv"); return FORWARD (readv) (fd, v, count); }
CORVANE_UNINSTRUMENTED ssize_t writev (int fd, const iovec* v, int count) { note (fileAccess, "writev"); return FORWARD (writev) (fd, v, count); }
CORVANE_UNINSTRUMENTED size_t fread (void* buffer, size_t size, size_t count, FILE* f) { note (fileAccess, "fread"); return FORWARD (fread) (buffer, size, count, f); }
CORVANE_UNINSTRUMENTED size_t fwrite (const void* buffer, size_t size, size_t count, FILE* f) { note (fileAccess, "fwrite"); return FORWARD (fwrite) (buffer, size, count, f); }

} // extern "C"

#endif // CORVANE_AUDIO_THREAD_GUARD_WATCHES

//==============================================================================
namespace corvane::test
{
namespace
{
AudioThreadActivity snapshot() noexcept
{
    const auto& s = state;
    AudioThreadActivity a;
    a.allocations = s.counts[allocation];
    a.locks = s.counts[lockAcquisition];
    a.waits = s.counts[wait];
    a.fileAccesses = s.counts[fileAccess];
    a.numRecorded = s.numNames;
    for (int i = 0; i < s.numNames; ++i)
        a.firstCalls[(size_t) i] = s.names[i];
    return a;
}
} // namespace

std::string AudioThreadActivity::describe() const
{
    if (isClean())
        return "nothing";

    std::string text;
    auto add = [&text] (long count, const char* what)
    {
        if (count == 0)
            return;
        if (! text.empty())
            text += ", ";
        text += std::to_string (count) + " " + what;
    };
    add (allocations, "allocation(s)");
    add (locks, "lock(s)");
    add (waits, "wait(s)");
    add (fileAccesses, "file access(es)");

    text += " (first: ";
    for (int i = 0; i < numRecorded; ++i)
        text += std::string (i > 0 ? ", " : "") + firstCalls[(size_t) i];
    return text + ")";
}

ScopedAudioThreadGuard::ScopedAudioThreadGuard()
    : wasActive (state.active),
      outerFirstAllocationWithStack (state.firstAllocationWithStack)
{
    // An outermost guard starts fresh lists of names and stacks; nested ones share them.
    if (! wasActive)
    {
        state.numNames = 0;
        state.numStacks = 0;
    }
    start = snapshot();
    firstStack = state.numStacks;
    state.active = true;
}

ScopedAudioThreadGuard::ScopedAudioThreadGuard (long allowedAllocations)
    : ScopedAudioThreadGuard()
{
    state.firstAllocationWithStack = state.counts[allocation] + (allowedAllocations < 0 ? 0 : allowedAllocations) + 1;
}

ScopedAudioThreadGuard::~ScopedAudioThreadGuard()
{
    state.active = wasActive;
    state.firstAllocationWithStack = outerFirstAllocationWithStack;
}

AllocationStacks ScopedAudioThreadGuard::allocationStacks() const
{
    const auto& s = state;
    AllocationStacks stacks;
    for (int n = firstStack; n < s.numStacks; ++n, ++stacks.numStacks)
    {
        stacks.depths[(size_t) stacks.numStacks] = s.depths[n];
        for (int i = 0; i < s.depths[n]; ++i)
            stacks.frames[(size_t) stacks.numStacks][(size_t) i] = s.frames[n][i];
    }
    return stacks;
}

namespace
{
struct Frame
{
    std::string module, symbol;
    std::uintptr_t offset = 0; // of the call, in the module: the return address less one
};

Frame locate (void* returnAddress)
{
    Frame frame;
    const auto address = reinterpret_cast<std::uintptr_t> (returnAddress) - 1;
    Dl_info info {};
    if (dladdr (reinterpret_cast<void*> (address), &info) == 0 || info.dli_fname == nullptr)
        return frame;

    frame.module = info.dli_fname;
    frame.offset = address - reinterpret_cast<std::uintptr_t> (info.dli_fbase);
    if (info.dli_sname != nullptr)
    {
        int status = -1;
        char* demangled = abi::__cxa_demangle (info.dli_sname, nullptr, nullptr, &status);
        frame.symbol = status == 0 ? demangled : info.dli_sname;
        std::free (demangled);
    }
    return frame;
}

std::string hex (std::uintptr_t value)
{
    char text[32];
    std::snprintf (text, sizeof (text), "0x%zx", (std::size_t) value);
    return text;
}

/** addr2line's function names for offsets in one module, in order; empty
    where it has none (no such tool, or no symbols at all). */
std::vector<std::string> functionsIn (const std::string& module, const std::vector<std::uintptr_t>& offsets)
{
    std::string command = "addr2line -f -C -e '";
    command += module;
    command += "'";
    for (const auto offset : offsets)
    {
        command += ' ';
        command += hex (offset);
    }
    command += " 2>/dev/null";

    std::vector<std::string> names;
    if (auto* pipe = popen (command.c_str(), "r"))
    {
        char line[4096];
        for (bool isName = true; std::fgets (line, sizeof (line), pipe) != nullptr; isName = ! isName)
            if (isName)
                names.emplace_back (line, std::strcspn (line, "\n"));
        pclose (pipe);
    }
    names.resize (offsets.size());
    for (auto& name : names)
        if (name == "??")
            name.clear();
    return names;
}
} // namespace

std::string AllocationStacks::describe() const
{
    std::vector<std::vector<Frame>> located ((size_t) numStacks);
    std::map<std::string, std::vector<Frame*>> byModule;
    for (int n = 0; n < numStacks; ++n)
    {
        for (int i = 0; i < depths[(size_t) n]; ++i)
            located[(size_t) n].push_back (locate (frames[(size_t) n][(size_t) i]));
        for (auto& frame : located[(size_t) n])
            if (! frame.module.empty())
                byModule[frame.module].push_back (&frame);
    }

    // The dynamic symbol table names only exported functions; the module's
    // full symbol table (or its debug information) names the hidden ones.
    for (auto& [module, inModule] : byModule)
    {
        std::vector<std::uintptr_t> offsets;
        for (const auto* frame : inModule)
            offsets.push_back (frame->offset);
        const auto names = functionsIn (module, offsets);
        for (size_t i = 0; i < inModule.size(); ++i)
            if (! names[i].empty())
                inModule[i]->symbol = names[i];
    }

    std::string text;
    for (int n = 0; n < numStacks; ++n)
    {
        text += "allocation stack " + std::to_string (n + 1) + ":\n";
        for (const auto& frame : located[(size_t) n])
        {
            const auto slash = frame.module.find_last_of ('/');
            text += "  " + (frame.module.empty() ? std::string ("?") : frame.module.substr (slash == std::string::npos ? 0 : slash + 1))
                  + "+" + hex (frame.offset) + (frame.symbol.empty() ? "" : " " + frame.symbol) + "\n";
        }
    }
    return text;
}

AudioThreadActivity ScopedAudioThreadGuard::activity() const
{
    const auto now = snapshot();
    AudioThreadActivity a;
    a.allocations = now.allocations - start.allocations;
    a.locks = now.locks - start.locks;
    a.waits = now.waits - start.waits;
    a.fileAccesses = now.fileAccesses - start.fileAccesses;
    for (int i = start.numRecorded; i < now.numRecorded; ++i)
        a.firstCalls[(size_t) a.numRecorded++] = now.firstCalls[(size_t) i];
    return a;
}

} // namespace corvane::test
