#include "processor/CorvaneAudioProcessor.h"
#include "processor/UntrustedXml.h"

namespace
{
const juce::String loadErrorText { "Invalid preset file supplied, could not load preset." };
const juce::String saveDataErrorText { "Invalid preset data supplied, failed to save preset." };
const juce::String writeErrorText { "Could not write preset to file." };
} // namespace

juce::File CorvaneAudioProcessor::getPresetsDirectory()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Velmora")
        .getChildFile ("Presets")
        .getChildFile ("Corvane");
}

juce::File CorvaneAudioProcessor::getMidiPresetsDirectory()
{
    return getPresetsDirectory().getChildFile ("MIDI");
}

juce::File CorvaneAudioProcessor::getUserDefaultPresetFile()
{
    return getPresetsDirectory().getChildFile (juce::String ("User_Default") + presetExtension);
}

void CorvaneAudioProcessor::createPresetDirectories()
{
    // A failure leaves the preset lists empty; construction carries on.
    getMidiPresetsDirectory().createDirectory();
}

juce::String CorvaneAudioProcessor::loadPresetFile (const juce::File& file)
{
    if (! file.existsAsFile())
        return loadErrorText;

    auto xml = corvane::parseUntrustedXmlFile (file);
    if (xml == nullptr)
        return loadErrorText;

    replaceParameterState (juce::ValueTree::fromXml (*xml));
    return {};
}

juce::String CorvaneAudioProcessor::savePresetFile (const juce::ValueTree& state, const juce::File& file)
{
    auto xml = state.createXml();
    if (xml == nullptr)
        return saveDataErrorText;

    juce::XmlElement::TextFormat format;
    format.dtd = " ";
    format.customEncoding = "UTF-8";
    format.lineWrapLength = 60;

    return xml->writeTo (file, format) ? juce::String() : writeErrorText;
}

void CorvaneAudioProcessor::loadInitialPreset (const juce::String& presetName)
{
    const auto userDefault = getUserDefaultPresetFile();
    if (userDefault.existsAsFile())
    {
        loadPresetFile (userDefault);
        currentPresetFile = userDefault.getFullPathName();
        currentPresetName = "User_Default";
        return;
    }

    if (presetName.isEmpty())
        return;

    const auto named = getPresetsDirectory().getChildFile (presetName + presetExtension);
    if (named.existsAsFile())
    {
        loadPresetFile (named);
        currentPresetFile = named.getFullPathName();
        currentPresetName = presetName;
    }
}

juce::StringArray CorvaneAudioProcessor::listMidiPresetFiles()
{
    juce::StringArray names;
    const auto folder = getMidiPresetsDirectory();
    if (! folder.isDirectory())
        return names;

    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, juce::String ("*") + presetExtension))
        names.add (file.getFileName());

    names.sortNatural();
    return names;
}

void CorvaneAudioProcessor::refreshMidiPresetFiles()
{
    auto names = listMidiPresetFiles();
    const juce::ScopedLock lock (getCallbackLock());
    midiPresetFiles.swapWith (names);
}

juce::File CorvaneAudioProcessor::getMidiPresetFile (int index) const
{
    if (index < 0 || index > midiPresetFiles.size())
        return {};

    // An index equal to the list size names the folder itself, which no
    // caller loads because it is a directory.
    return getMidiPresetsDirectory().getChildFile (midiPresetFiles[index]);
}

void CorvaneAudioProcessor::completePendingProgramChange()
{
    if (! pendingProgramChange.load())
        return;

    loadMidiPreset (pendingProgram.load());
    pendingProgramChange = false;
}

void CorvaneAudioProcessor::loadMidiPreset (int index)
{
    const auto file = getMidiPresetFile (index);
    if (file != juce::File() && file.existsAsFile())
    {
        loadPresetFile (file);
        resetSignalState();
        currentPresetName = file.getFileNameWithoutExtension();
        currentPresetFile = file.getFullPathName();
    }
}
