#include "processor/CorvaneAudioProcessor.h"
#include "processor/CrashHandler.h"
#include "processor/CrashLog.h"

#include <utility>

namespace
{
const juce::String welcomeMessage { "Velmora Corvane" };
} // namespace

namespace corvane
{

juce::String operatingSystemName (juce::SystemStats::OperatingSystemType type)
{
    using OS = juce::SystemStats;

    static constexpr std::pair<OS::OperatingSystemType, const char*> names[] = {
        { OS::Win2000, "Windows 2000" }, { OS::WinXP, "Windows XP" },       { OS::WinVista, "Windows Vista" },
        { OS::Windows7, "Windows 7" },   { OS::Windows8_0, "Windows 8.0" }, { OS::Windows8_1, "Windows 8.1" },
        { OS::Windows10, "Windows 10" },
    };

    for (const auto& [known, name] : names)
        if (known == type)
            return name;

    return "Unknown OS";
}

} // namespace corvane

juce::File CorvaneAudioProcessor::getCrashLogFile()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Velmora")
        .getChildFile ("CorvaneLog.txt");
}

namespace
{
/** The five system lines of every entry. */
juce::StringArray systemInfoLines()
{
    using juce::SystemStats;

    return { juce::String ("Corvane ") + CorvaneAudioProcessor::versionString,
             juce::PluginHostType().getHostDescription(),
             corvane::operatingSystemName (SystemStats::getOperatingSystemType()),
             "CPU : " + juce::String (SystemStats::getNumCpus()) + " x " + juce::String (SystemStats::getCpuSpeedInMegahertz()) + " MHz",
             "Memory : " + juce::String (SystemStats::getMemorySizeInMegabytes()) + " MB" };
}
} // namespace

void CorvaneAudioProcessor::logSystemInfo (juce::FileLogger& logger)
{
    for (const auto& line : systemInfoLines())
        logger.logMessage (line);
}

void CorvaneAudioProcessor::writeCrashLog (void*)
{
    corvane::writeCrashEntry();
}

juce::String CorvaneAudioProcessor::openCrashLog()
{
    juce::FileLogger logger (getCrashLogFile(), welcomeMessage);
    logSystemInfo (logger);
    return logger.getLogFile().getFullPathName();
}

void CorvaneAudioProcessor::installCrashHandler()
{
    // Every instance refreshes what the entry will say (the host, the
    // processor speed); the first one installs the handler.
    corvane::acquireCrashHandler ({ getCrashLogFile(), welcomeMessage, systemInfoLines() });
}
