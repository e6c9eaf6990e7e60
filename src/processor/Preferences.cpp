#include "processor/CorvaneAudioProcessor.h"

std::unique_ptr<juce::PropertiesFile> CorvaneAudioProcessor::createPropertiesFile() { return {}; }
juce::File CorvaneAudioProcessor::getCrashLogFile() { return {}; }
void CorvaneAudioProcessor::writeCrashLog (void*) {}
void CorvaneAudioProcessor::logSystemInfo (juce::FileLogger&) {}
juce::String CorvaneAudioProcessor::openCrashLog() { return {}; }

void CorvaneAudioProcessor::loadPreferences()
{
    preferences.setProperty ("Version", versionString, nullptr);
    preferences.setProperty ("UI_Scale", 1.0, nullptr);
    preferences.setProperty ("Scope_Colour", 0, nullptr);
    preferences.setProperty ("Scope_Enabled", true, nullptr);
}

void CorvaneAudioProcessor::savePreferences() {}

void CorvaneAudioProcessor::installCrashHandler() {}
