#pragma once

#include <array>

namespace corvane
{

/** The settings of one chain that decide how long it rings on. */
struct ChainTailSettings
{
    bool active = false;
    float pitchMixPercent = 100.0f;
    float pitchFeedbackPercent = 0.0f;
    float pitchSizeMs = 30.0f;
    bool pitchMixModulated = false;
    float delayTimeMs = 120.0f; // free or synced, with modulation's longest reach, not yet folded into the buffer
    float delayFeedPercent = 0.0f;
    float delayMixPercent = 0.0f;
    bool delayMixModulated = false;
    float gainDecibels = 0.0f;
    bool gainModulated = false;
    bool toFilter = true;
};

/** Everything the tail depends on. */
struct TailSettings
{
    std::array<ChainTailSettings, 3> chains;
    bool serial2 = false;
    bool serial3 = false;
    float filterCutoffHz = 11000.0f;
    float filterResonancePercent = 0.0f;
    bool filterResonanceModulated = false;
    float globalGainDecibels = 0.0f;
    float dryWetPercent = 100.0f;
    bool dryWetModulated = false;
    double sampleRate = 44100.0;
};

/** Level below which a ring counts as ended: -90 dB of full scale. */
inline constexpr double tailThreshold = 3.1622776601683795e-5;

/** How long after the input falls silent the output can still reach the
    threshold, for a full-scale input: the longest echo train (the delay's
    feedback, the pitch shifter's recirculation and the filter's ringing,
    chains in series adding up). Infinite when a loop does not decay. */
double tailLengthSeconds (const TailSettings& settings) noexcept;

} // namespace corvane
