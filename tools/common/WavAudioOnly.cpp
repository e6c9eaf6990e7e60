#include "common/WavAudioOnly.h"

#include <cstring>

namespace corvane::hosting
{
namespace
{
bool isTag (const char (&tag)[4], const char* name)
{
    return std::memcmp (tag, name, 4) == 0;
}

/** A chunk's tag as a message names it: quoted if it is plain text, in hex
    if not (a damaged tag may hold anything). */
juce::String chunkName (const char (&tag)[4])
{
    for (auto c : tag)
        if (c < 0x20 || c > 0x7e)
            return "0x" + juce::String::toHexString (tag, 4, 0);
    return juce::String (tag, 4).trimEnd().quoted();
}

/** The whole chunk at `position` (header, body and pad byte), as it is. */
juce::MemoryBlock copyChunk (juce::InputStream& in, juce::int64 position, juce::int64 length)
{
    juce::MemoryBlock chunk;
    in.setPosition (position);
    in.readIntoMemoryBlock (chunk, (ssize_t) (8 + length));
    if ((length & 1) != 0)
        chunk.append ("", 1);
    return chunk;
}

class AudioOnlyStream final : public juce::InputStream
{
public:
    AudioOnlyStream (std::unique_ptr<juce::InputStream> fileToRead, const WavAudioLayout& layout)
        : file (std::move (fileToRead)), header (layout.header), dataStart (layout.dataStart),
          total ((juce::int64) layout.header.getSize() + layout.dataAvailable)
    {
    }

    juce::int64 getTotalLength() override { return total; }
    bool isExhausted() override { return position >= total; }
    juce::int64 getPosition() override { return position; }

    bool setPosition (juce::int64 newPosition) override
    {
        position = juce::jlimit ((juce::int64) 0, total, newPosition);
        return true;
    }

    int read (void* destination, int numBytes) override
    {
        auto* out = static_cast<char*> (destination);
        const auto headerSize = (juce::int64) header.getSize();
        int done = 0;

        if (position < headerSize && numBytes > 0)
        {
            const auto n = (int) juce::jmin ((juce::int64) numBytes, headerSize - position);
            std::memcpy (out, static_cast<const char*> (header.getData()) + position, (size_t) n);
            position += n;
            done += n;
        }

        if (done < numBytes && position < total && file->setPosition (dataStart + position - headerSize))
        {
            const auto n = file->read (out + done, (int) juce::jmin ((juce::int64) (numBytes - done), total - position));
            if (n > 0)
            {
                position += n;
                done += n;
            }
        }

        return done;
    }

private:
    std::unique_ptr<juce::InputStream> file;
    juce::MemoryBlock header;
    juce::int64 dataStart, total, position = 0;
};
} // namespace

WavAudioLayout findWavAudio (juce::InputStream& in)
{
    WavAudioLayout layout;
    const auto fileSize = in.getTotalLength();
    char riff[4] = {}, wave[4] = {};
    in.read (riff, 4);
    in.readInt();
    in.read (wave, 4);
    const auto isRF64 = isTag (riff, "RF64");

    if ((! isTag (riff, "RIFF") && ! isRF64) || ! isTag (wave, "WAVE"))
    {
        layout.error = "not a WAV file JUCE can read";
        return layout;
    }

    juce::MemoryBlock format, sizes;
    juce::uint32 claimedData = 0;
    bool dataFound = false;

    for (auto position = in.getPosition(); position + 8 <= fileSize;)
    {
        char tag[4] = {};
        in.setPosition (position);
        in.read (tag, 4);
        const auto length = (juce::int64) (juce::uint32) in.readInt();
        const auto body = position + 8;

        if (isTag (tag, "data"))
        {
            // RF64 gives its real size in the ds64 chunk; to the end of the file, then.
            const auto claimed = isRF64 && length == 0xffffffff ? fileSize - body : length;
            claimedData = (juce::uint32) length;
            layout.dataStart = body;
            layout.dataAvailable = juce::jmin (claimed, fileSize - body);
            dataFound = true;
            if (! format.isEmpty())
                break;
        }
        else if (body + length > fileSize)
        {
            if (dataFound)
                break; // whatever follows the samples was cut off with them

            layout.error = "the WAV file is damaged: its " + chunkName (tag) + " chunk claims " + juce::String (length)
                         + " bytes, more than the file holds";
            return layout;
        }
        else if (isTag (tag, "fmt ") && format.isEmpty())
        {
            if (length >= 4)
            {
                in.readShort(); // the format's tag
                const auto channels = (int) (juce::uint16) in.readShort();
                if (channels > maximumWavChannels)
                {
                    layout.error = "the WAV file claims " + juce::String (channels) + " channels, more than the "
                                 + juce::String (maximumWavChannels) + " a JUCE channel layout holds";
                    return layout;
                }
            }
            format = copyChunk (in, position, length);
            if (dataFound)
                break;
        }
        else if (isTag (tag, "ds64") && isRF64 && sizes.isEmpty())
        {
            sizes = copyChunk (in, position, length);
        }

        position = body + length + (length & 1);
    }

    if (format.isEmpty() || ! dataFound)
    {
        layout.error = "not a WAV file JUCE can read";
        return layout;
    }

    {
        juce::MemoryOutputStream header (layout.header, false);
        const auto headerSize = (juce::int64) (12 + sizes.getSize() + format.getSize() + 8);
        header.write (riff, 4);
        header.writeInt ((int) (isRF64 ? 0xffffffffu : (juce::uint32) juce::jmin ((juce::int64) 0xffffffff, headerSize - 8 + layout.dataAvailable)));
        header.write (wave, 4);
        header << sizes << format;
        header.write ("data", 4);
        header.writeInt ((int) claimedData);
    }
    return layout;
}

std::unique_ptr<juce::InputStream> makeAudioOnlyStream (std::unique_ptr<juce::InputStream> file, const WavAudioLayout& layout)
{
    return std::make_unique<AudioOnlyStream> (std::move (file), layout);
}

} // namespace corvane::hosting
