// loadPresetFile with any file content: what a user might drop into the
// presets folder, or a preset damaged on disk.

#include "FuzzSupport.h"

using namespace corvane::fuzz;

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    initialiseWithSharedProcessor();
    return 0;
}

namespace
{
int testOneInput (const std::uint8_t* data, std::size_t size)
{
    // A loaded preset replaces the whole parameter tree, so only a sampled
    // input, whose checks compare whole states, needs the very first one.
    auto& processor = sharedProcessor();
    const auto sampled = isSampled (data, size);
    restoreBaselineIfTouched (processor, sampled ? Restore::identical : Restore::equivalent);

    static const auto file = scratchFile ("Fuzzed.cvp");
    writeInputTo (file, data, size);

    const auto treeBefore = processor.parameters.state;
    const auto error = processor.loadPresetFile (file);

    if (error.isNotEmpty())
    {
        // A refused file changes nothing: not the parameter tree, and (checked
        // in full on a sample) nothing else that is saved.
        if (processor.parameters.state != treeBefore)
            fail ("a refused preset replaced the parameters");
        if (sampled)
        {
            juce::MemoryBlock state;
            processor.getStateInformation (state);
            if (state != baselineState())
                fail ("a refused preset changed the state");
        }
        return 0;
    }

    markTouched();
    checkParameters (processor);
    processAndCheck (processor);
    return 0;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    return runInput (data, size, testOneInput);
}
