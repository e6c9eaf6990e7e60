#include "processor/CorvaneAudioProcessor.h"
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

void CorvaneAudioProcessor::logSystemInfo (juce::FileLogger& logger)
{
    using juce::SystemStats;

    logger.logMessage (juce::String ("Corvane ") + versionString);
    logger.logMessage (juce::PluginHostType().getHostDescription());
    logger.logMessage (corvane::operatingSystemName (SystemStats::getOperatingSystemType()));
    logger.logMessage ("CPU : " + juce::String (SystemStats::getNumCpus()) + " x "
                       + juce::String (SystemStats::getCpuSpeedInMegahertz()) + " MHz");
    logger.logMessage ("Memory : " + juce::String (SystemStats::getMemorySizeInMegabytes()) + " MB");
}

void CorvaneAudioProcessor::writeCrashLog (void*)
{
    // Runs while the host is going down, possibly inside a signal handler:
    // whatever goes wrong here must not take the report's place.
    try
    {
        // FileLogger skips a file it cannot create or write.
        juce::FileLogger logger (getCrashLogFile(), welcomeMessage);
        logger.logMessage (juce::SystemStats::getStackBacktrace());
        logSystemInfo (logger);
    }
    catch (...)
    {
    }
}

juce::String CorvaneAudioProcessor::openCrashLog()
{
    juce::FileLogger logger (getCrashLogFile(), welcomeMessage);
    logSystemInfo (logger);
    return logger.getLogFile().getFullPathName();
}

void CorvaneAudioProcessor::installCrashHandler()
{
    // Every instance installs the same function, so the last one wins harmlessly.
    juce::SystemStats::setApplicationCrashHandler (writeCrashLog);
}
