#include "processor/CorvaneAudioProcessor.h"
#include "processor/UntrustedXml.h"

#include <cstring>
#include <vector>

namespace
{
const juce::String metadataTag { "Preset_Metadata" };
const juce::String presetNameAttribute { "Preset_Name" };
const juce::String programAttribute { "Program" };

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
    metadata->setAttribute (programAttribute, getCurrentProgram());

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
    // restore either applies all three parts or none. This plug-in writes one
    // of each; of several, the first is used and the others go, as they would
    // otherwise stay among the parameters and be saved back as a second map
    // or metadata, which the next restore would read in their place.
    auto takeFirst = [&xml] (const juce::String& tag)
    {
        std::unique_ptr<juce::XmlElement> first;
        while (auto* child = xml->getChildByName (tag))
        {
            xml->removeChildElement (child, false);
            if (first == nullptr)
                first.reset (child);
            else
                delete child;
        }
        return first;
    };
    const auto map = takeFirst (velm::CCMapper::mapTag);
    const auto metadata = takeFirst (metadataTag);

    const auto state = juce::ValueTree::fromXml (*xml);
    if (! state.isValid())
        return;

    // The map reaches the audio thread as a new snapshot (see CCMapper), the
    // parameters through their atomic values as the tree is replaced.
    if (map != nullptr)
        ccMapper->loadMap (*map);

    if (metadata != nullptr)
    {
        currentPresetName = metadata->getStringAttribute (presetNameAttribute);

        // The program the session had chosen. Older states do not say; the
        // current program then stays.
        const auto program = metadata->getIntAttribute (programAttribute, -1);
        if (metadata->hasAttribute (programAttribute) && juce::isPositiveAndBelow (program, numPrograms))
            currentProgram = program;
    }

    // A host choosing the current program again after a restore finds it
    // chosen already and keeps the session's values.
    programChosen = true;

    replaceParameterState (state);
}

namespace
{
/** What a parameter holds once the parameter tree has given it a restored
    value: the tree passes a value that differs from the current one through
    the parameter's mapping (snapped, clamped, not-a-number to the default)
    and reads back what the parameter took. */
float heldAfterRestoring (const juce::RangedAudioParameter& parameter, float restored, float current)
{
    if (restored == current)
        return current;

    const auto taken = parameter.convertFrom0to1 (parameter.convertTo0to1 (restored));
    return parameter.convertFrom0to1 (parameter.convertTo0to1 (taken));
}

/** A value as the tree gives it as a float; text (all of a file's values)
    through the reader that copes with any exponent. */
float restoredNumber (const juce::var& value)
{
    return value.isString() ? (float) corvane::readUntrustedNumber (value.toString()) : (float) value;
}
} // namespace

void CorvaneAudioProcessor::replaceParameterState (const juce::ValueTree& newState)
{
    // A parameter takes a restored value clamped to its range and snapped to
    // its step (a number it cannot hold gives its default), but the tree
    // would keep the text it was given, so the next save would carry a value
    // the instance never had. Before the tree is shared, each parameter's
    // child is given the value the parameter will hold. Where several
    // children name the same parameter (with any tag: the parameter tree
    // links them by ID alone), the last is the one that counts; the earlier
    // ones would go on carrying stale values, so they go. A parameter the
    // state does not name takes its default, as the parameter tree gives it,
    // and gets a child saying so: a preset naming a few parameters then
    // sounds the same whatever was loaded before it.
    // All of this happens to the new tree alone: the live one is only
    // replaced, under the parameter tree's own lock.
    static const juce::Identifier idAttribute { "id" }, valueAttribute { "value" }, parameterType { "PARAM" };
    auto state = newState;
    std::vector<bool> seen ((size_t) parameterLookup.size(), false);
    for (auto index = state.getNumChildren(); --index >= 0;)
    {
        auto child = state.getChild (index);
        const auto found = parameterLookup.indexOf (child.getProperty (idAttribute).toString());
        if (found < 0)
            continue;

        if (seen[(size_t) found])
        {
            state.removeChild (index, nullptr);
            continue;
        }
        seen[(size_t) found] = true;

        const auto& [parameter, rawValue] = parameterLookup[found];
        const auto restored = child.hasProperty (valueAttribute)
                                  ? restoredNumber (child.getProperty (valueAttribute))
                                  : parameter->convertFrom0to1 (parameter->getDefaultValue());
        child.setProperty (valueAttribute, heldAfterRestoring (*parameter, restored, rawValue->load()), nullptr);
    }

    for (int i = 0; i < parameterLookup.size(); ++i)
    {
        if (seen[(size_t) i])
            continue;

        const auto& [parameter, rawValue] = parameterLookup[i];
        juce::ValueTree child (parameterType);
        child.setProperty (idAttribute, parameter->paramID, nullptr);
        const auto defaultValue = parameter->convertFrom0to1 (parameter->getDefaultValue());
        child.setProperty (valueAttribute, heldAfterRestoring (*parameter, defaultValue, rawValue->load()), nullptr);
        state.appendChild (child, nullptr);
    }

    parameters.replaceState (state);

    // Values that did not change send the host nothing of their own.
    valuesToAnnounce.store (true);
}
