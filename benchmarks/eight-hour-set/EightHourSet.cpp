// The eight-hour set: a stage's worth of audio through the built VST3, loaded
// as a DAW loads it, checking that nothing wears out over the hours (level,
// speed, timing, memory). Run on demand; see the README.

#include "PeriodFigures.h"
#include "TimingProbe.h"

#include "common/AudioStatistics.h"
#include "common/BlockRenderer.h"
#include "common/HostedParameters.h"
#include "common/MusicSignal.h"
#include "common/PluginLoader.h"
#include "common/PluginState.h"
#include "common/PresetLibrary.h"

#include <juce_events/juce_events.h>

#include <cmath>
#include <ctime>
#include <iostream>
#include <limits>
#include <optional>

namespace corvane::endurance
{

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 256;
    constexpr float peakLimit = 4.0f;             // +12 dBFS: only a runaway feedback gets there
    constexpr double slowDownLimit = 1.10;        // last period's median block time over the first's
    constexpr std::int64_t memoryGrowthLimit = 1 << 20;

    struct Options
    {
        double hours = 8.0;
        double musicMinutes = 10.0;
        double silenceMinutes = 5.0;
        juce::File plugin { CORVANE_VST3_PATH };
        juce::String preset { "Modulation/Jet_Flanger" };
        bool help = false;
        juce::String error;
    };

    const char* usage =
        "usage: corvane_eight_hour_set [--hours H] [--music-minutes M] [--silence-minutes S]\n"
        "                              [--preset NAME|FILE.cvp] [--plugin BUNDLE.vst3]\n"
        "\n"
        "Plays H hours (default 8) of audio at 48 kHz in blocks of 256 through the hosted\n"
        "VST3 with a modulated feedback preset (default Modulation/Jet_Flanger from the\n"
        "factory bank), the input alternating M minutes of music (default 10) and S minutes\n"
        "of silence (default 5). The first and the last minute are timing probes. Prints a\n"
        "report per hour (per third of the run when it is shorter than two hours) and exits\n"
        "with 1 if a check fails.\n";

    Options parse (int argc, char* argv[])
    {
        Options options;
        for (int i = 1; i < argc; ++i)
        {
            const juce::String argument (argv[i]);
            if (argument == "--help" || argument == "-h")
            {
                options.help = true;
                continue;
            }

            if (i + 1 >= argc)
            {
                options.error = "unknown option or missing value: " + argument;
                break;
            }

            const juce::String value (argv[++i]);
            if (argument == "--hours")
                options.hours = value.getDoubleValue();
            else if (argument == "--music-minutes")
                options.musicMinutes = value.getDoubleValue();
            else if (argument == "--silence-minutes")
                options.silenceMinutes = value.getDoubleValue();
            else if (argument == "--preset")
                options.preset = value;
            else if (argument == "--plugin")
                options.plugin = juce::File::getCurrentWorkingDirectory().getChildFile (value);
            else
                options.error = "unknown option: " + argument;
        }

        if (options.error.isEmpty() && ! (options.hours >= 0.05))
            options.error = "--hours must be at least 0.05 (three minutes: two probes and the set between)";
        if (options.error.isEmpty() && ! (options.musicMinutes > 0.0 && options.silenceMinutes > 0.0))
            options.error = "--music-minutes and --silence-minutes must be above 0";
        return options;
    }

    juce::int64 wholeBlocks (double seconds)
    {
        return std::max<juce::int64> (1, std::llround (seconds * sampleRate / blockSize)) * blockSize;
    }

    double threadCpuSeconds()
    {
        timespec now {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
        return (double) now.tv_sec + 1.0e-9 * (double) now.tv_nsec;
    }

    /** Which part of the set a block starting at `position` falls in. */
    struct Schedule
    {
        juce::int64 total, probeLength, musicLength, silenceLength, tailLength;

        BlockKind kindAt (juce::int64 position) const
        {
            if (position < probeLength || position >= total - probeLength)
                return BlockKind::probe;
            const auto inCycle = position % (musicLength + silenceLength);
            if (inCycle < musicLength)
                return BlockKind::music;
            return inCycle - musicLength < tailLength ? BlockKind::tail : BlockKind::still;
        }

        juce::int64 musicOffset (juce::int64 position) const { return position % (musicLength + silenceLength); }
    };

    juce::String seconds (double s)
    {
        const auto whole = (juce::int64) std::llround (s);
        return juce::String (whole / 3600) + ":" + juce::String ((whole / 60) % 60).paddedLeft ('0', 2) + ":"
             + juce::String (whole % 60).paddedLeft ('0', 2);
    }

    juce::String fixed (double value, int width, int decimals = 1)
    {
        return juce::String (value, decimals).paddedLeft (' ', width);
    }

    juce::String dbfs (float gain)
    {
        return gain > 0.0f ? juce::String (juce::Decibels::gainToDecibels (gain), 2) : juce::String ("-inf");
    }

    void printPeriod (const PeriodReport& r)
    {
        auto median = [&] (BlockKind kind)
        {
            const auto& k = r.kinds[(std::size_t) kind];
            return k.blocks == 0 ? juce::String ("-").paddedLeft (' ', 7) : fixed (k.medianMicroseconds, 7, 2);
        };
        const auto& tail = r.kinds[(std::size_t) BlockKind::tail];

        std::cout << juce::String (r.index + 1).paddedLeft (' ', 3) << "  " << seconds (r.startSeconds) << "-"
                  << seconds (r.endSeconds) << "  " << fixed (r.set.meanMicroseconds, 7, 2) << " "
                  << fixed (r.set.medianMicroseconds, 7, 2) << "  " << median (BlockKind::music) << "  "
                  << (tail.blocks == 0 ? juce::String ("-").paddedLeft (' ', 7) : fixed (tail.meanMicroseconds, 7, 2))
                  << " " << median (BlockKind::tail) << "  " << median (BlockKind::still) << "  "
                  << dbfs (r.peak).paddedLeft (' ', 7) << "  " << juce::String (r.nonFiniteSamples).paddedLeft (' ', 6)
                  << "  " << juce::String (r.subnormalSamples).paddedLeft (' ', 6) << "  "
                  << fixed ((double) r.residentBytes / (1024.0 * 1024.0), 8, 2) << std::endl;
    }

    void printProbe (const char* which, const ProbeResult& p)
    {
        std::cout << "  " << which << ": click out at " << p.clickPeak << ", echo lag " << p.echoLag
                  << ", second echo " << p.secondEchoLag << " later; LFO " << p.lfoCycles.size()
                  << " cycles, " << p.shortestCycle() << " to " << p.longestCycle() << " samples each, "
                  << p.cyclesSpan() << " in all (mean "
                  << juce::String (p.lfoCycles.empty() ? 0.0 : (double) p.cyclesSpan() / (double) p.lfoCycles.size(), 3)
                  << ")" << (p.error.isNotEmpty() ? "; " + p.error : juce::String()) << std::endl;
    }

    /** The shortest and longest cycle of a phase kept as a float in 0..1 and
        stepped by a float increment, as the LFO keeps it: the steps round
        differently in each octave of the phase, so a cycle is not exactly
        rate / frequency samples, and not always the same count. Worked out
        here to hold the measured cycles to. */
    std::pair<int, int> floatPhaseCycles (double hertz)
    {
        const auto increment = (float) (hertz * (1.0 / sampleRate));
        auto phase = 0.0f;
        int shortest = std::numeric_limits<int>::max(), longest = 0;
        long long lastWrap = -1;
        for (long long n = 1; n < (long long) (sampleRate / hertz) * 200; ++n)
        {
            phase += increment;
            if (phase >= 1.0f)
            {
                phase -= 1.0f;
                if (lastWrap >= 0)
                {
                    shortest = std::min (shortest, (int) (n - lastWrap));
                    longest = std::max (longest, (int) (n - lastWrap));
                }
                lastWrap = n;
            }
        }
        return { shortest, longest };
    }

    struct Checks
    {
        int failures = 0;

        void check (bool passed, const juce::String& what)
        {
            std::cout << (passed ? "  pass  " : "  FAIL  ") << what << std::endl;
            if (! passed)
                ++failures;
        }
    };

    int run (const Options& options)
    {
        Schedule schedule {};
        schedule.total = wholeBlocks (options.hours * 3600.0);
        schedule.musicLength = wholeBlocks (options.musicMinutes * 60.0);
        schedule.silenceLength = wholeBlocks (options.silenceMinutes * 60.0);
        schedule.tailLength = std::min (schedule.silenceLength, wholeBlocks (60.0));

        TimingProbe probe (sampleRate);
        schedule.probeLength = probe.lengthInSamples();
        jassert (schedule.probeLength % blockSize == 0);

        // Hours for a full run; thirds of a short one, so that it still has a
        // first and a last period to compare.
        const auto periodLength = options.hours >= 2.0 ? wholeBlocks (3600.0)
                                                       : std::max<juce::int64> (blockSize, schedule.total / 3 / blockSize * blockSize);
        const auto numPeriods = (int) ((schedule.total + periodLength - 1) / periodLength);

        auto loaded = hosting::loadPlugin (options.plugin, sampleRate, blockSize);
        if (loaded.instance == nullptr)
        {
            std::cerr << "corvane_eight_hour_set: " << loaded.error << std::endl;
            return 2;
        }
        auto& plugin = *loaded.instance;

        const auto found = hosting::findPreset (options.preset, juce::File (CORVANE_FACTORY_PRESETS));
        const auto preset = found.error.isEmpty() ? hosting::presetFileToState (found.file) : hosting::PresetState { {}, found.error };
        if (preset.error.isNotEmpty())
        {
            std::cerr << "corvane_eight_hour_set: " << preset.error << std::endl;
            return 2;
        }
        hosting::setComponentState (plugin, preset.state);

        // The set's settings, to come back to after the first probe.
        std::vector<float> setValues;
        for (auto* parameter : plugin.getParameters())
            setValues.push_back (parameter->getValue());

        std::cout << "Eight-hour set: " << plugin.getName() << " (VST3) from " << options.plugin.getFullPathName() << "\n"
                  << "preset " << found.file.getFullPathName() << ":";
        for (auto id : { "Delay_1_Time", "Delay_1_Feed", "LFO_1_Wave", "LFO_1_Rate", "Matrix_LFO_1_to_Delay_1_Time" })
            if (auto* parameter = hosting::findParameter (plugin, id))
                std::cout << " " << id << " " << parameter->getCurrentValueAsText() << ";";
        std::cout << "\n"
                  << seconds ((double) schedule.total / sampleRate) << " at " << sampleRate << " Hz in blocks of " << blockSize
                  << "; input " << options.musicMinutes << " min music / " << options.silenceMinutes
                  << " min silence; probes in the first and last minute; block times are the thread's CPU time"
                  << " inside processBlock, in microseconds" << std::endl;

        const auto music = hosting::makeMusicSignal (sampleRate);
        const auto musicLoop = (juce::int64) music.getNumSamples();
        juce::AudioBuffer<float> block (2, blockSize);
        PeriodFigures figures ((std::size_t) (periodLength / blockSize));
        std::vector<PeriodReport> reports;
        std::optional<ProbeResult> firstProbe, lastProbe;
        bool inProbe = false;
        double cpuSecondsInProcessBlock = 0.0;
        int settingsNotRestored = 0;
        juce::int64 probeStart = 0;

        std::cout << "\nper. audio               set mean  median   music    tail mean/median   still  peak dB  nonfin  subnrm  RSS MiB"
                  << std::endl;

        for (juce::int64 position = 0; position < schedule.total; position += blockSize)
        {
            const auto kind = schedule.kindAt (position);

            if (kind == BlockKind::probe)
            {
                if (! inProbe)
                {
                    inProbe = true;
                    probeStart = position;
                    if (auto error = probe.begin (plugin); error.isNotEmpty())
                    {
                        std::cerr << "corvane_eight_hour_set: " << error << std::endl;
                        return 2;
                    }
                }
                if (auto error = probe.prepareBlock (plugin, position - probeStart, block); error.isNotEmpty())
                {
                    std::cerr << "corvane_eight_hour_set: " << error << std::endl;
                    return 2;
                }
            }
            else
            {
                if (inProbe)
                {
                    inProbe = false;
                    firstProbe = probe.measure();
                    auto& parameters = plugin.getParameters();
                    for (int i = 0; i < parameters.size(); ++i)
                        parameters[i]->setValueNotifyingHost (setValues[(size_t) i]);
                    for (int i = 0; i < parameters.size(); ++i)
                        if (parameters[i]->getValue() != setValues[(size_t) i])
                            ++settingsNotRestored;
                }

                if (kind == BlockKind::music)
                {
                    const auto offset = schedule.musicOffset (position);
                    for (int channel = 0; channel < 2; ++channel)
                        for (int i = 0; i < blockSize; ++i)
                            block.setSample (channel, i, music.getSample (channel, (int) ((offset + i) % musicLoop)));
                }
                else
                {
                    block.clear();
                }
            }

            const auto before = threadCpuSeconds();
            hosting::renderInBlocks (plugin, block, blockSize);
            const auto after = threadCpuSeconds();

            cpuSecondsInProcessBlock += after - before;
            figures.addBlock (kind, after - before, block);
            if (kind == BlockKind::probe)
                probe.capture (position - probeStart, block);

            const auto end = position + blockSize;
            if (end % periodLength == 0 || end == schedule.total)
            {
                const auto index = (int) reports.size();
                reports.push_back (figures.finishPeriod (index, (double) (index * periodLength) / sampleRate,
                                                         (double) end / sampleRate));
                printPeriod (reports.back());
            }
        }

        lastProbe = probe.measure();
        std::cout << "\nprocessBlock: " << juce::String (cpuSecondsInProcessBlock, 1) << " s of CPU for "
                  << seconds ((double) schedule.total / sampleRate) << " of audio ("
                  << juce::String (juce::roundToInt ((double) schedule.total / sampleRate / cpuSecondsInProcessBlock)) << "x real time)" << std::endl;
        jassert (reports.size() == (size_t) numPeriods);
        juce::ignoreUnused (numPeriods);

        std::cout << "\nTiming probes (samples; a 250 ms delay is " << std::llround (TimingProbe::echoMilliseconds * 0.001 * sampleRate)
                  << ", a 2 Hz cycle " << sampleRate / TimingProbe::lfoHertz << "):" << std::endl;
        printProbe ("first minute", *firstProbe);
        printProbe ("last minute ", *lastProbe);

        std::cout << "\nChecks:" << std::endl;
        Checks checks;

        std::int64_t nonFinite = 0;
        float peak = 0.0f;
        for (const auto& r : reports)
        {
            nonFinite += r.nonFiniteSamples;
            peak = std::max (peak, r.peak);
        }
        checks.check (nonFinite == 0, "every output sample finite (" + juce::String (nonFinite) + " not)");
        checks.check (peak <= peakLimit, "output peak " + dbfs (peak) + " dBFS within +12 dBFS in every period");

        checks.check (settingsNotRestored == 0, "the set's settings back after the first probe ("
                                                    + juce::String (settingsNotRestored) + " parameters differ)");

        const auto& first = reports.front();
        const auto& last = reports.back();
        auto compareTimes = [&] (const char* name, const TimeSummary& a, const TimeSummary& b, bool checkMean)
        {
            if (a.blocks < 100 || b.blocks < 100)
            {
                std::cout << "  skip  " << name << " block time: too few such blocks in the first or last period" << std::endl;
                return;
            }
            // Denormals in a dying echo slow a few blocks a lot, which only the
            // mean shows: it is held too where the echoes die. Elsewhere it
            // carries too much of what other work on the machine costs.
            const auto ratio = b.medianMicroseconds / a.medianMicroseconds;
            const auto meanRatio = b.meanMicroseconds / a.meanMicroseconds;
            checks.check (ratio <= slowDownLimit && (! checkMean || meanRatio <= slowDownLimit),
                          juce::String (name) + " block time, last period over first: median " + juce::String (ratio, 3)
                              + " (" + juce::String (a.medianMicroseconds, 2) + " -> " + juce::String (b.medianMicroseconds, 2)
                              + " us), mean " + juce::String (meanRatio, 3) + (checkMean ? "" : " (not checked)"));
        };
        compareTimes ("set", first.set, last.set, false);
        for (auto kind : { BlockKind::music, BlockKind::tail, BlockKind::still })
            compareTimes (kindName (kind), first.kinds[(size_t) kind], last.kinds[(size_t) kind], kind == BlockKind::tail);

        // The delay reads from the write position it has just advanced, so the
        // first echo comes one sample before the set time; the feedback takes
        // the previous sample's output, so every later echo follows a whole
        // delay time after the one before.
        const auto delaySamples = std::llround (TimingProbe::echoMilliseconds * 0.001 * sampleRate);
        checks.check (firstProbe->echoLag == delaySamples - 1 && lastProbe->echoLag == delaySamples - 1
                          && firstProbe->secondEchoLag == delaySamples && lastProbe->secondEchoLag == delaySamples
                          && firstProbe->clickPeak == lastProbe->clickPeak,
                      "echo lags (first echo / second after first) " + juce::String (firstProbe->echoLag) + "/"
                          + juce::String (firstProbe->secondEchoLag) + " in the first minute, " + juce::String (lastProbe->echoLag)
                          + "/" + juce::String (lastProbe->secondEchoLag) + " in the last, both "
                          + juce::String (delaySamples - 1) + "/" + juce::String (delaySamples));

        const auto [shortest, longest] = floatPhaseCycles (TimingProbe::lfoHertz);
        auto cyclesAsModelled = [&] (const ProbeResult& p)
        { return p.error.isEmpty() && p.shortestCycle() >= shortest && p.longestCycle() <= longest; };
        checks.check (cyclesAsModelled (*firstProbe) && cyclesAsModelled (*lastProbe)
                          && firstProbe->lfoCycles.size() == lastProbe->lfoCycles.size()
                          && std::abs (firstProbe->cyclesSpan() - lastProbe->cyclesSpan()) <= 1,
                      "LFO cycles " + juce::String (firstProbe->shortestCycle()) + ".." + juce::String (firstProbe->longestCycle())
                          + " samples in the first minute, " + juce::String (lastProbe->shortestCycle()) + ".."
                          + juce::String (lastProbe->longestCycle()) + " in the last (a float phase at 2 Hz gives "
                          + juce::String (shortest) + ".." + juce::String (longest) + "); "
                          + juce::String ((int) firstProbe->lfoCycles.size()) + " cycles span " + juce::String (firstProbe->cyclesSpan())
                          + " and " + juce::String (lastProbe->cyclesSpan()) + " samples (within one)");

        const auto growth = last.residentBytes - first.residentBytes;
        checks.check (first.residentBytes > 0 && growth <= memoryGrowthLimit,
                      "resident memory from the end of the first period to the end of the last: "
                          + juce::String ((double) growth / 1024.0, 0) + " KiB (limit 1024)");

        std::cout << (checks.failures == 0 ? "\nAll checks passed." : "\nSome checks FAILED.") << std::endl;
        plugin.releaseResources();
        return checks.failures == 0 ? 0 : 1;
    }
}

} // namespace corvane::endurance

int main (int argc, char* argv[])
{
    using namespace corvane::endurance;

    const auto options = parse (argc, argv);
    if (options.error.isNotEmpty())
    {
        std::cerr << "corvane_eight_hour_set: " << options.error << "\n" << usage;
        return 2;
    }
    if (options.help)
    {
        std::cout << usage;
        return 0;
    }

    // Plug-in hosting needs a message manager on this thread; no window opens.
    juce::ScopedJuceInitialiser_GUI juce;
    return run (options);
}
