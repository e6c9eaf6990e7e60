#include "common/AudioFiles.h"

#include <cstring>
#include <limits>
#include <memory>
#include <utility>

namespace corvane::hosting
{
namespace
{
// JUCE's channel layouts hold at most this many channels, and its reader
// lays out each channel of a file by counting the ones before it: a header
// claiming tens of thousands keeps it busy for seconds.
constexpr int maximumChannels = 1024;

/** A chunk's tag as a message names it: quoted if it is plain text, in hex
    if not (a damaged tag may hold anything). */
juce::String chunkName (const char (&tag)[4])
{
    for (auto c : tag)
        if (c < 0x20 || c > 0x7e)
            return "0x" + juce::String::toHexString (tag, 4, 0);
    return juce::String (tag, 4).trimEnd().quoted();
}

/** Why the file's chunks cannot be handed to JUCE's WAV reader, or nothing.
    That reader sets aside as much memory as a metadata chunk (bext, smpl,
    cue and the like) claims before reading it, so a damaged header can ask
    for gigabytes in a file of a few bytes; nor may the format claim more
    channels than a channel layout holds. A chunk other than the samples
    has to fit in the file; the samples may be cut short (readStereoWav
    reads what is there), and so may be anything that follows them. */
juce::String damagedChunk (juce::InputStream& in)
{
    const auto fileSize = in.getTotalLength();
    char riff[4] = {}, wave[4] = {};
    in.read (riff, 4);
    in.readInt();
    in.read (wave, 4);
    if ((std::memcmp (riff, "RIFF", 4) != 0 && std::memcmp (riff, "RF64", 4) != 0) || std::memcmp (wave, "WAVE", 4) != 0)
        return {}; // the reader refuses it, or it is another kind it reads

    for (auto position = in.getPosition(); position + 8 <= fileSize;)
    {
        char tag[4] = {};
        in.read (tag, 4);
        const auto length = (juce::int64) (juce::uint32) in.readInt();
        const auto end = position + 8 + length + (length & 1);

        if (std::memcmp (tag, "fmt ", 4) == 0 && length >= 4)
        {
            in.readShort(); // the format's tag
            const auto channels = (int) (juce::uint16) in.readShort();
            if (channels > maximumChannels)
                return "it claims " + juce::String (channels) + " channels, more than the " + juce::String (maximumChannels)
                     + " a JUCE channel layout holds";
        }

        if (std::memcmp (tag, "data", 4) == 0)
        {
            if (end > fileSize)
                return {};
        }
        else if (end > fileSize + (length & 1))
        {
            return "its " + chunkName (tag) + " chunk claims " + juce::String (length) + " bytes, more than the file holds";
        }

        position = end;
        in.setPosition (position);
    }

    return {};
}
} // namespace

StereoAudio readStereoWav (const juce::File& file)
{
    StereoAudio result;
    const auto path = file.getFullPathName();

    if (! file.existsAsFile())
    {
        result.error = "cannot read input " + path + ": no such file";
        return result;
    }

    auto stream = file.createInputStream();

    if (stream == nullptr)
    {
        result.error = "cannot read input " + path + ": the file cannot be opened";
        return result;
    }

    return readStereoWav (std::move (stream), path);
}

StereoAudio readStereoWav (std::unique_ptr<juce::InputStream> stream, const juce::String& path)
{
    StereoAudio result;

    if (const auto damage = damagedChunk (*stream); damage.isNotEmpty())
    {
        result.error = "cannot read input " + path + ": the WAV file is damaged: " + damage;
        return result;
    }

    if (! stream->setPosition (0))
    {
        result.error = "cannot read input " + path + ": the file cannot be read";
        return result;
    }

    const auto streamLength = stream->getTotalLength();

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (stream.release(), true));

    if (reader == nullptr)
    {
        result.error = "cannot read input " + path + ": not a WAV file JUCE can read";
        return result;
    }

    if (reader->numChannels < 1 || reader->lengthInSamples < 1 || reader->sampleRate <= 0.0)
    {
        result.error = "cannot read input " + path + ": the WAV file holds no audio";
        return result;
    }

    if (! (reader->sampleRate >= lowestSampleRate && reader->sampleRate <= highestSampleRate))
    {
        result.error = "cannot use input " + path + ": its rate of " + juce::String (reader->sampleRate)
                     + " Hz is outside " + juce::String (juce::roundToInt (lowestSampleRate)) + " to "
                     + juce::String (juce::roundToInt (highestSampleRate)) + " Hz";
        return result;
    }

    // The reader takes the length from the header and pads whatever the file
    // lacks with silence, so a file cut short while it was written (or a
    // damaged header) could claim billions of samples in a few bytes and have
    // them all allocated. What the file can hold bounds what is read.
    const auto bytesPerFrame = (juce::int64) reader->numChannels * (juce::int64) (reader->bitsPerSample / 8);
    if (bytesPerFrame < 1)
    {
        result.error = "cannot read input " + path + ": not a WAV file JUCE can read";
        return result;
    }

    // 44 bytes: the least a WAV file holds before its samples (its RIFF
    // header, the format chunk and the data chunk's header).
    constexpr juce::int64 smallestHeader = 44;
    result.claimedLength = reader->lengthInSamples;
    const auto held = juce::jmin (reader->lengthInSamples, (streamLength - smallestHeader) / bytesPerFrame);

    if (held < 1)
    {
        result.error = "cannot read input " + path + ": the WAV file holds no audio";
        return result;
    }

    if (held > std::numeric_limits<int>::max())
    {
        result.error = "cannot read input " + path + ": the file is too long";
        return result;
    }

    const auto length = static_cast<int> (held);
    result.sourceChannels = static_cast<int> (reader->numChannels);
    result.sampleRate = reader->sampleRate;
    result.audio.setSize (2, length);

    // Into a stereo buffer the reader duplicates a mono file to both sides and
    // takes the first two channels of a larger one.
    if (! reader->read (&result.audio, 0, length, 0, true, true))
    {
        result.error = "cannot read input " + path + ": reading the samples failed";
        return result;
    }

    return result;
}

juce::String checkWritable (const juce::File& file)
{
    const auto path = file.getFullPathName();
    const auto folder = file.getParentDirectory();

    if (file.isDirectory())
        return "cannot write output " + path + ": it is a folder";

    if (! folder.isDirectory())
        return "cannot write output " + path + ": the folder " + folder.getFullPathName() + " does not exist";

    // Trying is the only reliable test: permissions alone do not tell.
    juce::TemporaryFile probe (file);

    if (juce::FileOutputStream stream (probe.getFile()); ! stream.openedOk())
        return "cannot write output " + path + ": " + stream.getStatus().getErrorMessage();

    return {};
}

juce::String writeWav24 (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate)
{
    const auto path = file.getFullPathName();

    if (auto error = checkWritable (file); error.isNotEmpty())
        return error;

    juce::TemporaryFile temporary (file);
    auto stream = std::make_unique<juce::FileOutputStream> (temporary.getFile());

    if (! stream->openedOk())
        return "cannot write output " + path + ": " + stream->getStatus().getErrorMessage();

    auto* rawStream = stream.get();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (rawStream, sampleRate, static_cast<unsigned int> (audio.getNumChannels()), 24, {}, 0));

    if (writer == nullptr)
        return "cannot write output " + path + ": no 24-bit WAV writer for this rate and channel count";

    stream.release(); // now owned by the writer

    bool written = writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    written = writer->flush() && written;
    const auto status = rawStream->getStatus();
    writer.reset(); // completes the header and closes the file

    if (! written || status.failed())
        return "cannot write output " + path + ": " + (status.failed() ? status.getErrorMessage() : juce::String ("write failed"));

    if (! temporary.overwriteTargetFileWithTemporary())
        return "cannot write output " + path + ": moving the finished file into place failed";

    return {};
}

} // namespace corvane::hosting
