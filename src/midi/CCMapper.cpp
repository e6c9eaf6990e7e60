#include "midi/CCMapper.h"

namespace velm
{
namespace
{
const juce::Identifier ccProperty { "cc" };

// 1/127: 0 gives the bottom of a parameter's range, 127 the top.
constexpr float controllerScale = 0.007874016f;
} // namespace

// One reader at a time: the host never runs processBlock on two threads at
// once, and only the audio thread reads snapshots.
CCMapper::ScopedRead::ScopedRead (const CCMapper& owner) noexcept : mapper (owner)
{
    // The increment must be ordered before the load of the pointer, so an
    // editor that sees an even count after publishing knows this read will
    // pick up the new snapshot.
    mapper.readCount.fetch_add (1, std::memory_order_seq_cst);
    snapshot = mapper.published.load (std::memory_order_seq_cst);
}

CCMapper::ScopedRead::~ScopedRead()
{
    mapper.readCount.fetch_add (1, std::memory_order_release);
}

CCMapper::CCMapper (juce::AudioProcessorValueTreeState& t)
    : tree (t), published (new Snapshot())
{
}

CCMapper::~CCMapper()
{
    // The processor stops audio before it is destroyed: no read can be running.
    delete published.load();
}

//==============================================================================
void CCMapper::processMidi (const juce::MidiBuffer& midi) noexcept
{
    if (midi.isEmpty())
        return; // most blocks: no need to clear the table below

    std::array<int, numControllers> latest;
    latest.fill (-1);
    int lastReceived = -1;

    for (const auto event : midi)
    {
        // A control change shorter than three bytes has no value to read.
        if (event.numBytes < 3 || (event.data[0] & 0xf0) != 0xb0)
            continue;

        const int controller = event.data[1];
        if (controller >= numControllers || controller == allNotesOff)
            continue;

        latest[(size_t) controller] = event.data[2];
        lastReceived = controller;
    }

    if (lastReceived < 0)
        return;

    lastCC.store (lastReceived, std::memory_order_relaxed);

    const ScopedRead read (*this);
    const auto& snapshot = read.get();
    if (snapshot.targets.empty())
        return;

    for (int controller = 0; controller < numControllers; ++controller)
        if (latest[(size_t) controller] >= 0)
            apply (snapshot, controller, latest[(size_t) controller]);
}

void CCMapper::applyControllerValue (int controller, int value) noexcept
{
    if (! juce::isPositiveAndBelow (controller, numControllers))
        return;

    const ScopedRead read (*this);
    apply (read.get(), controller, value);
}

void CCMapper::apply (const Snapshot& snapshot, int controller, int value) noexcept
{
    // Data bytes above 127 only come from malformed MIDI; the host is never
    // told a value outside 0..1.
    const auto normalised = juce::jlimit (0.0f, 1.0f, (float) value * controllerScale);

    const auto begin = snapshot.first[(size_t) controller];
    const auto end = snapshot.first[(size_t) controller + 1];
    for (auto i = begin; i < end; ++i)
    {
        auto* parameter = snapshot.targets[(size_t) i];
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (normalised);
        parameter->endChangeGesture();
    }
}

//==============================================================================
void CCMapper::assignLastCC (const juce::String& parameterID)
{
    // The ID becomes an XML tag when the map is saved.
    if (! juce::XmlElement::isValidXmlName (parameterID))
        return;

    const juce::ScopedLock lock (mapLock);
    auto child = mapTree.getChildWithName (parameterID);
    if (! child.isValid())
    {
        child = juce::ValueTree (parameterID);
        mapTree.appendChild (child, nullptr);
    }
    child.setProperty (ccProperty, lastCC.load (std::memory_order_relaxed), nullptr);
    publish();
}

void CCMapper::clearMapping (const juce::String& parameterID)
{
    if (! juce::XmlElement::isValidXmlName (parameterID))
        return;

    const juce::ScopedLock lock (mapLock);
    const auto child = mapTree.getChildWithName (parameterID);
    if (! child.isValid())
        return;

    mapTree.removeChild (child, nullptr);
    publish();
}

void CCMapper::clearAll()
{
    const juce::ScopedLock lock (mapLock);
    mapTree.removeAllChildren (nullptr);
    publish();
}

bool CCMapper::loadMap (const juce::XmlElement& element)
{
    if (! element.hasTagName (mapTag))
        return false;

    auto loaded = juce::ValueTree::fromXml (element);
    if (! loaded.isValid())
        return false;

    // Only the mappings are taken. The tag is matched ignoring case and a
    // hand-edited file may put attributes on the root; either would otherwise
    // be saved with every session and survive "clear all".
    juce::ValueTree map (mapTag);
    for (const auto& mapping : loaded)
        map.appendChild (mapping.createCopy(), nullptr);

    const juce::ScopedLock lock (mapLock);
    mapTree = map;
    publish();
    return true;
}

std::unique_ptr<juce::XmlElement> CCMapper::createMapXml() const
{
    const juce::ScopedLock lock (mapLock);
    return mapTree.createXml();
}

juce::ValueTree CCMapper::getMapTree() const
{
    const juce::ScopedLock lock (mapLock);
    return mapTree.createCopy();
}

//==============================================================================
std::unique_ptr<CCMapper::Snapshot> CCMapper::buildSnapshot() const
{
    // Counting sort by controller keeps map order within each controller,
    // which is the order in which the parameters are set.
    std::vector<std::pair<int, juce::RangedAudioParameter*>> resolved;
    resolved.reserve ((size_t) mapTree.getNumChildren());

    for (const auto& child : mapTree)
    {
        const int controller = child.getProperty (ccProperty);
        if (! juce::isPositiveAndBelow (controller, numControllers))
            continue; // -1 (learnt before any controller arrived) and other numbers never match

        if (auto* parameter = tree.getParameter (child.getType().toString()))
            resolved.emplace_back (controller, parameter);
    }

    auto snapshot = std::make_unique<Snapshot>();
    for (const auto& entry : resolved)
        ++snapshot->first[(size_t) entry.first + 1];
    for (int controller = 0; controller < numControllers; ++controller)
        snapshot->first[(size_t) controller + 1] += snapshot->first[(size_t) controller];

    snapshot->targets.resize (resolved.size());
    auto next = snapshot->first;
    for (const auto& entry : resolved)
        snapshot->targets[(size_t) next[(size_t) entry.first]++] = entry.second;

    return snapshot;
}

void CCMapper::publish()
{
    auto* replaced = published.exchange (buildSnapshot().release(), std::memory_order_seq_cst);
    retired.push_back ({ std::unique_ptr<Snapshot> (replaced), readCount.load (std::memory_order_seq_cst) });
    freeUnreachableSnapshots();
}

void CCMapper::freeUnreachableSnapshots()
{
    // A snapshot retired while the count was even cannot be reached: a read
    // that starts later loads the newer pointer. One retired during a read
    // (odd count) is free once the count has moved on, i.e. that read ended.
    const auto now = readCount.load (std::memory_order_acquire);
    std::erase_if (retired, [now] (const RetiredSnapshot& r)
                   { return (r.readCountWhenRetired & 1) == 0 || r.readCountWhenRetired != now; });
}

} // namespace velm
