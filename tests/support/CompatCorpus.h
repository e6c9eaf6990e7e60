#pragma once

// The compatibility corpus (tests/compat): files as versions of the plug-in
// wrote them, each with an expectations file beside it (name + ".expected")
// saying what loading it must give. Shared by the unit test, which loads the
// plug-in's own files into the processor, and the host test, which restores
// the hosts' containers through the built plug-in.

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <cstring>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace corvane::test::compat
{

inline juce::File corpusRoot() { return juce::File (CORVANE_COMPAT_CORPUS); }

// Every render is this long, in blocks of this size, at this rate, with the
// corpus's render-input.wav as input.
constexpr double renderRate = 48000.0;
constexpr int renderBlockSize = 256;
constexpr int renderLength = 48 * renderBlockSize; // 0.256 s

// One step of a 24-bit sample.
constexpr double step24 = 1.0 / 8388608.0;

/** Bits of a float as the expectations spell them ("0x42f00000"), and back. */
inline juce::String floatBits (float value)
{
    juce::uint32 bits = 0;
    std::memcpy (&bits, &value, sizeof bits);
    return "0x" + juce::String::toHexString ((juce::int64) bits).paddedLeft ('0', 8);
}

inline float floatFromBits (const juce::String& text)
{
    const auto bits = (juce::uint32) text.fromFirstOccurrenceOf ("0x", false, true).getHexValue64();
    float value = 0.0f;
    std::memcpy (&value, &bits, sizeof value);
    return value;
}

/** What one corpus file must give. */
struct Expectations
{
    std::map<juce::String, float> parameters; // every parameter: named ones, defaults for the rest
    bool checksParameters = false;
    bool rejected = false;                     // loading it changes nothing
    std::optional<juce::String> presetName;
    std::optional<std::vector<std::pair<juce::String, int>>> midiMap; // in order; empty = no mapping
    juce::File render;                         // expected audio, if any
    std::map<juce::String, juce::String> preferences; // tree property texts
    std::optional<float> uiScale;
    juce::String error;                        // a malformed expectations file
};

inline juce::File expectationsFileOf (const juce::File& corpusFile)
{
    return corpusFile.getSiblingFile (corpusFile.getFileName() + ".expected");
}

/** The defaults of the version that wrote a file: defaults.expected in the
    nearest folder above it that has one. */
inline juce::File defaultsFileFor (const juce::File& corpusFile)
{
    for (auto folder = corpusFile.getParentDirectory(); folder.isAChildOf (corpusRoot().getParentDirectory()); folder = folder.getParentDirectory())
        if (const auto defaults = folder.getChildFile ("defaults.expected"); defaults.existsAsFile())
            return defaults;
    return {};
}

inline void readParameterLines (const juce::File& file, std::map<juce::String, float>& into, juce::String& error)
{
    juce::StringArray lines;
    file.readLines (lines);
    for (const auto& line : lines)
    {
        const auto tokens = juce::StringArray::fromTokens (line, " ", "");
        if (tokens.size() >= 3 && tokens[0] == "param")
            into[tokens[1]] = floatFromBits (tokens[2]);
        else if (tokens.size() > 0 && tokens[0] == "param")
            error << "bad line in " << file.getFileName() << ": " << line << "\n";
    }
}

inline Expectations readExpectations (const juce::File& corpusFile)
{
    Expectations e;
    const auto file = expectationsFileOf (corpusFile);
    if (! file.existsAsFile())
    {
        e.error = "no " + file.getFileName();
        return e;
    }

    juce::StringArray lines;
    file.readLines (lines);
    std::map<juce::String, float> named;
    for (const auto& line : lines)
    {
        const auto trimmed = line.trim();
        if (trimmed.isEmpty() || trimmed.startsWithChar ('#'))
            continue;

        const auto word = trimmed.upToFirstOccurrenceOf (" ", false, false);
        const auto rest = trimmed.fromFirstOccurrenceOf (" ", false, false);
        const auto tokens = juce::StringArray::fromTokens (rest, " ", "");

        if (word == "parameters")
            e.checksParameters = true; // named ones below, defaults for the rest
        else if (word == "param" && tokens.size() >= 2)
            named[tokens[0]] = floatFromBits (tokens[1]);
        else if (word == "rejected")
            e.rejected = true;
        else if (word == "name")
            e.presetName = line.fromFirstOccurrenceOf ("name ", false, false); // kept as written, spaces and all
        else if (word == "map-empty")
            e.midiMap.emplace();
        else if (word == "map" && tokens.size() == 2)
        {
            if (! e.midiMap)
                e.midiMap.emplace();
            e.midiMap->emplace_back (tokens[0], tokens[1].getIntValue());
        }
        else if (word == "render")
            e.render = corpusFile.getSiblingFile (rest);
        else if (word == "pref" && tokens.size() >= 1)
            e.preferences[tokens[0]] = rest.fromFirstOccurrenceOf (" ", false, false);
        else if (word == "ui-scale")
            e.uiScale = floatFromBits (tokens[0]);
        else
            e.error << "unknown line in " << file.getFileName() << ": " << line << "\n";
    }

    if (e.checksParameters)
    {
        const auto defaults = defaultsFileFor (corpusFile);
        if (defaults == juce::File())
            e.error << "no defaults.expected above " << corpusFile.getFullPathName() << "\n";
        else
            readParameterLines (defaults, e.parameters, e.error);
        for (const auto& [id, value] : named)
        {
            if (e.parameters.count (id) == 0)
                e.error << "expectation for a parameter the defaults do not list: " << id << "\n";
            e.parameters[id] = value;
        }
    }
    return e;
}

/** Every corpus file of the given extensions (case-sensitive), recursively,
    sorted, as paths relative to the corpus root. */
inline std::vector<std::string> corpusFiles (const juce::StringArray& extensions)
{
    std::vector<std::string> files;
    for (const auto& entry : juce::RangedDirectoryIterator (corpusRoot(), true, "*", juce::File::findFiles))
        if (extensions.contains (entry.getFile().getFileExtension()))
            files.push_back (entry.getFile().getRelativePathFrom (corpusRoot()).toStdString());
    std::sort (files.begin(), files.end());
    return files;
}

/** A gtest-safe name for a corpus file's path. */
inline std::string testNameFor (const std::string& relativePath)
{
    std::string name;
    for (const auto c : relativePath)
        name += std::isalnum ((unsigned char) c) ? c : '_';
    return name;
}

inline juce::AudioBuffer<float> readWav (const juce::File& file)
{
    auto stream = file.createInputStream();
    if (stream == nullptr)
        return {};
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (stream.release(), true));
    if (reader == nullptr)
        return {};
    juce::AudioBuffer<float> audio ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
    return audio;
}

inline bool writeWav24 (const juce::File& file, const juce::AudioBuffer<float>& audio)
{
    file.deleteFile();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (file.createOutputStream().release(), renderRate,
                                                                          (unsigned int) audio.getNumChannels(), 24, {}, 0));
    return writer != nullptr && writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
}

/** The corpus's render input: stereo, renderLength frames. */
inline juce::AudioBuffer<float> renderInput() { return readWav (corpusRoot().getChildFile ("render-input.wav")); }

/** Empty if every sample of `rendered` lies within one 24-bit step of the
    stored 24-bit sample it was rounded to (so at most 1.5 steps from it);
    else where and by how much it does not. */
inline juce::String compareWithStoredRender (const juce::AudioBuffer<float>& rendered, const juce::File& stored)
{
    const auto expected = readWav (stored);
    if (expected.getNumSamples() != rendered.getNumSamples() || expected.getNumChannels() != rendered.getNumChannels())
        return "the stored render " + stored.getFileName() + " has " + juce::String (expected.getNumChannels()) + " x "
             + juce::String (expected.getNumSamples()) + " samples, the render " + juce::String (rendered.getNumChannels())
             + " x " + juce::String (rendered.getNumSamples());

    double worst = 0.0;
    int worstFrame = 0, worstChannel = 0, over = 0;
    for (int ch = 0; ch < rendered.getNumChannels(); ++ch)
        for (int i = 0; i < rendered.getNumSamples(); ++i)
        {
            const auto r = (double) rendered.getSample (ch, i);
            const auto difference = std::isfinite (r) ? std::abs (r - (double) expected.getSample (ch, i)) : 1.0e9;
            if (difference > 1.5 * step24)
                ++over;
            if (difference > worst)
            {
                worst = difference;
                worstFrame = i;
                worstChannel = ch;
            }
        }

    if (over == 0)
        return {};
    return juce::String (over) + " samples differ from " + stored.getFileName() + " by more than one 24-bit step; the most, "
         + juce::String (worst / step24, 1) + " steps, at frame " + juce::String (worstFrame) + " of channel " + juce::String (worstChannel);
}

} // namespace corvane::test::compat
