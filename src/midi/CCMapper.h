#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace velm
{

/** Maps MIDI control changes to parameters and remembers the last controller
    received, for learning. The map is edited on the message thread and read
    by the audio thread. */
class CCMapper
{
public:
    static constexpr const char* mapTag = "Corvane_MIDI_MAP";

    explicit CCMapper (juce::AudioProcessorValueTreeState& tree);
    ~CCMapper();

    /** Audio thread, once per block: applies the last value of every
        controller received in the block to the parameters mapped to it. */
    void processMidi (const juce::MidiBuffer& midi) noexcept;

    /** Sets every parameter mapped to a controller from a 7-bit value. */
    void applyControllerValue (int controller, int value) noexcept;

    // Message thread.
    void assignLastCC (const juce::String& parameterID);
    void clearMapping (const juce::String& parameterID);
    void clearAll();
    bool loadMap (const juce::XmlElement& element);

    /** The map as XML (root tagged mapTag, one child per mapped parameter). */
    std::unique_ptr<juce::XmlElement> createMapXml() const;

    const juce::ValueTree& getMapTree() const noexcept { return mapTree; }
    int getLastCC() const noexcept { return lastCC.load (std::memory_order_relaxed); }

private:
    juce::AudioProcessorValueTreeState& tree;
    juce::ValueTree mapTree { mapTag };
    std::atomic<int> lastCC { -1 };
};

} // namespace velm
