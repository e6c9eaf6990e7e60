#pragma once

namespace velm
{

/** Tempo of the host, refreshed by the processor once per block and read by the
    tempo-synced delay and LFOs on the same (audio) thread. */
struct HostTempoInfo
{
    double sampleRate = 44100.0;
    float bpm = 120.0f;
    float barLengthMs = 2000.0f;

    /** Takes a tempo reported by the host; a tempo below 1 BPM is taken as 1. */
    void setTempo (double hostBpm) noexcept
    {
        bpm = hostBpm >= 1.0 ? static_cast<float> (hostBpm) : 1.0f;
        barLengthMs = 60000.0f / bpm * 4.0f;
    }
};

} // namespace velm
