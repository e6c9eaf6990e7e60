#pragma once

#include <juce_core/juce_core.h>

#include <unistd.h>

namespace corvane::test
{

/** A file or folder name in the temporary directory that nothing uses yet.
    The process ID is part of it: tests run side by side (ctest -j) would
    otherwise both find the same name free and end up sharing it. */
inline juce::File scratchFile (const juce::String& stem, const juce::String& suffix = {}, bool putNumbersInBrackets = true)
{
    return juce::File::getSpecialLocation (juce::File::tempDirectory)
        .getNonexistentChildFile (stem + "-" + juce::String ((int) ::getpid()), suffix, putNumbersInBrackets);
}

} // namespace corvane::test
