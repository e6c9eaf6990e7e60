#include "editor/widgets/CCMapperUIManager.h"

#include "editor/widgets/MIDITarget.h"
#include "processor/UntrustedXml.h"

namespace velm
{

CCMapperUIManager::CCMapperUIManager (CCMapper* mapper) : ccMapper (mapper) {}

CCMapperUIManager::~CCMapperUIManager() = default;

void CCMapperUIManager::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    auto* target = dynamic_cast<MIDITarget*> (source);
    if (target == nullptr || ccMapper == nullptr)
        return;

    if (target->assignRequested)
    {
        target->assignRequested = false;
        ccMapper->assignLastCC (target->paramID);
    }
    else if (target->clearRequested)
    {
        target->clearRequested = false;
        ccMapper->clearMapping (target->paramID);
    }
}

juce::File CCMapperUIManager::getStartFolder()
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
}

juce::String CCMapperUIManager::getFilePattern()
{
    return juce::String ("*.") + mapFileExtension;
}

void CCMapperUIManager::saveMidiMap()
{
    // Asynchronous: a modal loop inside a host's event loop can hang it.
    chooser = std::make_unique<juce::FileChooser> ("SAVE MIDI MAP", getStartFolder(), getFilePattern(), true);
    chooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                              | juce::FileBrowserComponent::warnAboutOverwriting,
                          [this] (const juce::FileChooser& fc)
                          {
                              if (fc.getResults().isEmpty())
                                  return;
                              writeMapFile (fc.getResult());
                          });
}

void CCMapperUIManager::loadMidiMap()
{
    chooser = std::make_unique<juce::FileChooser> ("LOAD MIDI MAP", getStartFolder(), getFilePattern(), true);
    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                          [this] (const juce::FileChooser& fc)
                          {
                              if (fc.getResults().isEmpty())
                                  return;
                              readMapFile (fc.getResult());
                          });
}

bool CCMapperUIManager::writeMapFile (const juce::File& file) const
{
    if (ccMapper == nullptr || file == juce::File())
        return false;

    const auto xml = ccMapper->createMapXml();
    if (xml == nullptr)
        return false;

    juce::XmlElement::TextFormat format;
    format.dtd = {};
    return xml->writeTo (file, format);
}

bool CCMapperUIManager::readMapFile (const juce::File& file)
{
    if (ccMapper == nullptr)
        return false;

    // Map files come from anywhere: read strictly, never by JUCE's reader alone.
    const auto xml = corvane::parseUntrustedXmlFile (file);
    return xml != nullptr && ccMapper->loadMap (*xml);
}

} // namespace velm
