#include "render/CommandLine.h"

#include "common/AudioFiles.h"
#include "common/AudioStatistics.h"
#include "common/BlockRenderer.h"
#include "common/DemoSignal.h"
#include "common/HostedParameters.h"
#include "common/PluginLoader.h"

#include <juce_events/juce_events.h>

#include <iostream>
#include <limits>

namespace corvane::render
{

namespace
{
    constexpr int exitFailure = 1;
    constexpr int exitUsage = 2;

    int fail (const juce::String& message)
    {
        std::cerr << "corvane-render: error: " << message << std::endl;
        return exitFailure;
    }

    void print (const juce::String& line)
    {
        std::cout << line << std::endl;
    }

    juce::String seconds (juce::int64 samples, double sampleRate)
    {
        return juce::String (static_cast<double> (samples) / sampleRate, 3) + " s";
    }

    juce::String levels (const hosting::AudioStatistics& stats)
    {
        return "peak " + hosting::toDBFS (stats.peak) + ", RMS " + hosting::toDBFS (stats.rms);
    }

    struct Input
    {
        juce::AudioBuffer<float> audio; // stereo
        double sampleRate = 0.0;
        juce::String error;
    };

    Input readInput (const RenderOptions& options)
    {
        Input input;

        if (! options.input.has_value())
        {
            input.sampleRate = options.sampleRate.value_or (demoSampleRate);
            input.audio = hosting::makeDemoSignal (input.sampleRate);
            print ("input:    demo signal, " + seconds (input.audio.getNumSamples(), input.sampleRate) + " at "
                   + juce::String (input.sampleRate) + " Hz");
            return input;
        }

        const auto path = options.input->getFullPathName();
        auto file = hosting::readStereoWav (*options.input);

        if (file.error.isNotEmpty())
            input.error = file.error;
        else if (options.sampleRate.has_value() && *options.sampleRate != file.sampleRate)
            input.error = "--rate " + juce::String (*options.sampleRate) + " differs from the input's rate of "
                        + juce::String (file.sampleRate) + " Hz; files are rendered at their own rate";
        else if (hosting::measure (file.audio).nonFiniteSamples > 0)
            input.error = "cannot use input " + path + ": it holds samples that are not finite numbers (NaN or infinity)";

        if (input.error.isNotEmpty())
            return input;

        input.audio = std::move (file.audio);
        input.sampleRate = file.sampleRate;
        print ("input:    " + path + ", " + juce::String (file.sourceChannels)
               + (file.sourceChannels == 1 ? " channel, " : " channels, ")
               + seconds (input.audio.getNumSamples(), input.sampleRate) + " at " + juce::String (input.sampleRate) + " Hz");
        return input;
    }

    juce::String applySettings (juce::AudioPluginInstance& plugin, const std::vector<ParameterSetting>& settings)
    {
        for (const auto& setting : settings)
        {
            if (auto error = hosting::setParameter (plugin, setting.id, setting.value); error.isNotEmpty())
                return error;

            // As the plug-in itself shows it: confirms what the value became.
            print ("set:      " + setting.id + " = " + hosting::findParameter (plugin, setting.id)->getCurrentValueAsText());
        }

        return {};
    }

    int render (const RenderOptions& options)
    {
        // Checked first: a render that cannot be saved is wasted.
        if (auto error = hosting::checkWritable (options.output); error.isNotEmpty())
            return fail (error);

        const auto input = readInput (options);

        if (input.error.isNotEmpty())
            return fail (input.error);

        const auto sampleRate = input.sampleRate;
        const auto inputSamples = input.audio.getNumSamples();
        const auto settleSamples = juce::roundToInt (options.settleSeconds * sampleRate);
        const auto tailSamples = juce::roundToInt (options.tailSeconds * sampleRate);

        if (static_cast<juce::int64> (inputSamples) + tailSamples > std::numeric_limits<int>::max())
            return fail ("input plus tail is too long to render");

        auto loaded = hosting::loadPlugin (options.plugin, sampleRate, options.blockSize);

        if (loaded.instance == nullptr)
            return fail (loaded.error);

        auto& plugin = *loaded.instance;
        print ("plug-in:  " + plugin.getName() + " from " + options.plugin.getFullPathName());

        if (auto error = applySettings (plugin, options.settings); error.isNotEmpty())
            return fail (error);

        hosting::renderSilence (plugin, 2, settleSamples, options.blockSize);

        juce::AudioBuffer<float> audio (2, inputSamples + tailSamples);
        audio.clear();
        for (int channel = 0; channel < 2; ++channel)
            audio.copyFrom (channel, 0, input.audio, channel, 0, inputSamples);

        const auto timing = hosting::renderInBlocks (plugin, audio, options.blockSize);
        plugin.releaseResources();

        const auto outputStats = hosting::measure (audio);

        if (outputStats.nonFiniteSamples > 0)
            return fail ("the plug-in produced " + juce::String (outputStats.nonFiniteSamples)
                         + " samples that are not finite numbers; nothing was written");

        if (auto error = hosting::writeWav24 (options.output, audio, sampleRate); error.isNotEmpty())
            return fail (error);

        const auto rendered = static_cast<double> (timing.samplesProcessed) / sampleRate;
        const auto factor = timing.secondsInProcessBlock > 0.0
                              ? juce::String (rendered / timing.secondsInProcessBlock, 1) + "x"
                              : juce::String ("too fast to measure");

        print ("render:   " + juce::String (sampleRate) + " Hz, blocks of " + juce::String (options.blockSize)
               + ", settle " + seconds (settleSamples, sampleRate) + ", tail " + seconds (tailSamples, sampleRate));
        print ("output:   " + options.output.getFullPathName() + ", 24-bit stereo, "
               + seconds (audio.getNumSamples(), sampleRate));
        print ("input  level: " + levels (hosting::measure (input.audio)));
        print ("output level: " + levels (outputStats));
        print ("real-time factor: " + factor + " (" + juce::String (rendered, 3) + " s of audio in "
               + juce::String (timing.secondsInProcessBlock, 3) + " s of processBlock)");
        return 0;
    }
}

} // namespace corvane::render

int main (int argc, char* argv[])
{
    using namespace corvane::render;

    juce::StringArray arguments;
    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    const auto parsed = parseCommandLine (arguments);

    if (parsed.error.isNotEmpty())
    {
        std::cerr << "corvane-render: " << parsed.error << "\nTry 'corvane-render --help'." << std::endl;
        return exitUsage;
    }

    if (parsed.options.showHelp)
    {
        std::cout << usageText();
        return 0;
    }

    // Plug-in hosting needs a message manager on this thread; no window is opened.
    juce::ScopedJuceInitialiser_GUI juce;
    return render (parsed.options);
}
