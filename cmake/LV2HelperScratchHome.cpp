// Linked into the helper that writes the LV2 bundle's Turtle files while the
// plug-in is built. The helper creates an instance of the plug-in to describe
// it, and an instance reads and writes its preferences and preset folders in
// the user's home: the helper gets a scratch home of its own instead, removed
// when it exits, so building leaves nothing in the builder's home.
#include <ftw.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace
{
char scratchHome[64] = {};

int removeEntry (const char* path, const struct stat*, int, struct FTW*)
{
    return remove (path);
}

__attribute__ ((constructor)) void useScratchHome()
{
    char pattern[] = "/tmp/corvane-lv2-manifest-XXXXXX";
    if (mkdtemp (pattern) == nullptr)
        return;

    strncpy (scratchHome, pattern, sizeof (scratchHome) - 1);
    setenv ("HOME", scratchHome, 1);
    unsetenv ("XDG_CONFIG_HOME");
    unsetenv ("XDG_DATA_HOME");
}

// Runs after everything the plug-in registers for the end of the process.
__attribute__ ((destructor)) void removeScratchHome()
{
    if (scratchHome[0] != 0)
        nftw (scratchHome, removeEntry, 16, FTW_DEPTH | FTW_PHYS);
}
} // namespace
