#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace corvane::hosting
{

/** Where a WAV file's audio lies: its format, its samples, nothing else.
    JUCE's WAV reader takes a file's metadata chunks on trust (it sets aside
    as much memory as a chunk claims, and parses text chunks as UTF-8 and XML
    without checking them), so a tool reading files from anywhere hands it
    only these. */
struct WavAudioLayout
{
    juce::MemoryBlock header;       // a WAV header of its own: format (and RF64 sizes), then the data chunk's header
    juce::int64 dataStart = 0;      // where the samples start in the file
    juce::int64 dataAvailable = 0;  // bytes of samples the file holds: fewer than the header claims when cut short
    juce::String error;             // why the file's audio cannot be found; empty when found
};

/** Walks the file's chunks. A chunk before the samples that runs past the
    end of the file, or a format claiming more channels than a JUCE channel
    layout holds, leaves an error; the samples themselves may be cut short. */
WavAudioLayout findWavAudio (juce::InputStream& file);

/** A stream reading as a WAV file of the header and the samples alone. */
std::unique_ptr<juce::InputStream> makeAudioOnlyStream (std::unique_ptr<juce::InputStream> file, const WavAudioLayout& layout);

/** The most channels a JUCE channel layout holds; its reader lays out each
    channel of a file by counting the ones before it, so a header claiming
    tens of thousands would also keep it busy for seconds. */
constexpr int maximumWavChannels = 1024;

} // namespace corvane::hosting
