// The preferences file with any content, read by a processor being built,
// as on the first instance a host creates.

#include "FuzzSupport.h"

#include <cmath>

using namespace corvane::fuzz;

namespace
{
juce::File preferencesFile()
{
    static const auto file = []
    {
        auto f = CorvaneAudioProcessor::createPropertiesFile()->getFile();
        f.getParentDirectory().createDirectory();
        return f;
    }();
    return file;
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    initialiseWithSharedProcessor();
    preferencesFile();
    return 0;
}

namespace
{
int testOneInput (const std::uint8_t* data, std::size_t size)
{
    if (! preferencesFile().replaceWithData (data, size))
        fail ("could not write the preferences file");

    // What a new instance reads, on the process's one processor: building a
    // processor for every input would spend the fuzzer's time on the rest of
    // the plug-in's construction.
    auto& processor = sharedProcessor();
    processor.loadPreferences();

    if (collectingOutcome())
    {
        const auto read = processor.preferences.toXmlString() + juce::String (processor.uiScale);
        addToOutcome (read.toRawUTF8(), read.getNumBytesAsUTF8());
    }

    // The editor sizes its window with this factor.
    if (! (std::isfinite (processor.uiScale) && processor.uiScale >= 0.25f && processor.uiScale <= 4.0f))
        fail ("unusable editor scale");
    if (! processor.preferences["Scope_Enabled"].isBool())
        fail ("the scope switch is not a switch");
    if (processor.preferences["Version"].toString() != CorvaneAudioProcessor::versionString)
        fail ("the version was not brought up to date");
    return 0;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    return runInput (data, size, testOneInput);
}
