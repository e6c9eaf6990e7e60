// setStateInformation with whatever a host might hand over: a blob as the
// plug-in writes it (input beginning with its magic number, taken as it is,
// header included), or any text, wrapped the way JUCE wraps XML so the
// fuzzer's effort goes into what lies behind the header.

#include "FuzzSupport.h"

#include <climits>
#include <cstring>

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
    if (size > INT_MAX / 2)
        return 0;

    // A restored state replaces the whole parameter tree, so only a sampled
    // input, whose checks compare whole states, needs the very first one.
    auto& processor = sharedProcessor();
    const auto sampled = isSampled (data, size);
    restoreBaselineIfTouched (processor, sampled ? Restore::identical : Restore::equivalent);

    static constexpr std::uint8_t magic[] = { 'V', 'C', '2', '!' };
    juce::MemoryBlock blob;
    if (size >= sizeof (magic) && std::memcmp (data, magic, sizeof (magic)) == 0)
    {
        blob.append (data, size);
    }
    else
    {
        const auto count = juce::ByteOrder::swapIfBigEndian ((juce::uint32) size);
        blob.append (magic, sizeof (magic));
        blob.append (&count, sizeof (count));
        blob.append (data, size);
        blob.append ("", 1);
    }

    // A restore either replaces the parameter tree or changes nothing.
    const auto treeBefore = processor.parameters.state;
    processor.setStateInformation (blob.getData(), (int) blob.getSize());
    const auto applied = processor.parameters.state != treeBefore;

    if (! applied)
    {
        if (sampled)
        {
            juce::MemoryBlock state;
            processor.getStateInformation (state);
            if (state != baselineState())
                fail ("a refused state changed the processor");
        }
        return 0;
    }

    markTouched();
    checkParameters (processor);
    processAndCheck (processor);

    if (sampled)
    {
        // Whatever was restored saves as a state that restores to itself.
        juce::MemoryBlock saved, again;
        processor.getStateInformation (saved);
        processor.setStateInformation (saved.getData(), (int) saved.getSize());
        processor.getStateInformation (again);
        if (saved != again)
            fail ("a saved state does not restore to itself");
    }
    return 0;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    return runInput (data, size, testOneInput);
}
