#include "common/PluginState.h"

namespace corvane::hosting
{

namespace
{
// JUCE's VST3 hosting keeps the component's state, base64-encoded, in a
// child of this element.
const juce::String hostStateTag { "VST3PluginState" };
const juce::String componentTag { "IComponent" };
} // namespace

juce::MemoryBlock getComponentState (juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock wrapped;
    instance.getStateInformation (wrapped);

    juce::MemoryBlock component;
    if (auto xml = juce::AudioProcessor::getXmlFromBinary (wrapped.getData(), (int) wrapped.getSize()))
        if (auto* child = xml->getChildByName (componentTag))
            component.fromBase64Encoding (child->getAllSubText());

    return component;
}

void setComponentState (juce::AudioPluginInstance& instance, const juce::MemoryBlock& state)
{
    juce::XmlElement xml (hostStateTag);
    xml.createNewChildElement (componentTag)->addTextElement (state.toBase64Encoding());

    juce::MemoryBlock wrapped;
    juce::AudioProcessor::copyXmlToBinary (xml, wrapped);
    instance.setStateInformation (wrapped.getData(), (int) wrapped.getSize());
}

PresetState presetFileToState (const juce::File& presetFile)
{
    PresetState result;

    if (! presetFile.existsAsFile())
    {
        result.error = "cannot read preset " + presetFile.getFullPathName() + ": no such file";
        return result;
    }

    auto xml = juce::XmlDocument::parse (presetFile);
    if (xml == nullptr)
    {
        result.error = "cannot use preset " + presetFile.getFullPathName() + ": it is not an XML preset file";
        return result;
    }

    juce::AudioProcessor::copyXmlToBinary (*xml, result.state);
    return result;
}

} // namespace corvane::hosting
