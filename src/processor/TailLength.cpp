#include "processor/TailLength.h"

#include "modules/EqualPowerCrossfade.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace corvane
{

namespace
{
constexpr double infinite = std::numeric_limits<double>::infinity();
constexpr double maximumFeedbackGain = 0.96;  // both loops scale 100 % down to this
constexpr double delayBufferSeconds = 4.0;    // a longer time is halved until it fits
constexpr double pi = 3.14159265358979323846;

double fromDecibels (float decibels) noexcept
{
    return std::pow (10.0, (double) decibels * 0.05);
}

velm::CrossfadeGains mixGains (float percent, bool modulated) noexcept
{
    // Modulation can take the mix anywhere up to full wet: both paths at their loudest.
    if (modulated)
        return { 1.0f, 1.0f };
    return velm::equalPowerCrossfade (std::clamp (percent, 0.0f, 100.0f) * 0.01f);
}

/** The time of the last of the echoes, spaced `period` apart and falling by
    `gain` from `firstLevel`, that still reaches the threshold. */
double echoTrainSeconds (double firstLevel, double gain, double period) noexcept
{
    if (firstLevel <= tailThreshold || period <= 0.0)
        return 0.0;
    if (gain >= 1.0)
        return infinite;
    if (gain <= 0.0)
        return period;

    const auto repeats = std::floor (std::log (tailThreshold / firstLevel) / std::log (gain));
    return (1.0 + repeats) * period;
}

double foldedDelaySeconds (float timeMs, double sampleRate) noexcept
{
    auto samples = sampleRate * 0.001 * (double) timeMs;
    const auto longest = std::floor (sampleRate * delayBufferSeconds) - 1.0;
    for (int i = 0; i < 64 && samples > longest && longest > 0.0; ++i)
        samples *= 0.5;
    return samples / sampleRate;
}

/** One chain's own ring for a full-scale input, with `after` the largest gain
    of what follows it up to the output. */
double chainSeconds (const ChainTailSettings& chain, double after, double sampleRate) noexcept
{
    const auto gain = (chain.gainModulated ? 1.0 : fromDecibels (chain.gainDecibels)) * after;

    const auto pitch = mixGains (chain.pitchMixPercent, chain.pitchMixModulated);
    const auto delay = mixGains (chain.delayMixPercent, chain.delayMixModulated);
    const auto delayPass = ((double) delay.dry + (double) delay.wet) * gain;

    // The shifter's heads read up to one window behind; fed back, each pass
    // comes round again within a window.
    const auto pitchFeedback = std::clamp ((double) chain.pitchFeedbackPercent * 0.01, 0.0, 1.0) * maximumFeedbackGain;
    const auto pitchSeconds = echoTrainSeconds ((double) pitch.wet * delayPass, pitchFeedback, (double) chain.pitchSizeMs * 0.001);

    const auto delayFeedback = std::clamp ((double) chain.delayFeedPercent * 0.01, 0.0, 1.0) * maximumFeedbackGain;
    const auto intoDelay = (double) pitch.dry + (double) pitch.wet;
    const auto delaySeconds = echoTrainSeconds (intoDelay * (double) delay.wet * gain, delayFeedback,
                                                foldedDelaySeconds (chain.delayTimeMs, sampleRate));
    return pitchSeconds + delaySeconds;
}

double filterQ (const TailSettings& s) noexcept
{
    const auto r = s.filterResonanceModulated ? 1.0 : std::clamp ((double) s.filterResonancePercent * 0.01, 0.0, 1.0);
    return 0.5 + 9.5 * r * r;
}

/** The filter's ring: its poles decay at pi * cutoff / Q per second, from a
    resonant peak of up to Q times the input. */
double filterSeconds (const TailSettings& s, double after) noexcept
{
    const auto q = filterQ (s);
    const auto peak = std::max (1.0, q) * after;
    if (peak <= tailThreshold || s.filterCutoffHz <= 0.0f)
        return 0.0;
    return std::log (peak / tailThreshold) * q / (pi * (double) s.filterCutoffHz);
}
} // namespace

double tailLengthSeconds (const TailSettings& s) noexcept
{
    const auto wet = mixGains (s.dryWetPercent, s.dryWetModulated).wet;
    const auto out = fromDecibels (s.globalGainDecibels) * (double) wet;

    const auto& c = s.chains;
    const bool active[] = { c[0].active, c[1].active, c[2].active };
    const bool serial2 = active[0] && active[1] && s.serial2;
    const bool serial3 = active[2] && s.serial3;

    // A chain feeding a later one in series rings on through it; a filter
    // the chain is sent to can only add its own ring.
    const auto filterRing = filterSeconds (s, out);
    auto mixSeconds = [&] (int i) { return c[(size_t) i].toFilter ? filterRing : 0.0; };
    const auto filterPeak = std::max (1.0, filterQ (s));
    auto own = [&] (int i) { return chainSeconds (c[(size_t) i], out * (c[(size_t) i].toFilter ? filterPeak : 1.0), s.sampleRate); };

    std::array<double, 3> ring {};
    for (int i = 0; i < 3; ++i)
        ring[(size_t) i] = active[i] ? own (i) : 0.0;

    // What reaches chain 3 when it is in series, and what chain 2 adds after chain 1.
    const auto second = serial2 ? ring[0] + ring[1] : ring[1];

    double longest = 0.0;
    if (serial3)
    {
        const auto before = active[1] ? (serial2 ? second : std::max (ring[0], ring[1])) : ring[0];
        longest = before + ring[2] + mixSeconds (2);
    }
    else
    {
        if (active[0] && ! serial2)
            longest = std::max (longest, ring[0] + mixSeconds (0));
        if (active[1])
            longest = std::max (longest, second + mixSeconds (1));
        if (active[2])
            longest = std::max (longest, ring[2] + mixSeconds (2));
    }

    if (! active[0] && ! active[1] && ! active[2])
        longest = filterRing;

    return longest;
}

} // namespace corvane
