#include "FuzzSupport.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <utility>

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
    auto& home = homeFolder();
    home = juce::File::getSpecialLocation (juce::File::tempDirectory)
               .getNonexistentChildFile ("corvane-fuzz-home", {}, false);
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
    }
    return *processor;
}

void restoreBaseline (CorvaneAudioProcessor& processor)
{
    const auto& state = baselineState();
    processor.setStateInformation (state.getData(), (int) state.getSize());
    processor.ccMapper->clearAll();
    processor.resetSignalState();
}

namespace
{
bool touched = true;
std::uint64_t outcome = 14695981039346656037ull; // FNV-1a of everything added since the last reset

std::uint64_t takeOutcome()
{
    if (auto* processor = theProcessor().get())
    {
        juce::MemoryBlock state;
        processor->getStateInformation (state);
        addToOutcome (state.getData(), state.getSize());
    }
    return std::exchange (outcome, 14695981039346656037ull);
}
} // namespace

void addToOutcome (const void* bytes, std::size_t size)
{
    const auto* b = static_cast<const std::uint8_t*> (bytes);
    for (std::size_t i = 0; i < size; ++i)
        outcome = (outcome ^ b[i]) * 1099511628211ull;
}

int runInput (const std::uint8_t* data, std::size_t size, int (*test) (const std::uint8_t*, std::size_t))
{
    static const bool checkReset = std::getenv ("CORVANE_FUZZ_CHECK_RESET") != nullptr;
    if (! checkReset)
        return test (data, size);

    takeOutcome();
    test (data, size);
    const auto first = takeOutcome();

    markTouched();
    test (data, size);
    if (takeOutcome() != first)
        fail ("the same input ended differently after a fresh reset: the reset between inputs is incomplete");
    return 0;
}

void restoreBaselineIfTouched (CorvaneAudioProcessor& processor)
{
    if (touched)
        restoreBaseline (processor);
    touched = false;
}

void markTouched()
{
    touched = true;
}

bool isSampled (const std::uint8_t* data, std::size_t size)
{
    std::uint32_t hash = 2166136261u; // FNV-1a
    for (std::size_t i = 0; i < size; ++i)
        hash = (hash ^ data[i]) * 16777619u;
    return hash % 8 == 0;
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

} // namespace corvane::fuzz
