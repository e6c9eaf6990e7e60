#include "processor/CorvaneAudioProcessor.h"
#include "processor/UntrustedXml.h"

#include <cstring>

namespace
{
const juce::String metadataTag { "Preset_Metadata" };
const juce::String presetNameAttribute { "Preset_Name" };

constexpr int headerSize = 8;                  // magic number, then the text's byte count
constexpr juce::uint32 binaryXmlMagic = 0x21324356; // "VC2!"

/** Checked before the XML reader sees anything. The header's count must be
    the length of the text up to its terminating zero: a count beyond the
    data means the blob was cut short, one that ends early or runs past the
    zero means the header lies, even when what it delimits happens to parse
    (the reader accepts a document without its final '>'). The zero itself
    may be missing. The text must be UTF-8, as this plug-in writes it (the
    reader steps over the end of a text that stops inside a character), and
    safe for the reader. */
bool isWellFormedBlob (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= headerSize)
        return false;

    const auto* bytes = static_cast<const char*> (data);
    const auto available = (size_t) sizeInBytes - headerSize;
    const auto length = (size_t) juce::ByteOrder::littleEndianInt (bytes + 4);
    const auto* text = bytes + headerSize;

    return juce::ByteOrder::littleEndianInt (bytes) == binaryXmlMagic
        && length > 0 && length <= available
        && std::memchr (text, 0, length) == nullptr
        && (length == available || text[length] == 0)
        && juce::CharPointer_UTF8::isValidString (text, (int) length)
        && corvane::isSafeXmlText (text, length);
}
} // namespace

void CorvaneAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto xml = parameters.copyState().createXml();
    if (xml == nullptr)
        return;

    if (auto map = ccMapper->createMapXml())
        xml->addChildElement (map.release());

    auto* metadata = xml->createNewChildElement (metadataTag);
    metadata->setAttribute (presetNameAttribute, currentPresetName);

    copyXmlToBinary (*xml, destData);
}

void CorvaneAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (! isWellFormedBlob (data, sizeInBytes))
        return;

    auto xml = getXmlFromBinary (data, sizeInBytes);
    if (xml == nullptr)
        return;

    // Both extra children are taken out before anything changes, so the
    // restore either applies all three parts or none.
    std::unique_ptr<juce::XmlElement> map, metadata;
    if (auto* child = xml->getChildByName (velm::CCMapper::mapTag))
    {
        xml->removeChildElement (child, false);
        map.reset (child);
    }
    if (auto* child = xml->getChildByName (metadataTag))
    {
        xml->removeChildElement (child, false);
        metadata.reset (child);
    }

    const auto state = juce::ValueTree::fromXml (*xml);
    if (! state.isValid())
        return;

    // The map reaches the audio thread as a new snapshot (see CCMapper), the
    // parameters through their atomic values as the tree is replaced.
    if (map != nullptr)
        ccMapper->loadMap (*map);

    if (metadata != nullptr)
        currentPresetName = metadata->getStringAttribute (presetNameAttribute);

    parameters.replaceState (state);
}
