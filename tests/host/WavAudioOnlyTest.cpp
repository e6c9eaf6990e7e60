/*
 * Builds WAV files in memory, chunk by chunk, and checks what readStereoWav returns for them.
 * Small builders nest: sample and format bodies go into chunks, the chunks go into one RIFF file,
 * and the result is read from a memory stream. The sample values follow from the frame number, so
 * one checker can confirm any file by its frame count alone.
 */
#include "common/AudioFiles.h"

#include <gtest/gtest.h>

namespace
{
// The size field holds the claimed size, which may differ from the body's, so a test can forge a
// chunk that lies. The pad byte depends on the real length and is not counted in the size.
juce::MemoryBlock chunk (const char* tag, const juce::MemoryBlock& body, juce::uint32 claimed)
{
    juce::MemoryOutputStream out;
    out.write (tag, 4);
    out.writeInt ((int) claimed);
    out << body;
    if ((body.getSize() & 1) != 0)
        out.writeByte (0);
    return out.getMemoryBlock();
}

juce::MemoryBlock chunk (const char* tag, const juce::MemoryBlock& body) { return chunk (tag, body, (juce::uint32) body.getSize()); }

/** Stereo 16-bit at 48 kHz, frame i holding i and -i on its two sides. */
juce::MemoryBlock samples (int frames)
{
    juce::MemoryOutputStream out;
    for (int i = 0; i < frames; ++i)
    {
        // Frame 3 holds 300 and -300. The product must fit in 16 bits, so frame numbers may go up
        // to 327.
        out.writeShort ((short) (i * 100));
        out.writeShort ((short) (-i * 100));
    }
    return out.getMemoryBlock();
}

juce::MemoryBlock format()
{
    juce::MemoryOutputStream out;
    out.writeShort (1);
    out.writeShort (2);
    out.writeInt (48000);
    // Bytes per second: 48000 frames of 4 bytes, two channels of two bytes each.
    out.writeInt (48000 * 4);
    out.writeShort (4);
    out.writeShort (16);
    return out.getMemoryBlock();
}

juce::MemoryBlock wav (std::initializer_list<juce::MemoryBlock> chunks)
{
    juce::MemoryOutputStream body;
    body.write ("WAVE", 4);
    for (const auto& c : chunks)
        body << c;
    // The RIFF size is counted from the bytes really written, even when an inner chunk claims
    // more.
    return chunk ("RIFF", body.getMemoryBlock());
}

corvane::hosting::StereoAudio read (const juce::MemoryBlock& file)
{
    return corvane::hosting::readStereoWav (std::make_unique<juce::MemoryInputStream> (file, true), "test.wav");
}

void expectFrames (const corvane::hosting::StereoAudio& audio, int frames)
{
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_TRUE (audio.error.isEmpty()) << audio.error;
    ASSERT_EQ (audio.audio.getNumSamples(), frames);
    EXPECT_EQ (audio.sampleRate, 48000.0);
    for (int i = 0; i < frames; ++i)
    {
        // Dividing a 16-bit value by 32768 is exact in float, so no tolerance is needed.
        EXPECT_EQ (audio.audio.getSample (0, i), (float) (i * 100) / 32768.0f) << i;
        EXPECT_EQ (audio.audio.getSample (1, i), (float) (-i * 100) / 32768.0f) << i;
    }
}

juce::MemoryBlock text (const char* t) { return juce::MemoryBlock (t, std::strlen (t)); }
} // namespace

// JUCE's reader is handed the format and the samples alone, so metadata of
// any kind, before or after the samples, changes nothing read.
TEST (WavAudioOnly, MetadataAroundTheSamplesLeavesThemAsTheyAre)
{
    const auto plain = read (wav ({ chunk ("fmt ", format()), chunk ("data", samples (50)) }));
    expectFrames (plain, 50);
    EXPECT_EQ (plain.claimedLength, 50);

    juce::MemoryOutputStream bext;
    for (int i = 0; i < 602; ++i)
        bext.writeByte ((char) (i % 7 == 0 ? 0xfb : 'a')); // text that is not UTF-8
    // The axml body is 9 bytes long, so a pad byte stands before the next chunk.
    const auto withMetadata = read (wav ({ chunk ("LIST", text ("INFOINAM\4\0\0\0demo")), chunk ("bext", bext.getMemoryBlock()),
                                           chunk ("fmt ", format()), chunk ("axml", text ("<a>\xfb\xfb</a>")),
                                           chunk ("data", samples (50)), chunk ("iXML", text ("<BWFXML>\xc3</BWFXML>")) }));
    expectFrames (withMetadata, 50);
}

TEST (WavAudioOnly, AFileCutShortGivesTheSamplesItHolds)
{
    // The header claims 10,000 frames; 30 follow, then the file ends mid-frame.
    auto file = wav ({ chunk ("fmt ", format()), chunk ("data", samples (30), 40000) });
    // A frame takes 4 bytes, so these two are half a frame and must not count as a 31st.
    file.append ("\1\2", 2);
    const auto audio = read (file);
    expectFrames (audio, 30);
    // The claim comes from the header: 40000 bytes / 4 = 10000 frames.
    EXPECT_EQ (audio.claimedLength, 10000);
}

TEST (WavAudioOnly, RefusesWhatItCannotReadSafely)
{
    // The error is matched as a part of the reader's message, not as the whole of it.
    struct Case { const char* name; juce::MemoryBlock file; const char* error; };
    const Case cases[] = {
        { "a metadata chunk past the end", wav ({ chunk ("fmt ", format()), chunk ("smpl", text ("x"), 0x7ffffff0), chunk ("data", samples (4)) }),
          "its \"smpl\" chunk claims 2147483632 bytes, more than the file holds" },
        { "no samples", wav ({ chunk ("fmt ", format()) }), "not a WAV file JUCE can read" },
        { "no format", wav ({ chunk ("data", samples (4)) }), "not a WAV file JUCE can read" },
        { "not RIFF", text ("RIFX\0\0\0\0WAVE"), "not a WAV file JUCE can read" },
    };
    for (const auto& c : cases)
        EXPECT_TRUE (read (c.file).error.contains (c.error)) << c.name << ": " << read (c.file).error;
}
