#pragma once

namespace velm
{

/** Polynomial stand-in for cos(t) on 0..pi/2, cheap enough for every sample. */
inline float equalPowerGain (float t) noexcept
{
    return 1.0f + t * t * (0.03705f * t * t - 0.4967f);
}

/** Dry and wet gains of an equal-power crossfade for a wet fraction w in 0..1. */
struct CrossfadeGains
{
    float dry;
    float wet;
};

inline CrossfadeGains equalPowerCrossfade (float wetFraction) noexcept
{
    constexpr double halfPi = 1.5707963267948966;
    const auto dryAngle = static_cast<float> (static_cast<double> (wetFraction) * halfPi);
    const auto wetAngle = static_cast<float> ((1.0 - static_cast<double> (wetFraction)) * halfPi);
    return { equalPowerGain (dryAngle), equalPowerGain (wetAngle) };
}

} // namespace velm
