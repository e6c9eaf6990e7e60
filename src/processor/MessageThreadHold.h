#pragma once

#include <juce_events/juce_events.h>

namespace corvane
{

/** Keeps the message thread from dispatching anything while an object is
    built on another thread, from this hold's construction until release().

    Hosts may build an instance on a thread of their own while the plug-in's
    message thread runs (JUCE's VST3 and LV2 clients on Linux run one of
    their own). The parameter tree starts its timer before the first
    parameter is added, and that timer walks the parameters: left to run, it
    can fire on the message thread while the building thread is still adding
    to them, which is a data race and can crash the host.

    The hold posts a message that waits until release() (or the
    destructor), so every message posted after it, the timer's callbacks
    included, waits too. The building thread itself never waits for the
    message thread: if that thread is busy or blocked (on the host, say),
    the hold's message is simply dispatched later, and passes at once once
    released. On the message thread itself, or with no message manager,
    there is nothing to hold. */
class MessageThreadHold
{
public:
    MessageThreadHold();
    ~MessageThreadHold();

    /** Lets the message thread go on. Safe to call more than once. */
    void release() noexcept;

    /** Whether this hold posted its message (it was made off the message
        thread while a message manager existed). */
    bool isHolding() const noexcept { return gate != nullptr; }

    MessageThreadHold (const MessageThreadHold&) = delete;
    MessageThreadHold& operator= (const MessageThreadHold&) = delete;

private:
    struct Gate : juce::ReferenceCountedObject
    {
        juce::WaitableEvent opened { true };
    };

    juce::ReferenceCountedObjectPtr<Gate> gate;
};

} // namespace corvane
