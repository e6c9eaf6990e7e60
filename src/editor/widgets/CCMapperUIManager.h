#pragma once

#include "midi/CCMapper.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace velm
{

/** Turns the controls' MIDI menu choices and the map-file commands into
    calls on the processor's CC mapper; it holds no map of its own. */
class CCMapperUIManager : public juce::ChangeListener
{
public:
    static constexpr const char* mapFileExtension = "cvcc";

    explicit CCMapperUIManager (CCMapper* mapper);
    ~CCMapperUIManager() override;

    /** A control's MIDI menu was used: assign its parameter to the last
        controller, or clear its mapping. One request per call, assign first. */
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    /** "SAVE MIDI MAP": asks for a file, then writeMapFile. */
    void saveMidiMap();

    /** "LOAD MIDI MAP": asks for a file, then readMapFile. */
    void loadMidiMap();

    /** Writes the map as XML; the name is used as given (no extension is
        added). Returns false when the file could not be written. */
    bool writeMapFile (const juce::File& file) const;

    /** Replaces the whole map with the file's. A file that is not XML, or
        XML of another kind, leaves the map as it was; returns whether the
        map was replaced. */
    bool readMapFile (const juce::File& file);

    /** The start folder and pattern the map choosers use. */
    static juce::File getStartFolder();
    static juce::String getFilePattern();

private:
    CCMapper* const ccMapper;
    std::unique_ptr<juce::FileChooser> chooser;

    JUCE_DECLARE_NON_COPYABLE (CCMapperUIManager)
};

} // namespace velm
