#pragma once

#include "editor/LayoutMetrics.h"
#include "editor/MainComponent.h"
#include "editor/look/VMLook.h"
#include "processor/CorvaneAudioProcessor.h"

/** The plug-in's window: one content component laid out at 840 × 660 and
    scaled as a whole to the window, which keeps that aspect ratio and
    remembers its scale in the preferences. */
class CorvaneAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    explicit CorvaneAudioProcessorEditor (CorvaneAudioProcessor&);
    ~CorvaneAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    Corvane::MainComponent& getContent() const noexcept { return *mainComponent; }

private:
    CorvaneAudioProcessor& processor;
    juce::SharedResourcePointer<velm::VMLook> look;
    Corvane::LayoutMetrics layout;
    std::unique_ptr<Corvane::MainComponent> mainComponent;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CorvaneAudioProcessorEditor)
};
