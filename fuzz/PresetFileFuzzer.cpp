// loadPresetFile with any file content: what a user might drop into the
// presets folder, or a preset damaged on disk.

#include "FuzzSupport.h"

using namespace corvane::fuzz;

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    initialiseWithSharedProcessor();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    auto& processor = sharedProcessor();
    restoreBaseline (processor);

    static const auto file = scratchFile ("Fuzzed.cvp");
    if (! file.replaceWithData (data, size))
        fail ("could not write the preset file");

    const auto error = processor.loadPresetFile (file);
    checkParameters (processor);

    if (error.isNotEmpty())
    {
        // A refused file changes nothing.
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        if (state != baselineState())
            fail ("a refused preset changed the state");
    }

    processAndCheck (processor);
    return 0;
}
