#include "FuzzSupport.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <utility>
#include <vector>

namespace corvane::fuzz
{
namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 256;

juce::File& homeFolder()
{
    static juce::File folder;
    return folder;
}

/** The signal dispositions of the signals JUCE's crash handler takes over. */
class SavedSignalHandlers
{
public:
    SavedSignalHandlers()
    {
        for (size_t i = 0; i < std::size (signals); ++i)
            sigaction (signals[i], nullptr, &saved[i]);
    }

    ~SavedSignalHandlers()
    {
        for (size_t i = 0; i < std::size (signals); ++i)
            sigaction (signals[i], &saved[i], nullptr);
    }

private:
    static constexpr int signals[] = { SIGFPE, SIGILL, SIGSEGV, SIGBUS, SIGABRT, SIGSYS };
    struct sigaction saved[std::size (signals)] {};
};

std::unique_ptr<juce::ScopedJuceInitialiser_GUI>& juceInitialiser()
{
    static std::unique_ptr<juce::ScopedJuceInitialiser_GUI> initialiser;
    return initialiser;
}

std::unique_ptr<CorvaneAudioProcessor>& theProcessor()
{
    static std::unique_ptr<CorvaneAudioProcessor> processor;
    return processor;
}

juce::MemoryBlock& baseline()
{
    static juce::MemoryBlock state;
    return state;
}

/** What an equivalent restore puts back: the parameter tree the first full
    restore left (the very tree, kept alive here), each parameter's value as
    that restore left it, and the preset name. */
struct BaselineValues
{
    juce::ValueTree tree;
    std::vector<juce::var> treeValues; // each child's value, as that restore wrote it
    std::vector<float> values;
    juce::String presetName;
};

const juce::Identifier valueProperty { "value" };

BaselineValues& baselineValues()
{
    static BaselineValues values;
    return values;
}
} // namespace

const juce::MemoryBlock& baselineState()
{
    return baseline();
}

void fail (const char* what)
{
    std::fprintf (stderr, "corvane fuzz check failed: %s\n", what);
    std::abort();
}

void initialiseProcess()
{
    // Before anything asks JUCE for a special folder.
    // In memory where the system has such a folder: every input is written
    // to a file and the preferences saved back, and on a disk those writes
    // took most of a small input's time (preferences ran four times slower).
    auto& home = homeFolder();
    const juce::File memoryFolder ("/dev/shm");
    const auto parent = memoryFolder.isDirectory() && memoryFolder.hasWriteAccess()
                            ? memoryFolder
                            : juce::File::getSpecialLocation (juce::File::tempDirectory);
    // Named after the process: targets started together (scripts/fuzz.sh runs
    // them side by side) all found the same first free name, and then each
    // read the others' input files and preferences, and deleted the folder
    // under them at exit.
    home = parent.getNonexistentChildFile ("corvane-fuzz-home-" + juce::String ((int) getpid()), {}, false);
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    unsetenv ("XDG_CONFIG_HOME");

    // Parameter trees and properties files start timers; those need the
    // message manager to exist (its loop never runs here).
    juceInitialiser() = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
}

void finishInitialisation()
{
    // Registered after JUCE created its list of objects to delete at
    // shutdown (with the first processor's timer), so this runs before that
    // list is destroyed at exit; a static initialiser would run after it.
    std::atexit ([]
    {
        theProcessor().reset();
        juceInitialiser().reset();
        homeFolder().deleteRecursively();
    });
}

void initialiseWithSharedProcessor()
{
    initialiseProcess();
    sharedProcessor();
    finishInitialisation();
}

std::unique_ptr<CorvaneAudioProcessor> makeProcessor()
{
    const SavedSignalHandlers keep;
    return std::make_unique<CorvaneAudioProcessor>();
}

CorvaneAudioProcessor& sharedProcessor()
{
    auto& processor = theProcessor();
    if (processor == nullptr)
    {
        processor = makeProcessor();
        processor->setRateAndBufferSizeDetails (rate, blockSize);
        processor->prepareToPlay (rate, blockSize);
        processor->getStateInformation (baseline());

        // The values as a restore of that state leaves them, which is what
        // every later restore starts from.
        restoreBaseline (*processor);
        auto& values = baselineValues();
        for (auto* parameter : processor->getParameters())
            values.values.push_back (static_cast<juce::RangedAudioParameter*> (parameter)->convertFrom0to1 (parameter->getValue()));
        values.presetName = processor->currentPresetName;
        values.tree = processor->parameters.state;
        for (const auto& child : values.tree)
            values.treeValues.push_back (child.getProperty (valueProperty));
    }
    return *processor;
}

void restoreBaseline (CorvaneAudioProcessor& processor)
{
    const auto& state = baselineState();
    processor.setStateInformation (state.getData(), (int) state.getSize());
    processor.ccMapper->clearAll();
    processor.resetSoundCompletely();
}

namespace
{
/** The first tree back in place of another, as that restore left it: while
    it was in place, the parameter tree wrote into it the values inputs moved
    the parameters to. It was allocated once, so putting it back allocates
    nothing. */
void putBackFirstTree (CorvaneAudioProcessor& processor)
{
    auto& baselineNow = baselineValues();
    for (int i = 0; i < baselineNow.tree.getNumChildren(); ++i)
        baselineNow.tree.getChild (i).setProperty (valueProperty, baselineNow.treeValues[(size_t) i], nullptr);
    processor.parameters.replaceState (baselineNow.tree);
}

/** The equivalent restore: the first tree back in place of an input's, then
    only the values that moved are set back, each the way the parameter tree
    sets a restored value. */
void restoreValues (CorvaneAudioProcessor& processor)
{
    const auto& baselineNow = baselineValues();
    if (processor.parameters.state != baselineNow.tree)
        putBackFirstTree (processor);

    const auto& parameters = processor.getParameters();
    for (int i = 0; i < parameters.size(); ++i)
    {
        auto* parameter = static_cast<juce::RangedAudioParameter*> (parameters[i]);
        const auto value = baselineNow.values[(size_t) i];
        if (parameter->convertFrom0to1 (parameter->getValue()) != value)
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }
    processor.ccMapper->clearAll();
    processor.currentPresetName = baselineNow.presetName;
    processor.resetSoundCompletely();
}

// Where the shared processor stands against its first state; a new one
// stands as first built.
enum class Standing
{
    identical,
    equivalent,
    touched
};
Standing standing = Standing::identical;

constexpr std::uint64_t outcomeStart = 14695981039346656037ull;
std::uint64_t outcome = outcomeStart; // FNV-1a of everything added since the last take
bool collecting = false;

/** What the run left: the bytes added and, if it changed the processor,
    the saved state. (A refused input may leave a parameter tree as an
    earlier input left it: equivalent, not identical.) */
std::uint64_t takeOutcome()
{
    if (auto* processor = theProcessor().get(); processor != nullptr && standing == Standing::touched)
    {
        juce::MemoryBlock state;
        processor->getStateInformation (state);
        addToOutcome (state.getData(), state.getSize());
    }
    return std::exchange (outcome, outcomeStart);
}

/** After an input: what it changed goes back, and whatever tree a restore
    or the input allocated is freed before libFuzzer counts what is left.
    libFuzzer runs an input again, looking for a leak, whenever it ends with
    more allocations than frees, and an input's tree kept until the next
    input made that so for about half of all restored states. After a full restore
    and nothing else, the first tree takes the place of the one the restore
    built and the standing stays identical: both were built by the same
    restore of the same state, and the first goes back with its values as
    that restore wrote them. The reset check compares every input it runs
    after each of the two. */
void settle()
{
    auto* processor = theProcessor().get();
    if (processor == nullptr)
        return;

    if (standing == Standing::touched)
    {
        restoreValues (*processor);
        standing = Standing::equivalent;
    }
    else if (processor->parameters.state != baselineValues().tree)
    {
        putBackFirstTree (*processor);
    }
}

/** The input being run and its FNV-1a, which chooses its checks: both
    choices ask for it, and each hashed the whole input. Set by runInput for
    the length of the input's run, while libFuzzer's buffer holds it. */
struct HashedInput
{
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::uint32_t hash = 0;
};
HashedInput running;

std::uint32_t fnv1a (const std::uint8_t* data, std::size_t size)
{
    std::uint32_t hash = 2166136261u;
    for (std::size_t i = 0; i < size; ++i)
        hash = (hash ^ data[i]) * 16777619u;
    return hash;
}

std::uint32_t hashOf (const std::uint8_t* data, std::size_t size)
{
    if (data == running.data && size == running.size && data != nullptr)
        return running.hash;
    return fnv1a (data, size);
}

bool isResetChecked (const std::uint8_t* data, std::size_t size)
{
    static const bool everyInput = std::getenv ("CORVANE_FUZZ_CHECK_RESET") != nullptr;
    if (everyInput)
        return true;

    return (hashOf (data, size) >> 16) % 32 == 0; // the upper bits: apart from isSampled's choice
}
} // namespace

bool collectingOutcome()
{
    return collecting;
}

void addToOutcome (const void* bytes, std::size_t size)
{
    if (! collecting)
        return;

    const auto* b = static_cast<const std::uint8_t*> (bytes);
    for (std::size_t i = 0; i < size; ++i)
        outcome = (outcome ^ b[i]) * 1099511628211ull;
}

int runInput (const std::uint8_t* data, std::size_t size, int (*test) (const std::uint8_t*, std::size_t))
{
    running = { data, size, fnv1a (data, size) };
    const struct Finished { ~Finished() { running = {}; } } finished;

    if (! isResetChecked (data, size))
    {
        test (data, size);
        settle();
        return 0;
    }

    collecting = true;
    outcome = outcomeStart;
    test (data, size);
    const auto first = takeOutcome();

    // Only a processor the run changed, or started on merely equivalent,
    // needs the very first state back.
    if (auto* processor = theProcessor().get())
        restoreBaselineIfTouched (*processor, Restore::identical);
    test (data, size);
    const auto second = takeOutcome();
    collecting = false;

    if (second != first)
        fail ("the same input ended differently after a fresh reset: the restore between inputs is incomplete");
    settle();
    return 0;
}

void restoreBaselineIfTouched (CorvaneAudioProcessor& processor, Restore how)
{
    if (standing == Standing::identical)
        return;

    if (how == Restore::identical)
    {
        restoreBaseline (processor);
        standing = Standing::identical;
    }
    else if (standing == Standing::touched)
    {
        restoreValues (processor);
        standing = Standing::equivalent;
    }
}

void markTouched()
{
    standing = Standing::touched;
}

bool isSampled (const std::uint8_t* data, std::size_t size)
{
    return hashOf (data, size) % 32 == 0;
}

void checkParameters (CorvaneAudioProcessor& processor)
{
    for (auto* parameter : processor.getParameters())
    {
        const auto value = parameter->getValue();
        if (! (value >= 0.0f && value <= 1.0f))
            fail (("parameter " + dynamic_cast<juce::RangedAudioParameter*> (parameter)->paramID + " has normalised value "
                   + juce::String (value)).toRawUTF8());
    }
}

void processAndCheck (CorvaneAudioProcessor& processor, const juce::MidiBuffer& midi)
{
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer none;
    for (int block = 0; block < 4; ++block)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int s = 0; s < blockSize; ++s)
                buffer.setSample (ch, s, 0.5f * (float) std::sin (0.07 * (block * blockSize + s) + ch));

        processor.processBlock (buffer, block == 0 ? const_cast<juce::MidiBuffer&> (midi) : none);
        for (int ch = 0; ch < 2; ++ch)
            addToOutcome (buffer.getReadPointer (ch), sizeof (float) * (size_t) blockSize);

        for (int ch = 0; ch < 2; ++ch)
            for (int s = 0; s < blockSize; ++s)
                if (! std::isfinite (buffer.getSample (ch, s)))
                    fail ("non-finite output");
    }
}

juce::File scratchFile (const juce::String& name)
{
    auto folder = homeFolder().getChildFile ("scratch");
    folder.createDirectory();
    return folder.getChildFile (name);
}

void writeInputTo (const juce::File& file, const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
    {
        if (! file.deleteFile())
            fail ("could not remove the input's file");
        return;
    }

    juce::FileOutputStream out (file);
    if (! out.openedOk() || ! out.setPosition (0) || out.truncate().failed() || ! out.write (data, size))
        fail ("could not write the input's file");
    out.flush();
    if (out.getStatus().failed())
        fail ("could not write the input's file");
}

} // namespace corvane::fuzz
