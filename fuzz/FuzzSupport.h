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

/** Parameters, MIDI map, preset name and sound as first built: the whole
    state restored from the first state blob, the sound completely reset. */
void restoreBaseline (CorvaneAudioProcessor& processor);

/** How far restoreBaselineIfTouched goes back. */
enum class Restore
{
    /** To the very state first built, saved state included: for an input
        whose checks compare the whole saved state with the first one. */
    identical,
    /** Every parameter's value, the MIDI map, the preset name and the sound
        as first built, and the parameter tree the first full restore built
        (that very tree, its values put back), but not the rest of what a
        state restores: the same to any input that replaces the tree or only
        moves values. Far cheaper than a whole state restored. */
    equivalent
};

/** Puts the shared processor back as far as `how` says if it is not there
    already. runInput puts back what an input changed (see markTouched) as
    far as equivalent once the input has run; most inputs are refused before
    they change anything, and a restore costs more than such an input. */
void restoreBaselineIfTouched (CorvaneAudioProcessor& processor, Restore how = Restore::identical);

/** Says that this input changed the shared processor. */
void markTouched();

/** Whether the costly checks (a full save and restore, the complete state
    compared) run for this input: one input in 32, chosen by its bytes, so
    the same input always gets the same checks. */
bool isSampled (const std::uint8_t* data, std::size_t size);

/** Runs `test` on the input. One input in 32 (chosen by its bytes, apart
    from isSampled's choice), or every input with CORVANE_FUZZ_CHECK_RESET
    set in the environment, runs twice, the second time on a processor put
    back to its very first state, and the process stops if an input that
    changed the processor ends in a different state or sound the second
    time: proof that what an input leaves behind, and what a cheaper restore
    leaves in place, never reaches the next. Afterwards the processor is put
    back as far as equivalent, and a tree the input or a restore built is
    freed, so an input ends with all it allocated freed but for what JUCE
    keeps for good (a new name in its pool of identifiers). */
int runInput (const std::uint8_t* data, std::size_t size, int (*test) (const std::uint8_t*, std::size_t));

/** Whether this run's outcome is being collected for the reset check. */
bool collectingOutcome();

/** Adds to what the reset check compares: bytes an input's run produced.
    Costs nothing while no outcome is collected. */
void addToOutcome (const void* bytes, std::size_t size);

/** Stops the process (so the fuzzer keeps the input) if any parameter's
    value is outside 0..1 or not finite. */
void checkParameters (CorvaneAudioProcessor& processor);

/** Runs a few blocks of a test signal through the processor, the MIDI in the
    first block, and stops the process if the output is not finite. */
void processAndCheck (CorvaneAudioProcessor& processor, const juce::MidiBuffer& midi = {});

/** A file in a folder of this process's own, for inputs that must be files. */
juce::File scratchFile (const juce::String& name);

/** Makes `file` hold exactly the input, as File::replaceWithData does (no
    input, no file), but written in place: replaceWithData's temporary file,
    with its random name, and the rename cost more than a small input's run.
    Stops the process if the file cannot be written. */
void writeInputTo (const juce::File& file, const std::uint8_t* data, std::size_t size);

[[noreturn]] void fail (const char* what);

} // namespace corvane::fuzz
