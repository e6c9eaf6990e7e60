#pragma once

#include "processor/CorvaneAudioProcessor.h"

namespace corvane
{

/** JUCE's generic parameter editor, telling the processor while it is open. */
class GenericEditor : public juce::GenericAudioProcessorEditor
{
public:
    explicit GenericEditor (CorvaneAudioProcessor& p) : juce::GenericAudioProcessorEditor (p), processor (p)
    {
        processor.setEditorOpen (true);
    }

    ~GenericEditor() override { processor.setEditorOpen (false); }

private:
    CorvaneAudioProcessor& processor;
};

} // namespace corvane
