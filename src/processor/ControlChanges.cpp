#include "processor/CorvaneAudioProcessor.h"

void CorvaneAudioProcessor::handleControlChanges (const juce::MidiBuffer& midi)
{
    ccMapper->processMidi (midi);
}
