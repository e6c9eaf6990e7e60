#include "LevelMatching.h"

#include "common/BlockRenderer.h"
#include "common/Loudness.h"

#include <algorithm>
#include <cmath>

namespace corvane::presets
{

namespace
{
    constexpr int blockSize = 512;
    constexpr float lowestGain = -12.0f, highestGain = 12.0f; // the parameter's range

    float onGrid (float db) { return juce::jlimit (lowestGain, highestGain, std::round (db * 10.0f) / 10.0f); }
} // namespace

double LevelReading::meanOffset() const
{
    double sum = 0.0;
    for (auto o : offsetsLu)
        sum += o;
    return offsetsLu.empty() ? 0.0 : sum / static_cast<double> (offsetsLu.size());
}

double LevelReading::worstOffset() const
{
    double worst = 0.0;
    for (auto o : offsetsLu)
        if (std::abs (o) > std::abs (worst))
            worst = o;
    return worst;
}

double LevelReading::worstTruePeak() const
{
    return truePeaksDbtp.empty() ? 0.0 : *std::max_element (truePeaksDbtp.begin(), truePeaksDbtp.end());
}

LevelMatcher::LevelMatcher()
    : programmes (hosting::makeReferenceProgrammes())
{
    for (const auto& p : programmes)
        inputLufs.push_back (hosting::measureLoudness (p.audio, hosting::referenceSampleRate).integratedLufs);
}

LevelReading LevelMatcher::read (const ProcessorMaker& make, float globalGainDb) const
{
    LevelReading reading;
    for (size_t i = 0; i < programmes.size(); ++i)
    {
        auto processor = make (globalGainDb);
        processor->setPlayConfigDetails (2, 2, hosting::referenceSampleRate, blockSize);
        processor->prepareToPlay (hosting::referenceSampleRate, blockSize);
        // As the render tool and the tests do: the smoothing reaches the preset first.
        hosting::renderSilence (*processor, 2, juce::roundToInt (0.5 * hosting::referenceSampleRate), blockSize);

        auto audio = programmes[i].audio;
        hosting::renderInBlocks (*processor, audio, blockSize);
        processor->releaseResources();

        const auto output = hosting::measureLoudness (audio, hosting::referenceSampleRate);
        reading.offsetsLu.push_back (output.integratedLufs - inputLufs[i]);
        reading.truePeaksDbtp.push_back (output.truePeakDbtp);
    }
    return reading;
}

LevelMatcher::Match LevelMatcher::match (const ProcessorMaker& make, float startDb, double truePeakCeilingDbtp) const
{
    auto gain = onGrid (startDb);
    auto reading = read (make, gain);

    // The gain scales the wet signal only, so where dry sound is mixed in a
    // step of x dB moves the loudness by less than x: a few rounds converge.
    for (int round = 0; round < 8 && std::abs (reading.meanOffset()) > 0.1; ++round)
    {
        const auto next = onGrid (gain - static_cast<float> (reading.meanOffset()));
        if (next == gain)
            break;
        gain = next;
        reading = read (make, gain);
    }

    for (int round = 0; round < 8 && reading.worstTruePeak() > truePeakCeilingDbtp && gain > lowestGain; ++round)
    {
        gain = onGrid (gain - static_cast<float> (reading.worstTruePeak() - truePeakCeilingDbtp) - 0.1f);
        reading = read (make, gain);
    }

    return { gain, reading };
}

} // namespace corvane::presets
