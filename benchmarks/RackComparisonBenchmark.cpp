// Corvane beside the single-purpose plug-ins from Debian's archive that a
// user would otherwise chain for the same sound: a pitch shifter, an echo and
// a low-pass filter, each alone and as a rack, measured in the same run and
// on the same noise as Corvane's own chains, in nanoseconds per stereo frame.
//
// The plug-ins are driven straight through their C interfaces (see
// DirectPluginHost.h), so the figures are the plug-ins' own cost with no
// host wrapper on top. Mono plug-ins run as two instances, one per channel.
// Settings aim at: pitch +7 semitones fully wet, echo 350 ms with 50 %
// feedback fully wet, low-pass at 1 kHz. Where a control's scale is not in
// its name, the value below was found by feeding the plug-in impulses and
// sines at 48 kHz and reading the result.
//
// Without tap-plugins, swh-plugins or mda-lv2 installed
// (scripts/install-deps.sh installs them) the rack cases skip with the reason.

#include "DirectPluginHost.h"
#include "processor/CorvaneAudioProcessor.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace
{
using namespace corvane::bench;

constexpr double rate = 48000.0;
const std::string ladspaFolder = "/usr/lib/ladspa/";
const std::string mdaBundle = "/usr/lib/lv2/mda.lv2";

using Instances = std::vector<std::unique_ptr<PluginInstance>>;

struct Stage
{
    Instances instances;
    std::string error;
};

Stage stereo (LoadResult loaded)
{
    Stage stage;
    stage.error = std::move (loaded.error);
    if (loaded.instance != nullptr)
        stage.instances.push_back (std::move (loaded.instance));
    return stage;
}

Stage monoPair (const std::function<LoadResult()>& load)
{
    Stage stage;
    for (int ch = 0; ch < 2 && stage.error.empty(); ++ch)
    {
        auto loaded = load();
        stage.error = std::move (loaded.error);
        if (loaded.instance != nullptr)
            stage.instances.push_back (std::move (loaded.instance));
    }
    return stage;
}

// tap-plugins' pitch shifter, mono: +7 semitones, no rate shift, dry at its
// floor (-90 dB) and wet at 0 dB, i.e. fully wet.
Stage tapPitch()
{
    return monoPair ([]
    {
        return loadLadspa (ladspaFolder + "tap_pitch.so", "tap_pitch",
                           { { "Semitone Shift", 7.0f }, { "Rate Shift [%]", 0.0f }, { "Dry Level [dB]", -90.0f }, { "Wet Level [dB]", 0.0f } },
                           rate);
    });
}

// tap-plugins' echo is stereo in one instance: 350 ms and 50 % feedback on
// both sides, echoes at 0 dB, dry at its floor (-70 dB), no cross, Haas or swap.
Stage tapEcho()
{
    return stereo (loadLadspa (ladspaFolder + "tap_echo.so", "tap_stereo_echo",
                               { { "L Delay [ms]", 350.0f },
                                 { "L Feedback [%]", 50.0f },
                                 { "R/Haas Delay [ms]", 350.0f },
                                 { "R/Haas Feedback [%]", 50.0f },
                                 { "L Echo Level [dB]", 0.0f },
                                 { "R Echo Level [dB]", 0.0f },
                                 { "Dry Level [dB]", -70.0f },
                                 { "Cross Mode", 0.0f },
                                 { "Haas Effect", 0.0f },
                                 { "Swap Outputs", 0.0f } },
                               rate));
}

// swh-plugins' state-variable filter, mono, low-pass with its default Q (0.25)
// and resonance (0). Its natural frequency comes out at half the "Filter freq"
// control at 48 kHz (set to 2000, the response peaks at 1 kHz, about 3.5 dB
// above the pass band), so 2000 is what puts it at 1 kHz.
Stage swhFilter()
{
    return monoPair ([]
    {
        return loadLadspa (ladspaFolder + "svf_1214.so", "svf",
                           { { "Filter type (0=none, 1=LP, 2=HP, 3=BP, 4=BR, 5=AP)", 1.0f },
                             { "Filter freq", 2000.0f },
                             { "Filter Q", 0.25f },
                             { "Filter resonance", 0.0f } },
                           rate);
    });
}

// swh-plugins' AM pitch shifter, mono: a ratio of 2^(7/12) = 1.4983 (+7
// semitones), default buffer size (4). It has no dry path.
Stage swhAmPitch()
{
    return monoPair ([]
    {
        return loadLadspa (ladspaFolder + "am_pitchshift_1433.so", "amPitchshift",
                           { { "Pitch shift", (float) std::pow (2.0, 7.0 / 12.0) }, { "Buffer size", 4.0f } }, rate);
    });
}

// mda-lv2's DubDelay, stereo in, its delay line mono. Ports: 0 delay, 1
// feedback, 2 feedback tone, 3 LFO depth, 4 LFO rate, 5 mix, 6 output,
// 7/8 inputs, 9/10 outputs. Its delay is 323,750 samples x delay^2 (measured),
// so 0.2278 gives 16,800 samples = 350 ms. Its loop gain is |2.2 x feedback
// - 1.1|, so 0.7273 gives 0.5 (the hard-clipping side; the other side, 0.2727,
// measures the same). Tone 0.5 filters the repeats least, LFO depth 0, mix 1
// (fully wet), output 0.5 (unity).
Stage mdaDubDelay()
{
    return stereo (loadLv2 (mdaBundle, "DubDelay.so", "http://drobilla.net/plugins/mda/DubDelay", 11, { { 7, 8 }, { 9, 10 } },
                            { { 0, 0.2278f }, { 1, 0.7273f }, { 2, 0.5f }, { 3, 0.0f }, { 4, 0.5f }, { 5, 1.0f }, { 6, 0.5f } },
                            rate));
}

// mda-lv2's RezFilter, stereo. Ports: 0 frequency, 1 resonance, 2 output,
// 3 envelope to cut-off, 4 attack, 5 release, 6 LFO to cut-off, 7 LFO rate,
// 8 trigger, 9 maximum frequency, 10/11 inputs, 12/13 outputs. Envelope and
// LFO amounts at 0.5 are their zero points; with resonance 0, frequency 0.47
// measures -3 dB at 1 kHz. Output 0.5 (unity), the rest at their defaults.
Stage mdaRezFilter()
{
    return stereo (loadLv2 (mdaBundle, "RezFilter.so", "http://drobilla.net/plugins/mda/RezFilter", 14, { { 10, 11 }, { 12, 13 } },
                            { { 0, 0.47f },
                              { 1, 0.0f },
                              { 2, 0.5f },
                              { 3, 0.5f },
                              { 4, 0.0f },
                              { 5, 0.5f },
                              { 6, 0.5f },
                              { 7, 0.4f },
                              { 8, 0.0f },
                              { 9, 0.75f } },
                            rate));
}

/** The same stereo noise for every case, copied in block by block before
    each call: cheaper than pausing the timer, and never decaying into
    denormals. The bank is as long in frames whatever the block size, and
    long: some of these plug-ins branch on every sample's value, and on a loop
    of 4096 frames (64 blocks of 64) the echo measured 2.7 times cheaper than
    on this one, most likely because the branch predictor had learnt the loop. */
class NoiseBank
{
public:
    explicit NoiseBank (int blockFrames) : blockSize ((size_t) blockFrames)
    {
        juce::Random random (7);
        for (auto& channel : bank)
        {
            channel.resize (bankFrames);
            for (auto& x : channel)
                x = random.nextFloat() * 0.5f - 0.25f;
        }
    }

    void fill (float* const* channels) noexcept
    {
        for (size_t ch = 0; ch < 2; ++ch)
            std::copy_n (bank[ch].data() + next, blockSize, channels[ch]);
        next = (next + blockSize) % (bankFrames - bankFrames % blockSize);
    }

private:
    static constexpr size_t bankFrames = 1 << 16; // 1.4 s
    size_t blockSize, next = 0;
    std::array<std::vector<float>, 2> bank;
};

bool allFinite (const float* const* channels, int numFrames)
{
    for (int ch = 0; ch < 2; ++ch)
        if (! std::all_of (channels[ch], channels[ch] + numFrames, [] (float x) { return std::isfinite (x); }))
            return false;
    return true;
}

/** Runs one second of audio to fill delay lines and settle ramps, then times
    blocks, and reports nanoseconds per stereo frame. */
template <typename ProcessBlock>
void measure (benchmark::State& state, int blockSize, ProcessBlock&& processBlock)
{
    for (int i = 0; i < (int) rate / blockSize; ++i)
        processBlock();

    for (auto _ : state)
        processBlock();

    const auto frames = (double) state.iterations() * blockSize;
    // Shown with an "s" unit by the library: read it as nanoseconds per frame.
    state.counters["ns_per_frame"] = benchmark::Counter (frames * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void rack (benchmark::State& state, const std::vector<Stage (*)()>& stages)
{
    const auto blockSize = (int) state.range (0);
    PluginRack plugins (blockSize);
    for (auto* makeStage : stages)
    {
        auto stage = makeStage();
        if (! stage.error.empty())
        {
            state.SkipWithError (("plug-in not available: " + stage.error).c_str());
            return;
        }
        if (! plugins.addStage (std::move (stage.instances)))
        {
            state.SkipWithError ("a stage is neither one stereo instance nor two mono ones");
            return;
        }
    }

    NoiseBank noise (blockSize);
    measure (state, blockSize, [&]
    {
        noise.fill (plugins.input());
        // As a host's audio thread runs (and as Corvane sets for itself).
        juce::ScopedNoDenormals noDenormals;
        plugins.process (blockSize);
        benchmark::DoNotOptimize (plugins.output()[0]);
    });

    if (! allFinite (plugins.output(), blockSize))
        state.SkipWithError ("the rack's output is not finite: a port is misconnected");
}

void set (CorvaneAudioProcessor& p, const juce::String& id, float value)
{
    auto* parameter = p.parameters.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

/** The first `numChains` chains on, each with the rack's settings (pitch +7
    fully wet, delay 350 ms, 50 % feedback, fully wet), all sent to the filter,
    a low-pass at 1 kHz with its default resonance (0 %); the rest bypassed. */
void corvane (benchmark::State& state, int numChains)
{
    const auto blockSize = (int) state.range (0);
    CorvaneAudioProcessor processor;
    for (int n = 1; n <= 3; ++n)
    {
        const auto c = juce::String (n);
        set (processor, "Chain_Bypass_" + juce::String (n - 1), n <= numChains ? 0.0f : 1.0f);
        set (processor, "Pitch_Shifter_" + c + "_Pitch", 7.0f);
        set (processor, "Pitch_Shifter_" + c + "_Mix", 100.0f);
        set (processor, "Delay_" + c + "_Time", 350.0f);
        set (processor, "Delay_" + c + "_Feed", 50.0f);
        set (processor, "Delay_" + c + "_Mix", 100.0f);
        set (processor, "Chain_To_Filter_" + c, 1.0f);
    }
    set (processor, "Filter_Mode", 0.0f);
    set (processor, "Filter_Cut", 1000.0f);
    set (processor, "Filter_Res", 0.0f);

    processor.prepareToPlay (rate, blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    NoiseBank noise (blockSize);

    measure (state, blockSize, [&]
    {
        noise.fill (buffer.getArrayOfWritePointers());
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    });
}

/** The settings of corvane (state, 1), as a host hands them to the LV2. */
std::vector<Lv2PropertyValue> chain1WithFilterProperties()
{
    const std::string prefix = "https://velmora.com/plugins/corvane:";
    std::vector<Lv2PropertyValue> properties;
    for (int n = 1; n <= 3; ++n)
    {
        const auto c = std::to_string (n);
        properties.push_back ({ prefix + "Chain_Bypass_" + std::to_string (n - 1), n == 1 ? 0.0f : 1.0f });
        properties.push_back ({ prefix + "Pitch_Shifter_" + c + "_Pitch", 7.0f });
        properties.push_back ({ prefix + "Pitch_Shifter_" + c + "_Mix", 100.0f });
        properties.push_back ({ prefix + "Delay_" + c + "_Time", 350.0f });
        properties.push_back ({ prefix + "Delay_" + c + "_Feed", 50.0f });
        properties.push_back ({ prefix + "Delay_" + c + "_Mix", 100.0f });
        properties.push_back ({ prefix + "Chain_To_Filter_" + c, 1.0f });
    }
    properties.push_back ({ prefix + "Filter_Mode", 0.0f });
    properties.push_back ({ prefix + "Filter_Cut", 1000.0f });
    properties.push_back ({ prefix + "Filter_Res", 0.0f });
    return properties;
}

/** Corvane's built LV2 driven straight through its C interface, as a host
    drives it: every block an empty control sequence and an output sequence
    to write into, besides the audio. The per-block cost of the wrapper shows
    against processBlock called directly (rack/corvane_chain1_filter). */
void corvaneLv2 (benchmark::State& state)
{
    const auto blockSize = (int) state.range (0);
    Lv2HostedPorts ports;
    ports.audioIn = { 0, 1 };
    ports.audioOut = { 2, 3 };
    ports.controlIn = 4;
    ports.controlOut = 5;
    ports.latency = 6;
    ports.freeWheeling = 7;
    ports.enabled = 8;
    ports.numPorts = 9;
    auto loaded = loadHostedLv2 (CORVANE_LV2_BUNDLE, "libCorvane.so", "https://velmora.com/plugins/corvane", ports,
                                 chain1WithFilterProperties(), rate, blockSize);
    if (loaded.instance == nullptr)
    {
        state.SkipWithError (("the built LV2 did not load: " + loaded.error).c_str());
        return;
    }

    PluginRack plugins (blockSize);
    std::vector<std::unique_ptr<PluginInstance>> stage;
    stage.push_back (std::move (loaded.instance));
    plugins.addStage (std::move (stage));

    NoiseBank noise (blockSize);
    measure (state, blockSize, [&]
    {
        noise.fill (plugins.input());
        plugins.process (blockSize);
        benchmark::DoNotOptimize (plugins.output()[0]);
    });

    if (! allFinite (plugins.output(), blockSize))
        state.SkipWithError ("the LV2's output is not finite");
}

// On a shared machine other work only ever adds time, so the fastest of
// several repetitions is the steadiest figure ("_min" next to mean and median).
const bool registered = []
{
    auto add = [] (const char* name, auto run)
    {
        benchmark::RegisterBenchmark (name, run)
            ->ArgName ("block")
            ->Arg (512)
            ->Arg (64)
            ->ComputeStatistics ("min", [] (const std::vector<double>& v) { return *std::min_element (v.begin(), v.end()); })
            ->Unit (benchmark::kMicrosecond);
    };

    add ("rack/tap_pitch_x2", [] (benchmark::State& s) { rack (s, { tapPitch }); });
    add ("rack/tap_echo", [] (benchmark::State& s) { rack (s, { tapEcho }); });
    add ("rack/swh_svf_x2", [] (benchmark::State& s) { rack (s, { swhFilter }); });
    add ("rack/swh_am_pitch_x2", [] (benchmark::State& s) { rack (s, { swhAmPitch }); });
    add ("rack/mda_dubdelay", [] (benchmark::State& s) { rack (s, { mdaDubDelay }); });
    add ("rack/mda_rezfilter", [] (benchmark::State& s) { rack (s, { mdaRezFilter }); });
    add ("rack/A_tap_pitch_tap_echo_swh_svf", [] (benchmark::State& s) { rack (s, { tapPitch, tapEcho, swhFilter }); });
    add ("rack/B_swh_am_pitch_mda_dubdelay_mda_rezfilter", [] (benchmark::State& s) { rack (s, { swhAmPitch, mdaDubDelay, mdaRezFilter }); });
    add ("rack/corvane_chain1_filter", [] (benchmark::State& s) { corvane (s, 1); });
    add ("rack/corvane_3chains_filter", [] (benchmark::State& s) { corvane (s, 3); });

    // Small blocks, as hosts run them: the same chain through the LV2 and
    // called directly, at 32, 64 and 512.
    for (const auto* name : { "blocks/corvane_direct_chain1_filter", "blocks/corvane_lv2_chain1_filter" })
        benchmark::RegisterBenchmark (name, std::string (name).find ("lv2") != std::string::npos
                                                ? std::function<void (benchmark::State&)> (corvaneLv2)
                                                : std::function<void (benchmark::State&)> ([] (benchmark::State& s) { corvane (s, 1); }))
            ->ArgName ("block")
            ->Arg (512)
            ->Arg (64)
            ->Arg (32)
            ->ComputeStatistics ("min", [] (const std::vector<double>& v) { return *std::min_element (v.begin(), v.end()); })
            ->Unit (benchmark::kMicrosecond);
    return true;
}();
} // namespace
