#include "processor/CorvaneAudioProcessor.h"

int CorvaneAudioProcessor::getNumPrograms()
{
    // An LV2 bundle's program list is written once, when the bundle is built,
    // from the build machine's folder, and would go stale the moment a user
    // changes theirs; LV2 hosts pass program changes on as MIDI instead. So
    // the LV2 lists none, and program changes still reach every preset.
    if (wrapperType == wrapperType_LV2)
        return 0;

    return numPrograms;
}

int CorvaneAudioProcessor::getCurrentProgram()
{
    return currentProgram.load (std::memory_order_relaxed);
}

const juce::String CorvaneAudioProcessor::getProgramName (int index)
{
    // Names follow the folder as it is now; the count stays as the instance
    // found it, since hosts list programs once.
    if (midiPresetFiles.isEmpty())
        return index == 0 ? juce::String (noProgramsName) : juce::String();

    if (! juce::isPositiveAndBelow (index, midiPresetFiles.size()))
        return {};

    return midiPresetFiles[index].upToLastOccurrenceOf (presetExtension, false, true);
}

void CorvaneAudioProcessor::setCurrentProgram (int index)
{
    // Choosing the program already chosen loads nothing: a host re-selects it
    // after restoring a session, which must keep the session's own values.
    if (! juce::isPositiveAndBelow (index, numPrograms) || (programChosen.load() && index == currentProgram.load()))
        return;

    currentProgram = index;
    programChosen = true;

    // As a program change that arrives with the audio loads it.
    loadMidiPreset (index);
}
