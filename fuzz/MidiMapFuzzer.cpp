// A MIDI map as the editor loads it from a map file: parse the file as XML,
// hand the element to loadMap, then let every controller arrive.

#include "FuzzSupport.h"
#include "processor/UntrustedXml.h"

using namespace corvane::fuzz;

namespace
{
/** Every controller once, on channels in turn, values from `seed`. */
juce::MidiBuffer everyController (int seed)
{
    juce::MidiBuffer midi;
    for (int controller = 0; controller < 128; ++controller)
        midi.addEvent (juce::MidiMessage::controllerEvent (1 + controller % 16, controller, (controller * 37 + seed) % 128), controller);
    return midi;
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    initialiseWithSharedProcessor();
    return 0;
}

namespace
{
int testOneInput (const std::uint8_t* data, std::size_t size)
{
    // Controllers only move values: a restore of the values is enough.
    auto& processor = sharedProcessor();
    restoreBaselineIfTouched (processor, Restore::equivalent);
    auto& mapper = *processor.ccMapper;

    static const auto file = scratchFile ("Fuzzed.cvcc");
    writeInputTo (file, data, size);

    const auto xml = corvane::parseUntrustedXmlFile (file);
    if (xml == nullptr)
        return 0;

    markTouched();

    mapper.loadMap (*xml);

    static const auto lowest = everyController (0), highest = everyController (127), middle = everyController (64);
    mapper.processMidi (lowest);
    mapper.processMidi (highest);
    checkParameters (processor);
    processAndCheck (processor, middle);
    checkParameters (processor);

    // The map saves as XML that loads back to the same map.
    const auto saved = mapper.createMapXml();
    if (saved == nullptr || ! mapper.loadMap (*saved))
        fail ("the loaded map does not save as a map");
    const auto again = mapper.createMapXml();
    if (again == nullptr || ! saved->isEquivalentTo (again.get(), false))
        fail ("a saved map does not load back to itself");

    // The map saved with the session, on a sample: a whole state costs
    // more than the rest of the input.
    if (isSampled (data, size))
    {
        juce::MemoryBlock state;
        processor.getStateInformation (state);
    }
    return 0;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    return runInput (data, size, testOneInput);
}
