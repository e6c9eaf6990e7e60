// What the render tool reads from outside: its command line and the WAV file
// given with --input, which may come from anywhere. The first byte chooses:
// even, the rest is a command line, one argument per line; odd, the rest is
// the input file. (States and presets it reads go to the plug-in's own
// readers, fuzzed by the session_state and preset_file targets.)

#include "FuzzSupport.h"
#include "common/AudioFiles.h"
#include "common/AudioStatistics.h"
#include "render/CommandLine.h"

#include <cmath>

using namespace corvane::fuzz;

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    initialiseProcess();
    finishInitialisation();
    return 0;
}

namespace
{
bool within (double value, double low, double high)
{
    return std::isfinite (value) && value >= low && value <= high;
}

/** A line the parser accepts is one the renderer can run with. */
void checkOptions (const corvane::render::RenderOptions& options)
{
    if (! within (options.blockSize, 1, 16384))
        fail ("an accepted block size is out of range");
    if (! within (options.tailSeconds, 0.0, 3600.0) || ! within (options.settleSeconds, 0.0, 60.0))
        fail ("an accepted tail or settle time is out of range");
    if (options.sampleRate.has_value() && ! within (*options.sampleRate, corvane::hosting::lowestSampleRate, corvane::hosting::highestSampleRate))
        fail ("an accepted --rate is out of range");
    for (const auto& setting : options.settings)
        if (setting.id.isEmpty() || ! std::isfinite (setting.value))
            fail ("an accepted --set has no ID or no finite value");
    for (const auto& event : options.midi)
        if (! within (event.seconds, 0.0, 1.0e300) || ! (event.message.isController() || event.message.isProgramChange()))
            fail ("an accepted --midi event is not a controller or program change at a time from the start");
}

void parseCommandLine (const std::uint8_t* data, std::size_t size)
{
    // Arguments end at a line end or a zero byte (which no argument holds),
    // and become text as the tool's main makes them.
    juce::StringArray arguments;
    const auto* text = reinterpret_cast<const char*> (data);
    for (std::size_t start = 0, end = 0; start < size; start = end + 1)
    {
        for (end = start; end < size && text[end] != '\n' && text[end] != '\0';)
            ++end;
        arguments.add (corvane::render::argumentText (text + start, end - start));
    }

    const auto parsed = corvane::render::parseCommandLine (arguments);
    if (parsed.error.isEmpty())
        checkOptions (parsed.options);
}

void readInputFile (const std::uint8_t* data, std::size_t size)
{
    // From memory: the file's bytes as the reader sees them, without a file.
    const auto input = corvane::hosting::readStereoWav (std::make_unique<juce::MemoryInputStream> (data, size, false), "Fuzzed.wav");
    if (input.error.isNotEmpty())
        return;

    if (input.audio.getNumChannels() != 2 || input.audio.getNumSamples() < 1 || input.sourceChannels < 1)
        fail ("an accepted input is not stereo audio");
    if (! within (input.sampleRate, corvane::hosting::lowestSampleRate, corvane::hosting::highestSampleRate))
        fail ("an accepted input's rate is out of range");
    // Every sample read is in the file: a header claiming more allocates nothing for it.
    if ((std::size_t) input.audio.getNumSamples() > size)
        fail ("an input gave more samples than its file has bytes");

    // As the tool does next: a file with samples that are not numbers is refused.
    (void) corvane::hosting::measure (input.audio);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size == 0 || size > (1u << 24))
        return 0;

    if (data[0] % 2 == 0)
        parseCommandLine (data + 1, size - 1);
    else
        readInputFile (data + 1, size - 1);
    return 0;
}
