#pragma once

#include "modulation/ModulationMatrix.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace corvane::test
{

/** The smallest AudioProcessor that can own a parameter tree, so modules and
    modulators can create their parameters in tests without the plug-in. */
class TestProcessor : public juce::AudioProcessor
{
public:
    TestProcessor() : juce::AudioProcessor (BusesProperties()
                                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)) {}

    const juce::String getName() const override { return "Test"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    double getTailLengthSeconds() const override { return 0.0; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    juce::UndoManager undoManager;
    juce::AudioProcessorValueTreeState tree { *this, &undoManager };
};

/** A modulation source whose value the test sets directly. */
class FixedSource : public velm::Modulator
{
public:
    using velm::Modulator::Modulator;
    void prepare (double, int) override {}
    void advanceSample() override {}
    void set (float newValue) { value = newValue; }
};

/** Sets a parameter of the tree to a real (unnormalised) value, as a host would. */
inline void setParameter (juce::AudioProcessorValueTreeState& tree, const juce::String& id, float realValue)
{
    auto* parameter = tree.getParameter (id);
    jassert (parameter != nullptr);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (realValue));
}

} // namespace corvane::test
