#pragma once

// Include after JUCE's headers: Xlib defines macros (None, Bool, Status...)
// that JUCE's own headers must not see.
#include <X11/Xlib.h>

#include <cstdio>

namespace corvane::test
{

/** Hosts install their own X error handler: an X error reported about a
    plug-in's window (JUCE's hosted windows race with the plug-in's own
    display connection) is logged there, not fatal. Test programs stand in
    for a host and do the same; Xlib's default handler would end the process.
    Without a settings daemon (a bare virtual display) JUCE also asks for
    properties of a window that does not exist on every open: a few lines say
    so, the rest would only bury the output. */
inline int logXError (Display* display, XErrorEvent* event)
{
    static int reported = 0;
    if (++reported <= 3)
    {
        char text[256] {};
        XGetErrorText (display, event->error_code, text, (int) sizeof (text));
        fprintf (stderr, "X error (ignored, as a host does): %s, request %d\n", text, (int) event->request_code);
    }
    return 0;
}

/** A display without a window manager (a bare virtual one) has never had the
    window-manager atoms created. JUCE only looks them up, X refuses a
    property named by a missing atom, and the refusal ends the process as soon
    as a window or menu opens. This creates them, and the returned connection
    must stay open (close it at exit) so the server does not reset and forget
    them. Also installs logXError. Returns nullptr without a display. */
inline Display* createWindowManagerAtoms()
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

} // namespace corvane::test
