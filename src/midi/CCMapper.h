#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace velm
{

/** Maps MIDI control changes to parameters and remembers the last controller
    received, for learning. The map is edited on the message thread and read
    by the audio thread.

    The ValueTree map is the master copy and lives on the non-audio side only,
    guarded by a lock that the audio thread never takes. Every change rebuilds
    an immutable Snapshot (resolved parameter pointers grouped by controller,
    in map order) and publishes it through an atomic pointer. The audio thread
    brackets each use of a snapshot with two increments of a read counter
    (odd while it reads); the editing side frees a replaced snapshot only once
    that counter shows no read that could have picked it up is still running,
    otherwise it keeps it on a retired list and frees it at a later edit. So
    the audio thread never locks, waits, allocates or frees, and never sees a
    half-edited map; edits never wait for the audio thread either. */
class CCMapper
{
public:
    static constexpr const char* mapTag = "Corvane_MIDI_MAP";
    static constexpr int numControllers = 128;
    static constexpr int allNotesOff = 123;

    explicit CCMapper (juce::AudioProcessorValueTreeState& tree);
    ~CCMapper();

    /** Audio thread, once per block: applies the last value of every
        controller received in the block to the parameters mapped to it. */
    void processMidi (const juce::MidiBuffer& midi) noexcept;

    /** Audio thread: sets every parameter mapped to a controller from a 7-bit value. */
    void applyControllerValue (int controller, int value) noexcept;

    // Message thread, or whichever thread the host restores state on; never
    // the audio thread.
    void assignLastCC (const juce::String& parameterID);
    void clearMapping (const juce::String& parameterID);
    void clearAll();
    bool loadMap (const juce::XmlElement& element);

    /** The map as XML (root tagged mapTag, one child per mapped parameter). */
    std::unique_ptr<juce::XmlElement> createMapXml() const;

    /** A deep copy of the map: the map itself is changed only through the
        calls above, which keep the audio thread's copy in step. */
    juce::ValueTree getMapTree() const;

    int getLastCC() const noexcept { return lastCC.load (std::memory_order_relaxed); }

private:
    struct Snapshot
    {
        // Targets of controller n: targets[first[n]] up to targets[first[n + 1]], in map order.
        std::array<int, numControllers + 1> first {};
        std::vector<juce::RangedAudioParameter*> targets;
    };

    /** Brackets the audio thread's use of the published snapshot. */
    class ScopedRead
    {
    public:
        explicit ScopedRead (const CCMapper& owner) noexcept;
        ~ScopedRead();
        const Snapshot& get() const noexcept { return *snapshot; }

    private:
        const CCMapper& mapper;
        const Snapshot* snapshot;
    };

    struct RetiredSnapshot
    {
        std::unique_ptr<Snapshot> snapshot;
        std::uint64_t readCountWhenRetired;
    };

    static void apply (const Snapshot& snapshot, int controller, int value) noexcept;

    std::unique_ptr<Snapshot> buildSnapshot() const;
    void publish();
    void freeUnreachableSnapshots();

    juce::AudioProcessorValueTreeState& tree;

    mutable juce::CriticalSection mapLock; // guards mapTree and retired; never taken by the audio thread
    juce::ValueTree mapTree { mapTag };
    std::vector<RetiredSnapshot> retired;

    std::atomic<Snapshot*> published;
    mutable std::atomic<std::uint64_t> readCount { 0 }; // odd while the audio thread reads a snapshot
    std::atomic<int> lastCC { -1 };

    JUCE_DECLARE_NON_COPYABLE (CCMapper)
};

} // namespace velm
