// The editor's drawing cost: a full repaint of the window (every child, as
// after the window is uncovered) at scale 1 and 1.5, opening the editor up to
// its first paint, and the message thread's time with the editor idle.

#include "editor/CorvaneAudioProcessorEditor.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

#include <time.h>

namespace
{

void paintWholeEditor (juce::AudioProcessorEditor& editor, juce::Image& image)
{
    juce::Graphics g (image);
    editor.paintEntireComponent (g, true);
}

void editorFullRepaint (benchmark::State& state)
{
    CorvaneAudioProcessor processor;
    processor.uiScale = (float) state.range (0) / 100.0f;
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    juce::Image image (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);

    paintWholeEditor (*editor, image); // fills the knobs' cached images, as the first paint on screen does

    for (auto _ : state)
    {
        paintWholeEditor (*editor, image);
        benchmark::DoNotOptimize (image.getPixelAt (0, 0));
    }

    editor.reset();
    processor.uiScale = 1.0f;
    processor.preferences.setProperty ("UI_Scale", 1.0, nullptr);
}

void editorOpenAndFirstPaint (benchmark::State& state)
{
    CorvaneAudioProcessor processor;

    for (auto _ : state)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        juce::Image image (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
        paintWholeEditor (*editor, image);
        benchmark::DoNotOptimize (image.getPixelAt (0, 0));
    }
}

const auto fastest = [] (const std::vector<double>& v) { return *std::min_element (v.begin(), v.end()); };

} // namespace

BENCHMARK (editorFullRepaint)->ArgName ("scale_percent")->Arg (100)->Arg (150)->ComputeStatistics ("min", fastest)->Unit (benchmark::kMillisecond);
BENCHMARK (editorOpenAndFirstPaint)->ComputeStatistics ("min", fastest)->Unit (benchmark::kMillisecond);

namespace
{

double threadCpuSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + (double) t.tv_nsec * 1e-9;
}

/** The editor open in a window (run under a display, e.g. xvfb-run), audio
    running in real time on its own thread and nothing changing: what the
    message thread spends per second of wall time. Only the scope moves. */
void editorIdleMessageThread (benchmark::State& state)
{
    if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
    {
        state.SkipWithError ("no display: run under xvfb-run");
        return;
    }

    CorvaneAudioProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());

    // The window a host gives the editor. Nothing inside is opaque, so every
    // repaint reaches this paint with the dirty area as its clip: a count of
    // repaints and of those outside the scope.
    struct HostWindow : juce::Component
    {
        void paint (juce::Graphics& g) override
        {
            const auto area = g.getClipBounds();
            ++repaints;
            if (! scopeArea.contains (area))
                ++elsewhere;
        }
        juce::Rectangle<int> scopeArea;
        int repaints = 0, elsewhere = 0;
    } window;
    window.setSize (editor->getWidth(), editor->getHeight());
    window.addAndMakeVisible (*editor);
    window.scopeArea = juce::Rectangle<int> (280, 401, 278, 82).expanded (2); // the scope's bounds at scale 1
    window.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    window.setVisible (true);

    std::atomic<bool> running { true };
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        auto next = std::chrono::steady_clock::now();
        for (int i = 0; running; ++i)
        {
            for (int s = 0; s < 512; ++s)
                for (int channel = 0; channel < 2; ++channel)
                    buffer.setSample (channel, s, 0.3f * (float) std::sin (0.05 * (i * 512 + s)));
            processor.processBlock (buffer, midi);
            next += std::chrono::microseconds (10667); // 512 frames at 48 kHz
            std::this_thread::sleep_until (next);
        }
    });

    juce::MessageManager::getInstance()->runDispatchLoopUntil (500); // the first ticks and paints

    window.repaints = window.elsewhere = 0;
    double cpu = 0.0;
    for (auto _ : state)
    {
        const auto start = threadCpuSeconds();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1000);
        cpu += threadCpuSeconds() - start;
    }

    running = false;
    audio.join();
    window.removeFromDesktop();
    window.removeChildComponent (editor.get());
    const auto seconds = (double) state.iterations();
    state.counters["cpu_ms_per_s"] = benchmark::Counter (cpu * 1000.0 / seconds);
    state.counters["repaints_per_s"] = benchmark::Counter ((double) window.repaints / seconds);
    state.counters["outside_scope_per_s"] = benchmark::Counter ((double) window.elsewhere / seconds);
}

} // namespace

BENCHMARK (editorIdleMessageThread)->Iterations (3)->Unit (benchmark::kMillisecond)->UseRealTime();
