#pragma once

#include "processor/CorvaneAudioProcessor.h"

#include <cstddef>
#include <cstdint>
#include <memory>

// The entry points libFuzzer calls; each target defines both.
extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

/** Shared by the fuzz targets. Each target keeps one processor for the whole
    process and puts it back to its freshly built state before every input,
    so an input behaves the same whether it runs first or ten-thousandth. */
namespace corvane::fuzz
{

/** A private home folder (so presets, preferences and logs go nowhere near
    the user's) and JUCE's message manager. Call first, once. */
void initialiseProcess();

/** Arranges the orderly end of the process: the processor and JUCE are shut
    down before JUCE's own static objects go. Call last in
    LLVMFuzzerInitialize, after a first processor has been built. */
void finishInitialisation();

/** initialiseProcess, the shared processor, then finishInitialisation: the
    whole start of a target that works on the shared processor. */
void initialiseWithSharedProcessor();

/** Builds a processor. The plug-in installs a process-wide crash handler
    when it is built; the fuzzer's own handlers are put back afterwards, so a
    crash goes straight to the fuzzer, which reports it and keeps its input. */
std::unique_ptr<CorvaneAudioProcessor> makeProcessor();

/** The process's processor, built and prepared on first use. */
CorvaneAudioProcessor& sharedProcessor();

/** The shared processor's state blob as first built. */
const juce::MemoryBlock& baselineState();

/** Parameters, MIDI map, preset name and signal memory as first built. */
void restoreBaseline (CorvaneAudioProcessor& processor);

/** Puts the shared processor back to its first state if the previous input
    changed it (see markTouched). Most inputs are refused before they change
    anything, and a full restore costs more than such an input itself. */
void restoreBaselineIfTouched (CorvaneAudioProcessor& processor);

/** Says that this input changed the shared processor. */
void markTouched();

/** Whether the costly checks (a full save and restore, the complete state
    compared) run for this input: one input in eight, chosen by its bytes, so
    the same input always gets the same checks. */
bool isSampled (const std::uint8_t* data, std::size_t size);

/** Runs `test` on the input. With CORVANE_FUZZ_CHECK_RESET set in the
    environment, runs it twice, the second time on a processor freshly put
    back to its first state, and stops the process if the two runs end in
    different states or sound: proof that what an input leaves behind never
    reaches the next. */
int runInput (const std::uint8_t* data, std::size_t size, int (*test) (const std::uint8_t*, std::size_t));

/** Adds to what the reset check compares: bytes an input's run produced. */
void addToOutcome (const void* bytes, std::size_t size);

/** Stops the process (so the fuzzer keeps the input) if any parameter's
    value is outside 0..1 or not finite. */
void checkParameters (CorvaneAudioProcessor& processor);

/** Runs a few blocks of a test signal through the processor, the MIDI in the
    first block, and stops the process if the output is not finite. */
void processAndCheck (CorvaneAudioProcessor& processor, const juce::MidiBuffer& midi = {});

/** A file in a folder of this process's own, for inputs that must be files. */
juce::File scratchFile (const juce::String& name);

[[noreturn]] void fail (const char* what);

} // namespace corvane::fuzz
