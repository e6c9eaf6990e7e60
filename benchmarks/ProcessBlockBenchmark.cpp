// Cost of the audio callback in nanoseconds per stereo frame and as a
// real-time factor at 48 kHz, for the configurations users run most.

#include "processor/CorvaneAudioProcessor.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "support/DesktopLikeDisplay.h" // last: Xlib's macros must not reach JUCE's headers

namespace
{
constexpr double rate = 48000.0;

void set (CorvaneAudioProcessor& p, const juce::String& id, float value)
{
    auto* parameter = p.parameters.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

void allChainsWithFilter (CorvaneAudioProcessor& p)
{
    for (int n = 1; n <= 3; ++n)
    {
        const auto c = juce::String (n);
        set (p, "Chain_Bypass_" + juce::String (n - 1), 0.0f);
        set (p, "Pitch_Shifter_" + c + "_Pitch", (float) (n * 5 - 10));
        set (p, "Pitch_Shifter_" + c + "_Feedback", 30.0f);
        set (p, "Delay_" + c + "_Time", 100.0f * n);
        set (p, "Delay_" + c + "_Feed", 40.0f);
        set (p, "Delay_" + c + "_Mix", 50.0f);
        set (p, "Chain_To_Filter_" + c, 1.0f);
    }
    set (p, "Filter_Mode", 2.0f);
    set (p, "Filter_Res", 40.0f);
}

void everythingModulated (CorvaneAudioProcessor& p)
{
    allChainsWithFilter (p);
    const juce::StringArray sources { "LFO_1", "LFO_2", "LFO_3", "LFO_4", "Macro_1", "Macro_2", "Macro_3" };
    for (int n = 1; n <= 4; ++n)
    {
        set (p, "LFO_" + juce::String (n) + "_Wave", (float) (n + 1));
        set (p, "LFO_" + juce::String (n) + "_Rate", 0.3f * n);
    }
    for (int n = 1; n <= 3; ++n)
        set (p, "Macro_" + juce::String (n) + "_Offset", 20.0f * n);

    for (const auto& target : p.getModulationMatrix().getTargetIDs())
        for (int s = 0; s < sources.size(); ++s)
            set (p, "Matrix_" + sources[s] + "_to_" + target, (s % 2 == 0 ? 10.0f : -8.0f));
}

enum Configuration { constructedDefault, chainsWithFilter, fullyModulated };

// The measured calls only, apart from the warm-up's, so that an instruction
// count can be taken of them alone (callgrind's --toggle-collect).
[[gnu::noinline]] void measuredProcessBlock (CorvaneAudioProcessor& processor, juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    processor.processBlock (buffer, midi);
}

void processBlock (benchmark::State& state)
{
    const auto configuration = (Configuration) state.range (0);
    const auto blockSize = (int) state.range (1);

    CorvaneAudioProcessor processor;
    if (configuration == chainsWithFilter)
        allChainsWithFilter (processor);
    else if (configuration == fullyModulated)
        everythingModulated (processor);

    processor.prepareToPlay (rate, blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;

    // A bank of noise blocks copied in before every call: cheaper than
    // pausing the timer, and the input never decays into denormals.
    constexpr int bankSize = 64;
    juce::AudioBuffer<float> bank (2, blockSize * bankSize);
    juce::Random random (7);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < bank.getNumSamples(); ++i)
            bank.setSample (ch, i, random.nextFloat() * 0.5f - 0.25f);

    int next = 0;
    auto fill = [&]
    {
        for (int ch = 0; ch < 2; ++ch)
            buffer.copyFrom (ch, 0, bank, ch, next * blockSize, blockSize);
        next = (next + 1) % bankSize;
    };

    // Let the delay lines fill and the ramps settle before measuring: the
    // steady state is what runs for hours. Re-aimed every block, a ramp
    // closes in on its target geometrically, and one heading for 0 (a gain
    // of 0 dB) only lands there, after some 4,000 blocks of 32 frames, when
    // the step falls below the smallest normal float: five seconds cover
    // that at every block size.
    for (int i = 0; i < 5 * (int) rate / blockSize; ++i)
    {
        fill();
        processor.processBlock (buffer, midi);
    }

    for (auto _ : state)
    {
        fill();
        measuredProcessBlock (processor, buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    const auto frames = (double) state.iterations() * blockSize;
    // Shown with an "s" unit by the library: read it as nanoseconds per frame.
    state.counters["ns_per_frame"] = benchmark::Counter (frames * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["realtime_x"] = benchmark::Counter (frames / rate, benchmark::Counter::kIsRate);
}

// On a shared or busy machine other work only ever adds time, so the fastest
// of several repetitions is the steadiest figure: reported as "_min" next to
// the mean and median when repetitions are asked for.
BENCHMARK (processBlock)
    ->ArgNames ({ "config", "block" })
    ->ArgsProduct ({ { constructedDefault, chainsWithFilter, fullyModulated }, { 32, 512 } })
    ->ComputeStatistics ("min", [] (const std::vector<double>& v) { return *std::min_element (v.begin(), v.end()); })
    ->Unit (benchmark::kMicrosecond);
} // namespace

int main (int argc, char** argv)
{
    // A private home: the user's presets and preferences play no part.
    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("corvane-bench-home", {}, false);
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

    // The editor's cases open windows; a bare virtual display needs what a desktop has.
    auto* display = corvane::test::createWindowManagerAtoms();

    {
        juce::ScopedJuceInitialiser_GUI juce;
        benchmark::Initialize (&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }

    home.deleteRecursively();
    if (display != nullptr)
        XCloseDisplay (display);
    return 0;
}
