#include "processor/CorvaneAudioProcessor.h"

void CorvaneAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    if (auto xml = parameters.copyState().createXml())
    {
        auto* metadata = xml->createNewChildElement ("Preset_Metadata");
        metadata->setAttribute ("Preset_Name", currentPresetName);
        copyXmlToBinary (*xml, destData);
    }
}

void CorvaneAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    auto xml = getXmlFromBinary (data, sizeInBytes);
    if (xml == nullptr)
        return;

    if (auto* metadata = xml->getChildByName ("Preset_Metadata"))
    {
        currentPresetName = metadata->getStringAttribute ("Preset_Name");
        xml->removeChildElement (metadata, true);
    }

    parameters.replaceState (juce::ValueTree::fromXml (*xml));
}
