#pragma once

#include <juce_core/juce_core.h>

namespace corvane
{

/** The name a crash-log entry gives the operating system: the Windows
    versions the plug-in was released for by name, anything else "Unknown OS". */
juce::String operatingSystemName (juce::SystemStats::OperatingSystemType type);

} // namespace corvane
