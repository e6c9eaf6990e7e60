/*
 * Builds a table of parameters once, then answers ID queries from a hash map, passing non-ASCII
 * IDs to the tree kept by build().
 */
#include "processor/ParameterLookup.h"

namespace corvane
{
namespace
{
bool isPlainAscii (const juce::String& text)
{
    // The cast matters where char is signed: bytes from 0x80 up would be negative and pass as
    // ASCII.
    for (auto* c = text.toRawUTF8(); *c != 0; ++c)
        if ((unsigned char) *c >= 0x80)
            return false;
    return true;
}
} // namespace

void ParameterLookup::build (juce::AudioProcessorValueTreeState& treeToUse, const juce::Array<juce::AudioProcessorParameter*>& parameters)
{
    tree = &treeToUse;
    entries.clear();
    indices.clear();

    for (auto* p : parameters)
    {
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (p);
        if (parameter == nullptr)
            continue;

        auto* rawValue = treeToUse.getRawParameterValue (parameter->paramID);
        jassert (rawValue != nullptr && isPlainAscii (parameter->paramID));
        // The size is read before the push, so the first parameter kept gets 0; skipped ones take
        // no position.
        indices.emplace (parameter->paramID, (int) entries.size());
        entries.push_back ({ parameter, rawValue });
    }
}

int ParameterLookup::indexOf (const juce::String& id) const
{
    if (isPlainAscii (id))
    {
        const auto found = indices.find (id);
        return found == indices.end() ? -1 : found->second;
    }

    if (tree == nullptr)
        return -1;

    auto* parameter = tree->getParameter (id);
    if (parameter == nullptr)
        return -1;

    // Searches by the found parameter's own ID, since the bytes of `id` may differ from the stored
    // key.
    const auto found = indices.find (static_cast<juce::RangedAudioParameter*> (parameter)->paramID);
    return found == indices.end() ? -1 : found->second;
}

} // namespace corvane
