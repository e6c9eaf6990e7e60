#include "processor/CorvaneAudioProcessor.h"

void CorvaneAudioProcessor::loadPreferences()
{
    preferences.setProperty ("Version", versionString, nullptr);
    preferences.setProperty ("UI_Scale", 1.0, nullptr);
    preferences.setProperty ("Scope_Colour", 0, nullptr);
    preferences.setProperty ("Scope_Enabled", true, nullptr);
}

void CorvaneAudioProcessor::savePreferences() {}

void CorvaneAudioProcessor::installCrashHandler() {}
