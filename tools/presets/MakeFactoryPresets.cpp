// Writes the factory preset bank and its guide. Every preset is made by the
// plug-in's own processor and saved by its own preset writer, so the files
// are exactly what a user's "save" would produce. Before it is saved, each
// preset's output gain is set by rendering the reference signals through the
// processor, so that every preset plays as loud as the dry input.

#include "FactoryBank.h"
#include "LevelMatching.h"
#include "PresetGuide.h"

#include "processor/CorvaneAudioProcessor.h"

#include <cstdlib>
#include <iostream>
#include <map>

namespace
{
using corvane::presets::FactoryPreset;

// Half a decibel below the -1 dBTP the presets promise: the LFOs start where
// the host's render finds them, and the random ones differ on every run.
constexpr double truePeakCeilingDbtp = -1.5;

/** A fresh processor with the preset's values; returns nullptr and reports
    an unknown parameter ID. */
std::unique_ptr<CorvaneAudioProcessor> makeProcessor (const FactoryPreset& preset, float globalGainDb)
{
    auto processor = std::make_unique<CorvaneAudioProcessor>();
    const auto set = [&processor, &preset] (const char* id, float value)
    {
        auto* parameter = processor->parameters.getParameter (id);
        if (parameter == nullptr)
        {
            std::cerr << preset.name << ": unknown parameter " << id << "\n";
            return false;
        }
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
        return true;
    };

    for (const auto& [id, value] : preset.values)
        if (! set (id, value))
            return nullptr;

    set ("Global_Gain", globalGainDb);
    return processor;
}

float designedGain (const FactoryPreset& preset)
{
    for (const auto& [id, value] : preset.values)
        if (juce::String (id) == "Global_Gain")
            return value;
    return 0.0f;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2 && argc != 3)
    {
        std::cerr << "usage: corvane-make-presets OUTPUT_FOLDER [GUIDE.md]\n";
        return 2;
    }

    const auto output = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    const auto guide = argc == 3 ? juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]) : juce::File();

    // A private home, so the user's own presets and preferences play no part.
    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("corvane-presets-home", {}, false);
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

    int failures = 0;
    std::map<juce::String, double> offsets;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        const corvane::presets::LevelMatcher matcher;

        std::cout << "preset                                      gain dB  offsets LU (demo, music)  true peak dBTP\n";
        for (const auto& preset : corvane::presets::factoryBank())
        {
            if (makeProcessor (preset, 0.0f) == nullptr)
            {
                ++failures;
                continue;
            }

            const auto make = [&preset] (float gain) -> std::unique_ptr<juce::AudioProcessor> { return makeProcessor (preset, gain); };
            const auto matched = matcher.match (make, designedGain (preset), truePeakCeilingDbtp);
            const auto name = corvane::presets::relativeName (preset);
            offsets[name] = matched.reading.meanOffset();

            std::cout << name.paddedRight (' ', 44) << juce::String (matched.globalGainDb, 1).paddedLeft (' ', 7) << "  ";
            for (auto o : matched.reading.offsetsLu)
                std::cout << juce::String (o, 2).paddedLeft (' ', 8);
            std::cout << "         ";
            for (auto p : matched.reading.truePeaksDbtp)
                std::cout << juce::String (p, 2).paddedLeft (' ', 7);
            if (std::abs (matched.reading.worstOffset()) > 1.5 || matched.reading.worstTruePeak() > truePeakCeilingDbtp)
                std::cout << "  <- outside the bounds: change the preset's settings";
            std::cout << std::endl;

            const auto processor = makeProcessor (preset, matched.globalGainDb);
            const auto folder = juce::String (preset.folder).isEmpty() ? output : output.getChildFile (preset.folder);
            folder.createDirectory();
            const auto file = folder.getChildFile (juce::String (preset.name) + CorvaneAudioProcessor::presetExtension);
            const auto error = CorvaneAudioProcessor::savePresetFile (processor->parameters.copyState(), file);
            if (error.isNotEmpty())
            {
                std::cerr << file.getFullPathName() << ": " << error << "\n";
                ++failures;
            }
        }
    }

    if (guide != juce::File() && ! guide.replaceWithText (corvane::presets::writePresetGuide (offsets)))
    {
        std::cerr << guide.getFullPathName() << ": could not write the guide\n";
        ++failures;
    }

    home.deleteRecursively();
    std::cout << "Wrote " << corvane::presets::factoryBank().size() << " presets to " << output.getFullPathName() << "\n";
    return failures == 0 ? 0 : 1;
}
