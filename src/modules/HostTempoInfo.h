#pragma once

#include <cmath>

namespace velm
{

/** Tempo of the host, refreshed by the processor once per block and read by the
    tempo-synced delay and LFOs on the same (audio) thread. */
struct HostTempoInfo
{
    double sampleRate = 44100.0;
    float bpm = 120.0f;
    float barLengthMs = 2000.0f;

    static constexpr double defaultBpm = 120.0;

    // Far beyond any host's range, yet slow enough that the fastest synced
    // LFO (1/128 notes: 5.3 kHz here) stays below every sample rate the
    // plug-in runs at, so its phase keeps wrapping; an unbounded tempo
    // would push the phase to infinity for good.
    static constexpr double maximumBpm = 10000.0;

    /** Takes a tempo reported by the host; a tempo below 1 BPM is taken as
        1, one above maximumBpm as maximumBpm, and one that is not a number
        or infinite as no tempo at all (defaultBpm). */
    void setTempo (double hostBpm) noexcept
    {
        if (! std::isfinite (hostBpm))
            hostBpm = defaultBpm;

        bpm = hostBpm >= 1.0 ? static_cast<float> (hostBpm < maximumBpm ? hostBpm : maximumBpm) : 1.0f;
        barLengthMs = 60000.0f / bpm * 4.0f;
    }
};

} // namespace velm
