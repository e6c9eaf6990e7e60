/*
 * Reads WAV files into stereo buffers and writes buffers out as 24-bit WAV, reporting each failure
 * as text that names the path. Reading stops at the first failed check and returns the reason in
 * the result. Writing first probes the target folder, then fills a temporary file, and replaces
 * the target only after the writer has been closed.
 */
#include "common/AudioFiles.h"

#include <limits>
#include <memory>

namespace corvane::hosting
{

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

    juce::WavAudioFormat wav;
    // The reader takes over the stream; passing true makes JUCE delete it if no reader can be
    // made, so release() does not leak on that path.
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

    // The buffer and the read call count samples in int, so a longer file must be refused before
    // the cast below.
    if (reader->lengthInSamples > std::numeric_limits<int>::max())
    {
        result.error = "cannot read input " + path + ": the file is too long";
        return result;
    }

    const auto length = static_cast<int> (reader->lengthInSamples);
    // These fields are filled before the samples are read, so a failed read returns them too:
    // check the error text first.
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

    // The stream lives only as long as this if statement, so it is closed before the probe is
    // destroyed and deletes its file. The target itself is not opened.
    if (juce::FileOutputStream stream (probe.getFile()); ! stream.openedOk())
        return "cannot write output " + path + ": " + stream.getStatus().getErrorMessage();

    return {};
}

juce::String writeWav24 (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate)
{
    const auto path = file.getFullPathName();

    if (auto error = checkWritable (file); error.isNotEmpty())
        return error;

    // Declared before the stream and writer, so on an early return they close the file before this
    // object deletes it.
    juce::TemporaryFile temporary (file);
    auto stream = std::make_unique<juce::FileOutputStream> (temporary.getFile());

    if (! stream->openedOk())
        return "cannot write output " + path + ": " + stream->getStatus().getErrorMessage();

    // Kept because the status is still needed once the writer owns the stream.
    auto* rawStream = stream.get();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (rawStream, sampleRate, static_cast<unsigned int> (audio.getNumChannels()), 24, {}, 0));

    if (writer == nullptr)
        return "cannot write output " + path + ": no 24-bit WAV writer for this rate and channel count";

    // Released only after the null check: when no writer is made, the unique_ptr must still delete
    // the stream.
    stream.release(); // now owned by the writer

    bool written = writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    // flush() stands first so that it runs even when the write has failed.
    written = writer->flush() && written;
    // Copied before the reset, which destroys the stream along with the writer.
    const auto status = rawStream->getStatus();
    writer.reset(); // completes the header and closes the file

    if (! written || status.failed())
        return "cannot write output " + path + ": " + (status.failed() ? status.getErrorMessage() : juce::String ("write failed"));

    if (! temporary.overwriteTargetFileWithTemporary())
        return "cannot write output " + path + ": moving the finished file into place failed";

    return {};
}

} // namespace corvane::hosting
