#include "processor/CorvaneAudioProcessor.h"
#include "processor/UntrustedXml.h"

#include <cmath>

namespace
{
const juce::Identifier versionKey { "Version" };
const juce::Identifier uiScaleKey { "UI_Scale" };
const juce::Identifier scopeColourKey { "Scope_Colour" };
const juce::Identifier scopeEnabledKey { "Scope_Enabled" };

// The editor's resizer stops at a quarter of the base size; four times the
// base size is already beyond any screen.
constexpr double smallestScale = 0.25;
constexpr double largestScale = 4.0;

/** The scale the editor opens at. A hand-edited or damaged file must not give
    a window of no size, a negative size or one larger than any screen: values
    that mean nothing fall back to 1, values out of reach are brought into range. */
float usableScale (double stored)
{
    if (! std::isfinite (stored) || stored <= 0.0)
        return 1.0f;

    return (float) juce::jlimit (smallestScale, largestScale, stored);
}

/** Reads the switch as JUCE writes it ("1" / "0"), and also the words "true"
    and "false"; any other text is not a setting and gives the default. */
bool readSwitch (const juce::PropertiesFile& file, const juce::String& key, bool defaultValue)
{
    if (! file.containsKey (key))
        return defaultValue;

    const auto text = file.getValue (key).trim();

    if (text.equalsIgnoreCase ("true"))
        return true;

    if (text.equalsIgnoreCase ("false"))
        return false;

    if (text.containsOnly ("+-.0123456789") && text.containsAnyOf ("0123456789"))
        return file.getBoolValue (key, defaultValue);

    return defaultValue;
}
} // namespace

std::unique_ptr<juce::PropertiesFile> CorvaneAudioProcessor::createPropertiesFile()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "Corvane";
    options.filenameSuffix = ".prefs";
    options.folderName = "Velmora";
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    options.millisecondsBeforeSaving = 3000;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.processLock = nullptr;

    // A missing or unreadable file simply leaves the set empty: every key
    // then reads as its default, and the file is (re)written on the first save.
    // JUCE's reader cannot be trusted with every file (it can hang or run out
    // of stack), so a file it could not safely read counts as unreadable
    // before it gets the chance: it goes, as the first save would replace it.
    const auto file = options.getDefaultFile();
    if (file.existsAsFile() && ! corvane::isSafeXmlFile (file))
        file.deleteFile();

    return std::make_unique<juce::PropertiesFile> (options);
}

void CorvaneAudioProcessor::loadPreferences()
{
    propertiesFile = createPropertiesFile();
    auto& file = *propertiesFile;

    preferences.setProperty (versionKey, file.getValue (versionKey.toString()), nullptr);

    if (preferences[versionKey].toString() != versionString)
    {
        preferences.setProperty (versionKey, versionString, nullptr);
        file.setValue (versionKey.toString(), versionString); // saved by the file's own timer
    }

    // The tree keeps what the file holds, so an untouched value goes back
    // unchanged; only the factor the editor sizes its window with is made safe.
    // Not a number stays out of the tree: JUCE writes a double back as text
    // through an int conversion, undefined for not-a-number.
    const auto storedScale = file.containsKey (uiScaleKey.toString())
                                 ? corvane::readUntrustedNumber (file.getValue (uiScaleKey.toString()))
                                 : 1.0;
    preferences.setProperty (uiScaleKey, std::isnan (storedScale) ? 1.0 : storedScale, nullptr);
    uiScale = usableScale (storedScale);

    // Colours the editor does not know are drawn in its default colour, so
    // any index can stay as stored.
    preferences.setProperty (scopeColourKey, file.getIntValue (scopeColourKey.toString(), 0), nullptr);

    preferences.setProperty (scopeEnabledKey, readSwitch (file, scopeEnabledKey.toString(), true), nullptr);
}

void CorvaneAudioProcessor::savePreferences()
{
    if (propertiesFile == nullptr)
        return;

    for (const auto& key : { uiScaleKey, scopeColourKey, scopeEnabledKey })
        if (preferences.hasProperty (key))
            propertiesFile->setValue (key.toString(), preferences[key]);

    propertiesFile->saveIfNeeded();
}
