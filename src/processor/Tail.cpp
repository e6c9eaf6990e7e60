#include "processor/CorvaneAudioProcessor.h"

#include "modules/TempoDivisions.h"

void CorvaneAudioProcessor::collectTailSources()
{
    auto raw = [this] (const juce::String& id) { return parameters.getRawParameterValue (id); };
    auto& matrix = *modulationMatrix;

    for (size_t a = 0; a < chainTailSources.size(); ++a)
    {
        auto& c = chainTailSources[a];
        c.pitchMix = raw (pitchShifterParamIDs[3][(int) a]);
        c.pitchFeedback = raw (pitchShifterParamIDs[2][(int) a]);
        c.pitchSize = raw (pitchShifterParamIDs[1][(int) a]);
        c.delayTime = raw (delayParamIDs[0][(int) a]);
        c.delayTimeMaximumMs = parameters.getParameterRange (delayParamIDs[0][(int) a]).end;
        c.delaySyncedTime = raw (delayParamIDs[1][(int) a]);
        c.delaySync = raw (delayParamIDs[2][(int) a]);
        c.delayFeed = raw (delayParamIDs[3][(int) a]);
        c.delayMix = raw (delayParamIDs[4][(int) a]);
        c.gain = raw (gainerParamIDs[(int) a]);
        c.pitchMixRow = matrix.findRow (pitchShifterParamIDs[3][(int) a]);
        c.delayTimeRow = matrix.findRow (delayParamIDs[0][(int) a]);
        c.delayMixRow = matrix.findRow (delayParamIDs[4][(int) a]);
        c.gainRow = matrix.findRow (gainerParamIDs[(int) a]);
    }

    filterCutoff = raw (filterParamIDs[1]);
    filterResonance = raw (filterParamIDs[2]);
    filterResonanceRow = matrix.findRow (filterParamIDs[2]);

    matrixRowParameters.resize ((size_t) matrix.getNumTargets());
    for (int row = 0; row < matrix.getNumTargets(); ++row)
        for (int column = 0; column <= matrix.getNumSources(); ++column)
            matrixRowParameters[(size_t) row].push_back (raw (matrix.parameterID (row, column)));
}

bool CorvaneAudioProcessor::isRowRouted (int row) const noexcept
{
    if (! juce::isPositiveAndBelow (row, (int) matrixRowParameters.size()))
        return false;

    // Read from the parameters rather than the matrix's own record, which
    // belongs to the audio thread: any amount, with a scale.
    const auto& columns = matrixRowParameters[(size_t) row];
    if (columns.empty() || columns.back() == nullptr || columns.back()->load (std::memory_order_relaxed) == 0.0f)
        return false;

    for (size_t i = 0; i + 1 < columns.size(); ++i)
        if (columns[i] != nullptr && columns[i]->load (std::memory_order_relaxed) != 0.0f)
            return true;
    return false;
}

corvane::TailSettings CorvaneAudioProcessor::readTailSettings() const noexcept
{
    auto value = [] (const std::atomic<float>* p, float fallback) { return p != nullptr ? p->load (std::memory_order_relaxed) : fallback; };

    corvane::TailSettings s;
    for (size_t a = 0; a < chainTailSources.size(); ++a)
    {
        const auto& from = chainTailSources[a];
        auto& c = s.chains[a];
        c.active = value (chainBypass[a], 1.0f) <= 0.5f;
        c.toFilter = value (chainToFilter[a], 1.0f) > 0.5f;
        c.pitchMixPercent = value (from.pitchMix, 100.0f);
        c.pitchMixModulated = isRowRouted (from.pitchMixRow);
        c.pitchFeedbackPercent = value (from.pitchFeedback, 0.0f);
        c.pitchSizeMs = value (from.pitchSize, 30.0f);
        c.delayFeedPercent = value (from.delayFeed, 0.0f);
        c.delayMixPercent = value (from.delayMix, 0.0f);
        c.delayMixModulated = isRowRouted (from.delayMixRow);
        c.gainDecibels = value (from.gain, 0.0f);
        c.gainModulated = isRowRouted (from.gainRow);

        // Modulation pulls a free time toward the top of its range and a
        // synced one toward shorter notes: the longest reach is the top or
        // the set division.
        if (value (from.delaySync, 0.0f) > 0.5f)
            c.delayTimeMs = tailBarLengthMs.load (std::memory_order_relaxed)
                          / velm::notesPerBarForIndex (velm::roundToIndex (value (from.delaySyncedTime, 9.0f)));
        else
            c.delayTimeMs = isRowRouted (from.delayTimeRow) ? from.delayTimeMaximumMs : value (from.delayTime, 120.0f);
    }

    s.serial2 = value (chain2SerialMode, 0.0f) > 0.5f;
    s.serial3 = value (chain3SerialMode, 0.0f) > 0.5f;
    s.filterCutoffHz = value (filterCutoff, 11000.0f);
    s.filterResonancePercent = value (filterResonance, 0.0f);
    s.filterResonanceModulated = isRowRouted (filterResonanceRow);
    s.globalGainDecibels = value (globalGain, 0.0f);
    s.dryWetPercent = value (dryWet, 100.0f);
    s.dryWetModulated = isRowRouted (dryWetTargetRow);
    s.sampleRate = tailSampleRate.load (std::memory_order_relaxed);
    return s;
}

double CorvaneAudioProcessor::getTailLengthSeconds() const
{
    // Plain arithmetic on atomic values: safe from whichever thread the host
    // asks on. Two threads racing here work out the same figure.
    if (tailOutOfDate.exchange (false, std::memory_order_acq_rel))
        tailSeconds.store (corvane::tailLengthSeconds (readTailSettings()), std::memory_order_relaxed);
    return tailSeconds.load (std::memory_order_relaxed);
}
