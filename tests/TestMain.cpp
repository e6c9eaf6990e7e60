#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include "support/DesktopLikeDisplay.h"

#include <cstdio>
#include <cstdlib>

#include <unistd.h>

int main (int argc, char** argv)
{
    // Every test run gets its own home, so presets, preferences and logs
    // written by the plug-in never touch the real user's files.
    // Named by the process, so test runs side by side never share (or delete) a home.
    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getNonexistentChildFile ("corvane-test-home-" + juce::String (getpid()), {}, false);
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

    auto* atomsDisplay = corvane::test::createWindowManagerAtoms();

    int result = 0;
    {
        // Parameter trees, timers and plug-in hosting expect JUCE's message
        // manager to exist on the test thread.
        juce::ScopedJuceInitialiser_GUI juce;
        ::testing::InitGoogleTest (&argc, argv);
        result = RUN_ALL_TESTS();
    }

    home.deleteRecursively();
    if (atomsDisplay != nullptr)
        XCloseDisplay (atomsDisplay);
    return result;
}
