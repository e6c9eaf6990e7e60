#include "common/PluginLoader.h"

namespace corvane::hosting
{

juce::File defaultPluginBundle()
{
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory)
        .getChildFile (".vst3")
        .getChildFile ("Corvane.vst3");
}

LoadedPlugin loadPlugin (const juce::File& bundle, double sampleRate, int maximumBlockSize)
{
    const auto path = bundle.getFullPathName();

    if (! bundle.exists())
        return { nullptr, "plug-in bundle not found: " + path };

    juce::AudioPluginFormatManager formats;
    formats.addFormat (new juce::VST3PluginFormat());
    auto& vst3 = *formats.getFormat (0);

    juce::OwnedArray<juce::PluginDescription> types;

    // The scan only opens files that look like bundles; anything else would be
    // reported as "no plug-in" without saying why.
    if (vst3.fileMightContainThisPluginType (path))
        vst3.findAllTypesForFile (types, path);

    if (types.isEmpty())
        return { nullptr, "not a VST3 plug-in (no plug-in found in it): " + path };

    juce::String error;
    auto instance = formats.createPluginInstance (*types.getFirst(), sampleRate, maximumBlockSize, error);

    if (instance == nullptr)
        return { nullptr, "could not create the plug-in from " + path + (error.isEmpty() ? juce::String() : ": " + error) };

    if (auto prepareError = prepareStereo (*instance, sampleRate, maximumBlockSize); prepareError.isNotEmpty())
        return { nullptr, prepareError };

    return { std::move (instance), {} };
}

juce::String prepareStereo (juce::AudioPluginInstance& instance, double sampleRate, int maximumBlockSize)
{
    juce::AudioProcessor::BusesLayout stereo;
    stereo.inputBuses.add (juce::AudioChannelSet::stereo());
    stereo.outputBuses.add (juce::AudioChannelSet::stereo());

    if (! instance.setBusesLayout (stereo))
        return instance.getName() + " does not accept a stereo input and a stereo output";

    instance.setRateAndBufferSizeDetails (sampleRate, maximumBlockSize);
    instance.prepareToPlay (sampleRate, maximumBlockSize);
    return {};
}

} // namespace corvane::hosting
