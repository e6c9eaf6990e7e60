#include "render/CommandLine.h"

#include "common/AudioFiles.h"
#include "common/AudioStatistics.h"
#include "common/BlockRenderer.h"
#include "common/DemoSignal.h"
#include "common/HostedParameters.h"
#include "common/PluginLoader.h"
#include "common/PluginState.h"
#include "common/PresetLibrary.h"
#include "common/RenderPlot.h"
#include "render/ProgressBar.h"

#include <juce_events/juce_events.h>

#include <cstring>
#include <iostream>
#include <limits>

namespace corvane::render
{

namespace
{
    constexpr int exitFailure = 1;
    constexpr int exitUsage = 2;

    bool quiet = false; // --quiet: errors and warnings only

    int fail (const juce::String& message)
    {
        std::cerr << "corvane-render: error: " << message << std::endl;
        return exitFailure;
    }

    void print (const juce::String& line)
    {
        if (! quiet)
            std::cout << line << std::endl;
    }

    void warn (const juce::String& message)
    {
        std::cerr << "corvane-render: warning: " << message << std::endl;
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

        if (file.claimedLength > file.audio.getNumSamples())
            warn ("input " + path + " holds " + juce::String (file.audio.getNumSamples()) + " samples of the "
                  + juce::String (file.claimedLength) + " its header claims (cut short?); rendering those");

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

    /** Restores --state, then loads --preset. */
    juce::String applyStateAndPreset (juce::AudioPluginInstance& plugin, const RenderOptions& options)
    {
        if (options.state.has_value())
        {
            juce::MemoryBlock state;
            if (! options.state->existsAsFile() || ! options.state->loadFileAsData (state) || state.isEmpty())
                return "cannot read state " + options.state->getFullPathName();

            hosting::setComponentState (plugin, state);
            print ("state:    restored from " + options.state->getFullPathName());
        }

        if (options.preset.has_value())
        {
            const auto found = hosting::findPreset (*options.preset, hosting::installedPresetsFolder());
            if (found.error.isNotEmpty())
                return found.error;

            const auto preset = hosting::presetFileToState (found.file);
            if (preset.error.isNotEmpty())
                return preset.error;

            hosting::setComponentState (plugin, preset.state);
            print ("preset:   " + found.file.getFullPathName());
        }

        return {};
    }

    /** The --midi events the plug-in's format can carry, placed in samples. */
    std::vector<hosting::TimedMidiMessage> midiToSend (const RenderOptions& options, double sampleRate,
                                                       hosting::PluginFormat format)
    {
        std::vector<hosting::TimedMidiMessage> events;
        for (const auto& event : options.midi)
        {
            if (event.message.isProgramChange() && ! hosting::carriesProgramChanges (format))
            {
                warn ("program change " + juce::String (event.message.getProgramChangeNumber()) + " at "
                      + juce::String (event.seconds, 3) + " s NOT SENT: " + hosting::formatName (format)
                      + " cannot carry program changes to the plug-in (the LV2 bundle can)");
                continue;
            }

            events.push_back ({ (juce::int64) std::llround (event.seconds * sampleRate), event.message });
            print ("midi:     " + event.message.getDescription() + " at " + juce::String (event.seconds, 3) + " s");
        }

        std::stable_sort (events.begin(), events.end(), [] (const auto& a, const auto& b) { return a.samplePosition < b.samplePosition; });
        return events;
    }

    int render (const RenderOptions& options)
    {
        // Checked first: a render that cannot be saved is wasted.
        if (auto error = hosting::checkWritable (options.output); error.isNotEmpty())
            return fail (error);

        if (options.plot.has_value())
            if (auto error = hosting::checkWritable (*options.plot); error.isNotEmpty())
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
        const auto format = hosting::formatOf (plugin);
        print ("plug-in:  " + plugin.getName() + " (" + hosting::formatName (format) + ") from "
               + options.plugin.getFullPathName());

        if (auto error = applyStateAndPreset (plugin, options); error.isNotEmpty())
            return fail (error);

        if (auto error = applySettings (plugin, options.settings); error.isNotEmpty())
            return fail (error);

        if (options.saveState.has_value())
            if (auto error = hosting::checkWritable (*options.saveState); error.isNotEmpty())
                return fail (error);

        hosting::renderSilence (plugin, 2, settleSamples, options.blockSize);

        juce::AudioBuffer<float> audio (2, inputSamples + tailSamples);
        audio.clear();
        for (int channel = 0; channel < 2; ++channel)
            audio.copyFrom (channel, 0, input.audio, channel, 0, inputSamples);

        ProgressBar progress (! options.quiet, audio.getNumSamples(), sampleRate);
        const auto timing = hosting::renderInBlocks (plugin, audio, options.blockSize, midiToSend (options, sampleRate, format),
                                                     [&progress] (const hosting::RenderTiming& soFar)
                                                     { progress.update (soFar.samplesProcessed, soFar.secondsInProcessBlock); });
        plugin.releaseResources();

        const auto outputStats = hosting::measure (audio);

        const auto rendered = static_cast<double> (timing.samplesProcessed) / sampleRate;
        const auto factor = timing.secondsInProcessBlock > 0.0
                              ? juce::String (rendered / timing.secondsInProcessBlock, 1) + "x"
                              : juce::String ("too fast to measure");
        progress.finish (factor);

        if (outputStats.nonFiniteSamples > 0)
            return fail ("the plug-in produced " + juce::String (outputStats.nonFiniteSamples)
                         + " samples that are not finite numbers; nothing was written");

        // Drawn before anything is written, so a failure leaves no output behind.
        juce::Image picture;
        if (options.plot.has_value())
        {
            juce::AudioBuffer<float> shownInput (2, audio.getNumSamples());
            shownInput.clear();
            for (int channel = 0; channel < 2; ++channel)
                shownInput.copyFrom (channel, 0, input.audio, channel, 0, inputSamples);

            const auto title = (options.input.has_value() ? options.input->getFileName() : juce::String ("demo signal"))
                             + " through " + plugin.getName() + " (" + hosting::formatName (format) + ")"
                             + (options.preset.has_value() ? ", preset " + options.preset->fromLastOccurrenceOf ("/", false, false)
                                                                                        .upToLastOccurrenceOf (".cvp", false, true)
                                                            : juce::String())
                             + (options.settings.empty() ? juce::String()
                                                         : ", " + juce::String ((int) options.settings.size())
                                                               + (options.settings.size() == 1 ? " setting" : " settings"));
            picture = hosting::drawRenderPlot (shownInput, audio, sampleRate, title);
        }

        if (auto error = hosting::writeWav24 (options.output, audio, sampleRate); error.isNotEmpty())
            return fail (error);

        if (options.plot.has_value())
        {
            if (auto error = hosting::writePng (picture, *options.plot); error.isNotEmpty())
                return fail (error);
            print ("plot:     " + options.plot->getFullPathName());
        }

        if (options.saveState.has_value())
        {
            const auto state = hosting::getComponentState (plugin);
            juce::TemporaryFile temporary (*options.saveState);
            if (state.isEmpty() || ! temporary.getFile().replaceWithData (state.getData(), state.getSize())
                || ! temporary.overwriteTargetFileWithTemporary())
                return fail ("could not write state to " + options.saveState->getFullPathName());
            print ("state:    saved to " + options.saveState->getFullPathName());
        }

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

    int listPresets()
    {
        const auto folder = hosting::installedPresetsFolder();
        const auto presets = hosting::listInstalledPresets (folder);

        if (presets.empty())
        {
            std::cout << "No presets in " << folder.getFullPathName()
                      << " (./scripts/install.sh puts the factory presets there)." << std::endl;
            return 0;
        }

        std::cout << "Presets in " << folder.getFullPathName() << " (load one with --preset NAME):" << std::endl;
        juce::String folderShown { "\n" }; // none yet

        for (const auto& preset : presets)
        {
            if (preset.folder != folderShown)
            {
                folderShown = preset.folder;
                if (preset.folder == "MIDI")
                    std::cout << "\nMIDI/ (program change number, preset):" << std::endl;
                else if (preset.folder.isNotEmpty())
                    std::cout << "\n" << preset.folder << "/" << std::endl;
            }

            std::cout << "  " << (preset.program >= 0 ? juce::String (preset.program).paddedLeft (' ', 3) + "  " : juce::String())
                      << preset.name << std::endl;
        }

        return 0;
    }
}

} // namespace corvane::render

int main (int argc, char* argv[])
{
    using namespace corvane::render;

    juce::StringArray arguments;
    for (int i = 1; i < argc; ++i)
        arguments.add (argumentText (argv[i], std::strlen (argv[i])));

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

    if (parsed.options.listPresets)
        return listPresets();

    quiet = parsed.options.quiet;

    // Plug-in hosting needs a message manager on this thread; no window is opened.
    juce::ScopedJuceInitialiser_GUI juce;
    return render (parsed.options);
}
