#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace velm
{

/** Makes a control mappable to a MIDI controller: Alt-click opens a menu
    whose choice is left in a flag and announced with a change message, for
    the MIDI map interface to act on. */
class MIDITarget : public juce::ChangeBroadcaster
{
public:
    virtual ~MIDITarget();

    static constexpr int assignItemID = 1;
    static constexpr int clearItemID = 2;

    /** Shows "ASSIGN TO LAST CC" / "CLEAR CC MAPPING" at the mouse. The menu
        runs asynchronously: a modal loop inside a host's event loop is a
        classic way to hang a Linux host. */
    void showMidiMenu();

    /** What a menu choice does; 0 (dismissed) or an unknown ID does nothing. */
    void handleMidiMenuResult (int result);

    juce::String paramID;
    bool assignRequested = false;
    bool clearRequested = false;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (MIDITarget)
};

} // namespace velm
