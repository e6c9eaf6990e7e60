#pragma once

#include "common/ReferenceProgrammes.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <vector>

namespace corvane::presets
{

/** How one preset sounds on each reference signal, relative to the dry input. */
struct LevelReading
{
    std::vector<double> offsetsLu;   // output minus input integrated loudness, per signal
    std::vector<double> truePeaksDbtp;

    double meanOffset() const;
    double worstOffset() const;      // the one furthest from 0
    double worstTruePeak() const;
};

/** A fresh processor set up as the preset, with "Global_Gain" at the given dB. */
using ProcessorMaker = std::function<std::unique_ptr<juce::AudioProcessor> (float globalGainDb)>;

/** Renders the reference signals through a preset and reads its levels. */
class LevelMatcher
{
public:
    LevelMatcher();

    LevelReading read (const ProcessorMaker& make, float globalGainDb) const;

    struct Match
    {
        float globalGainDb;
        LevelReading reading;
    };

    /** The "Global_Gain" (from `startDb`, on a 0.1 dB grid) that brings the
        mean offset near 0 LU while the true peak stays below the ceiling. */
    Match match (const ProcessorMaker& make, float startDb, double truePeakCeilingDbtp) const;

    const std::vector<hosting::ReferenceProgramme>& signals() const { return programmes; }

private:
    std::vector<hosting::ReferenceProgramme> programmes;
    std::vector<double> inputLufs;
};

} // namespace corvane::presets
