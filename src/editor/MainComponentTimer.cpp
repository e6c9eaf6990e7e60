#include "editor/MainComponent.h"

namespace Corvane
{

float MainComponent::modulationDepth (const juce::String& parameterID) const
{
    return (float) (double) processor.modsBuffer.getProperty (parameterID, 0.0);
}

namespace
{
    /** A synced box shows that its parameter is modulated by a green frame. */
    void highlight (velm::VelmComboBox& box, float depth)
    {
        const auto modulated = depth != 0.0f; // NaN counts as modulated: it is not zero
        if (modulated != box.isHighlighted())
            box.setHighlighted (modulated);
    }
} // namespace

// Ten times a second: the host's changes from the audio thread, and what
// attachments do not carry. Every step only touches a
// widget when what it shows changes, so an idle editor repaints only its scope.
void MainComponent::timerCallback()
{
    // A program change that arrived while this editor was open loads here.
    processor.completePendingProgramChange();

    // Host automation from the audio thread; the toggles below read the result.
    attachments.applyPendingChanges();

    refreshTimerState();

    // The audio thread's depths, as of its last block.
    processor.refreshModsBuffer();

    for (int j = 0; j < 3; ++j)
    {
        const auto d = [&] (const juce::StringArray& ids) { return modulationDepth (ids[j]); };
        pitchKnobs[j]->setArcAmount (d (processor.pitchShifterParamIDs[0]), false);
        pitchMixKnobs[j]->setArcAmount (d (processor.pitchShifterParamIDs[3]), false);
        const auto time = d (processor.delayParamIDs[0]);
        delayTimeKnobs[j]->setArcAmount (time, true);
        highlight (*delaySyncedTimeBoxes[j], time);
        delayMixKnobs[j]->setArcAmount (d (processor.delayParamIDs[4]), false);
        levelKnobs[j]->setArcAmount (d (processor.gainerParamIDs), true);
        panKnobs[j]->setArcAmount (d (processor.pannerParamIDs), false);
    }

    for (int k = 0; k < 4; ++k)
    {
        const auto rate = modulationDepth (processor.lfoParamIDs[0][k]);
        lfoRateKnobs[k]->setArcAmount (rate, true);
        lfoHighRateKnobs[k]->setArcAmount (rate, true);
        highlight (*lfoSyncedRateBoxes[k], rate);

        const auto waveModulated = modulationDepth (processor.lfoParamIDs[3][k]) != 0.0f;
        if (waveModulated != lfoDisplays[k]->active)
        {
            lfoDisplays[k]->active = waveModulated;
            lfoDisplays[k]->repaint();
        }
    }

    for (int m = 0; m < 3; ++m)
        macroKnobs[m]->setArcAmount (modulationDepth (processor.macroParamIDs[m]), false);

    cutoffKnob->setArcAmount (modulationDepth (processor.filterParamIDs[1]), true);
    resonanceKnob->setArcAmount (modulationDepth (processor.filterParamIDs[2]), false);
    dryWetKnob->setArcAmount (modulationDepth (processor.dryWetID), false);

    if (auto* gain = processor.parameters.getParameter (processor.globalGainID))
        gainValueLabel->setText (gain->getText (gain->getValue(), 512), juce::dontSendNotification);

    const auto presetName = processor.currentPresetName.toUpperCase();
    if (presetName != presetNameLabel->getText())
        presetNameLabel->setText (presetName, juce::dontSendNotification);

    if (scope->isScopeEnabled())
    {
        processor.copyScopeBuffer (scopePoints);
        scope->updateTrace (scopePoints.data(), (int) scopePoints.size());
    }
}

// Shared places, greyed chains and filter sends follow the toggles.
void MainComponent::refreshTimerState()
{
    for (int j = 0; j < 3; ++j)
    {
        const auto synced = delaySyncButtons[j]->getToggleState();
        delayTimeKnobs[j]->setVisible (! synced);
        delaySyncedTimeBoxes[j]->setVisible (synced);

        const auto off = bypassButtons[j]->getToggleState();
        if (off != appliedBypass[(size_t) j])
        {
            juce::Component* const controls[] = { pitchKnobs[j], sizeKnobs[j], pitchFeedbackKnobs[j], pitchMixKnobs[j],
                                                  delayTimeKnobs[j], delaySyncedTimeBoxes[j], delaySyncButtons[j], delayWideButtons[j],
                                                  delayFeedKnobs[j], delayMixKnobs[j], levelKnobs[j], panKnobs[j] };
            for (auto* control : controls)
                control->setEnabled (! off);
            appliedBypass[(size_t) j] = off;
        }
    }

    // In series a chain feeds the next one, so its own filter send means nothing.
    const auto feedsNext = [] (juce::Button& serial, juce::Button& nextBypass) { return serial.getToggleState() && ! nextBypass.getToggleState(); };
    filterSendButtons[0]->setVisible (! feedsNext (*chain2SerialModeButton, *bypassButtons[1]));
    filterSendButtons[1]->setVisible (! feedsNext (*chain3SerialModeButton, *bypassButtons[2]));

    for (int k = 0; k < 4; ++k)
    {
        const auto synced = lfoSyncButtons[k]->getToggleState();
        const auto high = lfoHighRateButtons[k]->getToggleState();
        lfoRateKnobs[k]->setVisible (! synced && ! high);
        lfoHighRateKnobs[k]->setVisible (! synced && high);
        lfoHighRateButtons[k]->setVisible (! synced);
        lfoSyncedRateBoxes[k]->setVisible (synced);
    }
}

} // namespace Corvane
