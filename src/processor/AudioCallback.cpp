#include <cmath>

#include "modules/EqualPowerCrossfade.h"
#include "modules/GainerModule.h"
#include "processor/CorvaneAudioProcessor.h"

void CorvaneAudioProcessor::prepareToPlay (double newSampleRate, int maximumBlockSize)
{
    if (! (newSampleRate > 0.0))
        return; // keep the last working preparation rather than divide by zero

    maximumBlockSize = juce::jmax (1, maximumBlockSize);
    sampleRate = newSampleRate;
    hostTempo.sampleRate = newSampleRate;
    tailSampleRate.store (newSampleRate, std::memory_order_relaxed);
    tailOutOfDate.store (true, std::memory_order_relaxed);

    for (auto& chain : chains)
        chain->prepare (newSampleRate, maximumBlockSize);
    filter->prepare (newSampleRate, maximumBlockSize);
    dcBlocker->prepare (newSampleRate, maximumBlockSize);
    for (int i = 0; i < modulationMatrix->getNumSources(); ++i)
        modulationMatrix->getSource (i).prepare (newSampleRate, maximumBlockSize);

    rampLength = (int) (newSampleRate * 0.001 * 60.0);
    prepared = true;
}

void CorvaneAudioProcessor::updateTempoFromHost()
{
    auto bpm = velm::HostTempoInfo::defaultBpm;
    if (auto* head = getPlayHead())
        if (const auto position = head->getPosition())
            if (const auto hostBpm = position->getBpm())
                bpm = *hostBpm;

    hostTempo.setTempo (bpm);

    // A synced delay's echoes follow the tempo, and so does the tail.
    if (hostTempo.barLengthMs != tailBarLengthMs.load (std::memory_order_relaxed))
    {
        tailBarLengthMs.store (hostTempo.barLengthMs, std::memory_order_relaxed);
        tailOutOfDate.store (true, std::memory_order_relaxed);
    }
}

void CorvaneAudioProcessor::handleProgramChanges (const juce::MidiBuffer& midi)
{
    int program = -1;
    for (const auto metadata : midi)
        if (metadata.numBytes >= 2 && (metadata.data[0] & 0xf0) == 0xc0)
            program = metadata.data[1];

    if (program < 0)
        return;

    // The host's program list follows, as far as it reaches.
    if (program < numPrograms)
    {
        currentProgram.store (program, std::memory_order_relaxed);
        programChosen.store (true, std::memory_order_relaxed);
    }

    if (editorOpen.load())
    {
        pendingProgram = program;
        pendingProgramChange = true;
        return;
    }

    // With no editor to hand the load to, the preset is loaded right here,
    // with processing suspended around it.
    suspendProcessing (true);
    const auto file = getMidiPresetFile (program);
    if (file != juce::File() && file.existsAsFile())
    {
        loadPresetFile (file);
        resetSignalState();
    }
    suspendProcessing (false);
}

void CorvaneAudioProcessor::performPendingReset() noexcept
{
    // A plain load first: the locked exchange is only paid when a reset is due.
    if (! resetRequested.load (std::memory_order_acquire) || ! resetRequested.exchange (false, std::memory_order_acq_rel))
        return;

    for (auto& chain : chains)
        chain->reset();
    filter->reset();
    dcBlocker->reset();
}

void CorvaneAudioProcessor::resetSoundCompletely() noexcept
{
    resetRequested.store (false, std::memory_order_relaxed);

    for (auto& chain : chains)
        chain->resetCompletely();
    filter->resetCompletely();
    dcBlocker->resetCompletely();
    modulationMatrix->restartSources();

    dryWetRamp.setTarget (dryWet->load (std::memory_order_relaxed), 0);
    gainRamp.setTarget (globalGain->load (std::memory_order_relaxed), 0);
}

void CorvaneAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;

    const auto numSamples = buffer.getNumSamples();
    const auto numChannels = juce::jmin (getTotalNumInputChannels(), buffer.getNumChannels(), 2);

    if (! prepared || numSamples <= 0 || numChannels <= 0)
        return; // nothing to do yet: the input passes unchanged

    updateTempoFromHost();
    if (! midi.isEmpty()) // most blocks
    {
        handleProgramChanges (midi);
        handleControlChanges (midi);
    }
    performPendingReset();

    auto& matrix = *modulationMatrix;
    // Depths only move with the matrix parameters, which update() re-reads
    // only when one of them changed.
    if (matrix.update())
        for (int row = 0; row < numModulationTargets; ++row)
            modulationDepths[(size_t) row].store (matrix.depthAtLastUpdate (row), std::memory_order_relaxed);

    std::array<bool, 3> bypassed {};
    for (size_t i = 0; i < chains.size(); ++i)
    {
        bypassed[i] = chainBypass[i]->load (std::memory_order_relaxed) > 0.5f;
        if (bypassed[i])
            chains[i]->updateWhileBypassed();
        else
            chains[i]->updateFromParameters();
    }

    const auto serial2 = chain2SerialMode->load (std::memory_order_relaxed) > 0.5f;
    const auto serial3 = chain3SerialMode->load (std::memory_order_relaxed) > 0.5f;
    const std::array<bool, 3> sent { chainToFilter[0]->load (std::memory_order_relaxed) > 0.5f,
                                     chainToFilter[1]->load (std::memory_order_relaxed) > 0.5f,
                                     chainToFilter[2]->load (std::memory_order_relaxed) > 0.5f };
    const auto switches = (unsigned) bypassed[0] | (unsigned) bypassed[1] << 1 | (unsigned) bypassed[2] << 2
                        | (unsigned) serial2 << 3 | (unsigned) serial3 << 4
                        | (unsigned) sent[0] << 5 | (unsigned) sent[1] << 6 | (unsigned) sent[2] << 7;
    if (switches != routingSwitches)
    {
        routingPlan = corvane::RoutingPlan::make (bypassed, serial2, serial3, sent);
        routingSwitches = switches;
    }
    const auto& plan = routingPlan;
    filter->updateFromParameters();

    gainRamp.setTarget (globalGain->load (std::memory_order_relaxed), rampLength);
    if (gainRamp.current != convertedGainDecibels)
    {
        convertedGainDecibels = gainRamp.current;
        convertedGain = velm::decibelsToGain (convertedGainDecibels);
    }
    const auto gainLinear = convertedGain;

    dryWetRamp.setTarget (dryWet->load (std::memory_order_relaxed), rampLength);
    const auto dryWetModulated = matrix.isRowModulated (dryWetTargetRow);
    const auto dryWetSet = dryWet->load (std::memory_order_relaxed);

    auto* const* channels = buffer.getArrayOfWritePointers();

    // A ramp whose step no longer moves its value (settled, or re-aimed at
    // where it already is) gives the same crossfade on every frame: worked
    // out once, and the ramp's countdown is caught up after the loop.
    const auto dryWetSettled = ! dryWetModulated && dryWetRamp.isSettled();
    if (dryWetRamp.current != crossfadeWetPercent)
    {
        crossfadeWetPercent = dryWetRamp.current;
        crossfade = velm::equalPowerCrossfade (dryWetRamp.current * 0.01f);
    }
    const auto settledGains = crossfade;

    if (blockPathEnabled.load (std::memory_order_relaxed))
    {
        for (int start = 0; start < numSamples; start += blockFrames)
        {
            const auto n = juce::jmin (blockFrames, numSamples - start);
            matrix.advanceSourcesForBlock (n);

            std::array<float*, 2> in { channels[0] + start, numChannels > 1 ? channels[1] + start : nullptr };
            std::array<const float*, 2> dryPointers { blockDry[0].data(), blockDry[1].data() };
            std::array<float*, 2> wetPointers { blockWet[0].data(), blockWet[1].data() };

            // As below, a sample that is not a finite number enters as silence.
            for (int ch = 0; ch < numChannels; ++ch)
            {
                for (int s = 0; s < n; ++s)
                {
                    const auto x = in[(size_t) ch][s];
                    blockDry[(size_t) ch][(size_t) s] = std::isfinite (x) ? x : 0.0f;
                }
            }

            router->processFrames (plan, dryPointers.data(), wetPointers.data(), numChannels, n);

            if (dryWetSettled)
            {
                for (int ch = 0; ch < numChannels; ++ch)
                    for (int s = 0; s < n; ++s)
                        in[(size_t) ch][s] = (blockWet[(size_t) ch][(size_t) s] * gainLinear) * settledGains.wet + settledGains.dry * blockDry[(size_t) ch][(size_t) s];
                continue;
            }

            const auto* modulation = matrix.blockValues (dryWetTargetRow);
            for (int s = 0; s < n; ++s)
            {
                dryWetRamp.advance();
                const auto w = dryWetModulated ? ((100.0f - dryWetSet) * modulation[s] + dryWetSet) * 0.01f
                                               : dryWetRamp.current * 0.01f;
                const auto gains = velm::equalPowerCrossfade (w);
                for (int ch = 0; ch < numChannels; ++ch)
                    in[(size_t) ch][s] = (blockWet[(size_t) ch][(size_t) s] * gainLinear) * gains.wet + gains.dry * blockDry[(size_t) ch][(size_t) s];
            }
        }
    }
    else for (int s = 0; s < numSamples; ++s)
    {
        matrix.advanceSources();

        auto gains = settledGains;
        if (! dryWetSettled)
        {
            dryWetRamp.advance();
            const auto wet = dryWetModulated ? ((100.0f - dryWetSet) * matrix.value (dryWetTargetRow) + dryWetSet) * 0.01f
                                             : dryWetRamp.current * 0.01f;
            gains = velm::equalPowerCrossfade (wet);
        }

        router->advanceFrame (plan);

        for (int ch = 0; ch < numChannels; ++ch)
        {
            // A host that hands over one NaN or infinite sample must not
            // leave it circulating in delay lines and filter states forever:
            // it enters the signal path as silence.
            auto x = channels[ch][s];
            if (! std::isfinite (x))
                x = 0.0f;

            const auto y = router->process (plan, x, ch);
            channels[ch][s] = (y * gainLinear) * gains.wet + gains.dry * x;
        }
    }

    if (dryWetSettled)
        dryWetRamp.advance (numSamples);

    dcBlocker->processBlock (buffer, midi, numSamples);

    if (scopeEnabled.load (std::memory_order_relaxed) && buffer.getNumChannels() >= 2)
        scope.offerBlock (channels[0], channels[1], numSamples);

    gainRamp.advance (numSamples);
}
