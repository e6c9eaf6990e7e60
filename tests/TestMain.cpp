#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

#include <unistd.h>

namespace
{
// A display without a window manager (the tests' virtual one) has never had
// the window-manager atoms created. JUCE only looks them up, X refuses a
// property named by a missing atom, and the refusal ends the process as soon
// as a window or menu opens. Creating them, and keeping this connection open
// so the server does not reset and forget them, makes the display look like
// a desktop's.
// Hosts install their own X error handler: an X error reported about a
// plug-in's window (JUCE's hosted windows race with the plug-in's own
// display connection) is logged there, not fatal. The tests stand in for a
// host, so they do the same; Xlib's default handler would end the process.
int logXError (Display* display, XErrorEvent* event)
{
    // Without a settings daemon (a bare virtual display) JUCE asks for
    // properties of a window that does not exist on every open: a few lines
    // say so, the rest would only bury the test output.
    static int reported = 0;
    if (++reported <= 3)
    {
        char text[256] {};
        XGetErrorText (display, event->error_code, text, (int) sizeof (text));
        fprintf (stderr, "X error (ignored, as a host does): %s, request %d\n", text, (int) event->request_code);
    }
    return 0;
}

Display* createWindowManagerAtoms()
{
    XSetErrorHandler (logXError);

    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return nullptr;

    for (const auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "WM_CHANGE_STATE", "WM_STATE",
                              "_NET_WM_PING", "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL",
                              "_NET_WM_WINDOW_TYPE_COMBO", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN",
                              "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_ABOVE", "_NET_WM_ALLOWED_ACTIONS",
                              "_MOTIF_WM_HINTS", "_NET_FRAME_EXTENTS", "_NET_WORKAREA" })
        XInternAtom (display, name, False);

    XSync (display, False);
    return display;
}
} // namespace

int main (int argc, char** argv)
{
    // Every test run gets its own home, so presets, preferences and logs
    // written by the plug-in never touch the real user's files.
    // Named by the process, so test runs side by side never share (or delete) a home.
    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getNonexistentChildFile ("corvane-test-home-" + juce::String (getpid()), {}, false);
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

    auto* atomsDisplay = createWindowManagerAtoms();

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
