#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <utility>
#include <vector>

using namespace corvane::test;

namespace
{
using Entries = std::vector<std::pair<juce::String, juce::String>>;

class PreferencesTest : public ::testing::Test
{
protected:
    void SetUp() override { removePreferencesFile(); }
    void TearDown() override { removePreferencesFile(); }

    static juce::File home() { return juce::File (juce::String (std::getenv ("HOME"))); }

    /** Where JUCE's rule puts the file on Linux: the folder name directly in the home folder. */
    static juce::File preferencesFile() { return home().getChildFile ("Velmora").getChildFile ("Corvane.prefs"); }

    static void removePreferencesFile()
    {
        const auto file = preferencesFile();
        if (file.isDirectory())
            file.deleteRecursively();
        else
            file.deleteFile();
    }

    /** A file as JUCE's XML storage writes it, composed by hand. */
    static void writePreferences (const Entries& entries)
    {
        juce::String text ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n");
        for (const auto& [key, value] : entries)
            text << "  <VALUE name=\"" << key << "\" val=\"" << value << "\"/>\n";
        text << "</PROPERTIES>\n";
        writeRaw (text);
    }

    static void writeRaw (const juce::String& text)
    {
        preferencesFile().getParentDirectory().createDirectory();
        ASSERT_TRUE (preferencesFile().replaceWithText (text));
    }

    /** Reads the file back with a plain XML parser, not through PropertiesFile. */
    static std::map<juce::String, juce::String> readPreferences()
    {
        std::map<juce::String, juce::String> values;
        if (auto xml = juce::XmlDocument::parse (preferencesFile()); xml != nullptr && xml->hasTagName ("PROPERTIES"))
            for (auto* e : xml->getChildWithTagNameIterator ("VALUE"))
                values[e->getStringAttribute ("name")] = e->getStringAttribute ("val");
        return values;
    }

    /** Runs the message loop until `done`, giving a busy machine some slack past `expectedMs`. */
    static bool pumpMessagesUntil (const std::function<bool()>& done, int expectedMs)
    {
        auto* messageManager = juce::MessageManager::getInstance();
        messageManager->runDispatchLoopUntil (expectedMs);
        for (int i = 0; i < 50 && ! done(); ++i)
            messageManager->runDispatchLoopUntil (100);
        return done();
    }

    static void expectDefaults (const CorvaneAudioProcessor& p)
    {
        EXPECT_EQ (p.preferences["Version"].toString(), "v 1.4.0");
        EXPECT_EQ ((double) p.preferences["UI_Scale"], 1.0);
        EXPECT_EQ (p.uiScale, 1.0f);
        EXPECT_EQ ((int) p.preferences["Scope_Colour"], 0);
        EXPECT_TRUE ((bool) p.preferences["Scope_Enabled"]);
    }
};
} // namespace

TEST_F (PreferencesTest, FileFollowsJuceRuleWithCaseSensitiveKeysAndXmlStorage)
{
    auto file = CorvaneAudioProcessor::createPropertiesFile();
    ASSERT_NE (file, nullptr);
    EXPECT_EQ (file->getFile(), preferencesFile());

    file->setValue ("UI_Scale", 2.0);
    EXPECT_FALSE (file->containsKey ("ui_scale"));

    ASSERT_TRUE (file->save());
    EXPECT_EQ (readPreferences().at ("UI_Scale").getDoubleValue(), 2.0);
}

TEST_F (PreferencesTest, FirstRunGivesDefaultsAndSavesTheVersionAfterTheDelay)
{
    auto processor = std::make_unique<CorvaneAudioProcessor>();
    expectDefaults (*processor);

    // Nothing is written until the file's own timer fires.
    EXPECT_FALSE (preferencesFile().exists());
    ASSERT_TRUE (pumpMessagesUntil ([] { return preferencesFile().existsAsFile(); }, 3500));

    const auto stored = readPreferences();
    EXPECT_EQ (stored, (std::map<juce::String, juce::String> { { "Version", "v 1.4.0" } }));

    processor.reset();
    const auto afterDestruction = readPreferences();
    EXPECT_EQ (afterDestruction.at ("UI_Scale").getDoubleValue(), 1.0);
    EXPECT_EQ (afterDestruction.at ("Scope_Colour"), "0");
    EXPECT_EQ (afterDestruction.at ("Scope_Enabled"), "1");
}

TEST_F (PreferencesTest, AnotherVersionsFileGetsTheCurrentVersionAndKeepsItsSettings)
{
    writePreferences ({ { "Version", "v 1.3.0" }, { "UI_Scale", "1.5" }, { "Scope_Colour", "3" }, { "Scope_Enabled", "0" } });

    auto processor = std::make_unique<CorvaneAudioProcessor>();
    EXPECT_EQ (processor->preferences["Version"].toString(), "v 1.4.0");
    EXPECT_EQ ((double) processor->preferences["UI_Scale"], 1.5);
    EXPECT_EQ (processor->uiScale, 1.5f);
    EXPECT_EQ ((int) processor->preferences["Scope_Colour"], 3);
    EXPECT_FALSE ((bool) processor->preferences["Scope_Enabled"]);
    EXPECT_TRUE (processor->propertiesFile->needsToBeSaved());

    processor.reset();
    EXPECT_EQ (readPreferences(), (std::map<juce::String, juce::String> {
                                      { "Version", "v 1.4.0" }, { "UI_Scale", "1.5" }, { "Scope_Colour", "3" }, { "Scope_Enabled", "0" } }));
}

TEST_F (PreferencesTest, CurrentVersionsFileIsNotRewrittenAtStart)
{
    writePreferences ({ { "Version", "v 1.4.0" }, { "Scope_Colour", "2" } });

    CorvaneAudioProcessor processor;
    EXPECT_FALSE (processor.propertiesFile->needsToBeSaved());
    EXPECT_EQ ((int) processor.preferences["Scope_Colour"], 2);
}

TEST_F (PreferencesTest, EditorChangesReachTheFileWhenTheInstanceIsDestroyed)
{
    auto processor = std::make_unique<CorvaneAudioProcessor>();
    processor->preferences.setProperty ("Scope_Colour", 5, nullptr);
    processor->preferences.setProperty ("UI_Scale", 1.25, nullptr);
    processor->preferences.setProperty ("Scope_Enabled", false, nullptr);
    // The version is the running one by definition: only construction writes it.
    processor->preferences.setProperty ("Version", "edited", nullptr);

    processor.reset();
    const auto stored = readPreferences();
    EXPECT_EQ (stored.at ("Scope_Colour"), "5");
    EXPECT_EQ (stored.at ("UI_Scale").getDoubleValue(), 1.25);
    EXPECT_EQ (stored.at ("Scope_Enabled"), "0");
    EXPECT_EQ (stored.at ("Version"), "v 1.4.0");

    // The next instance starts from them.
    CorvaneAudioProcessor next;
    EXPECT_EQ ((int) next.preferences["Scope_Colour"], 5);
    EXPECT_EQ (next.uiScale, 1.25f);
    EXPECT_FALSE ((bool) next.preferences["Scope_Enabled"]);
}

TEST_F (PreferencesTest, UnusableFilesGiveTheDefaults)
{
    juce::MemoryBlock garbage (512);
    for (int i = 0; i < 512; ++i)
        garbage[i] = (char) ((i * 37 + 11) & 0xff);

    juce::MemoryOutputStream binaryHeader;
    binaryHeader.writeInt ((int) juce::ByteOrder::makeInt ('P', 'R', 'O', 'P'));
    binaryHeader.writeInt (1000000); // claims far more entries than follow
    binaryHeader.writeString ("no such key");

    struct Case
    {
        const char* name;
        std::function<void()> make;
        bool rewritten; // whether the destructor can put a clean file in its place
    };
    const Case cases[] = {
        { "garbage bytes", [&] { preferencesFile().getParentDirectory().createDirectory();
                                 preferencesFile().replaceWithData (garbage.getData(), garbage.getSize()); }, true },
        { "empty file", [] { writeRaw ({}); }, true },
        { "other XML", [] { writeRaw ("<SETTINGS><VALUE name=\"UI_Scale\" val=\"2\"/></SETTINGS>"); }, true },
        { "truncated XML", [] { writeRaw ("<PROPERTIES><VALUE name=\"UI_Scale\" val=\"2"); }, true },
        { "binary header, nonsense count", [&] { preferencesFile().getParentDirectory().createDirectory();
                                                 preferencesFile().replaceWithData (binaryHeader.getData(), binaryHeader.getDataSize()); }, true },
        { "folder in its place", [] { preferencesFile().createDirectory(); }, false },
        // Files JUCE's reader would hang on or recurse through without end.
        { "instruction inside the root", [] { writeRaw ("<PROPERTIES><VALUE name=\"UI_Scale\" val=\"2\"/><?x?>text</PROPERTIES>"); }, true },
        { "self-referencing entity", [] { writeRaw ("<!DOCTYPE p [<!ENTITY a \"&a;&a;\">]><PROPERTIES>&a;</PROPERTIES>"); }, true },
        // A fuzzer's finding: characters cut off inside the declaration, which
        // that reader, walking the bytes in place, followed past their end.
        { "invalid UTF-8", [] { preferencesFile().getParentDirectory().createDirectory();
                                ASSERT_TRUE (juce::File (CORVANE_FUZZ_REGRESSIONS).getChildFile ("preferences/invalid-utf8-in-the-declaration")
                                                 .copyFileTo (preferencesFile())); }, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        removePreferencesFile();
        c.make();

        auto processor = std::make_unique<CorvaneAudioProcessor>();
        expectDefaults (*processor);
        processor.reset();

        if (c.rewritten)
        {
            // Keys JUCE managed to read from the wreck are kept; ours are clean.
            auto stored = readPreferences();
            EXPECT_EQ (stored["Version"], "v 1.4.0");
            EXPECT_EQ (stored["UI_Scale"], "1.0");
            EXPECT_EQ (stored["Scope_Colour"], "0");
            EXPECT_EQ (stored["Scope_Enabled"], "1");
        }
        else
            EXPECT_TRUE (preferencesFile().isDirectory());
    }
}

TEST_F (PreferencesTest, OddValuesGiveTheEditorUsableSettings)
{
    struct Case
    {
        const char* scale;
        const char* colour;
        const char* enabled;
        float expectedScale;
        int expectedColour;
        bool expectedEnabled;
    };
    // Scales that mean nothing give 1, others are held within 0.25 .. 4. Colour
    // indexes stay as stored (unknown ones draw in the default colour). The
    // switch reads 1/0 as JUCE writes them and the words true/false; other
    // text leaves it on.
    const Case cases[] = {
        { "2.5", "6", "1", 2.5f, 6, true },
        { "0.25", "42", "0", 0.25f, 42, false },
        { "4", "-1", "2", 4.0f, -1, true },
        { "0.1", "abc", "true", 0.25f, 0, true },
        { "1e9", "3", "FALSE", 4.0f, 3, false },
        { "-2", "1", "yes", 1.0f, 1, true },
        { "0", "2", "", 1.0f, 2, true },
        { "nan", "4", "0.0", 1.0f, 4, false },
        { "inf", "5", " 1 ", 1.0f, 5, true },
        { "abc", "0", "on", 1.0f, 0, true },
        { "1e3900011920929", "6", "1", 1.0f, 6, true },
        { "1e-3900011920929", "6", "1", 1.0f, 6, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.scale) + " / " + c.colour + " / " + c.enabled);
        removePreferencesFile();
        writePreferences ({ { "Version", "v 1.4.0" }, { "UI_Scale", c.scale }, { "Scope_Colour", c.colour }, { "Scope_Enabled", c.enabled } });

        CorvaneAudioProcessor processor;
        EXPECT_EQ (processor.uiScale, c.expectedScale);
        EXPECT_EQ ((int) processor.preferences["Scope_Colour"], c.expectedColour);
        EXPECT_EQ ((bool) processor.preferences["Scope_Enabled"], c.expectedEnabled);

        // The tree keeps the stored number, so an untouched value is written back as it was.
        const auto stored = std::strtod (c.scale, nullptr);
        if (std::isfinite (stored))
        {
            EXPECT_EQ ((double) processor.preferences["UI_Scale"], stored);
        }
    }
}

TEST_F (PreferencesTest, AScaleThatIsNotANumberIsSavedBackAsOne)
{
    // JUCE writes a double as text through an int conversion, which a
    // not-a-number would make undefined.
    for (const auto* scale : { "nan", "nan.", "-nan" })
    {
        SCOPED_TRACE (scale);
        removePreferencesFile();
        writePreferences ({ { "Version", "v 1.4.0" }, { "UI_Scale", scale } });
        {
            CorvaneAudioProcessor processor;
            EXPECT_EQ ((double) processor.preferences["UI_Scale"], 1.0);
        }
        EXPECT_EQ (readPreferences().at ("UI_Scale").getDoubleValue(), 1.0);
    }
}

TEST_F (PreferencesTest, ScopeFeedFollowsTheLoadedSwitch)
{
    for (const auto enabled : { false, true })
    {
        SCOPED_TRACE (enabled ? "enabled" : "disabled");
        removePreferencesFile();
        writePreferences ({ { "Version", "v 1.4.0" }, { "Scope_Enabled", enabled ? "1" : "0" } });

        CorvaneAudioProcessor processor;
        processor.prepareToPlay (44100.0, 512);
        makeChainAGainStage (processor, 1, 0.0f);

        std::array<float, corvane::ScopeFeed::size> before {}, after {};
        processor.copyScopeBuffer (before);

        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        for (int block = 0; block < 4; ++block)
        {
            fillSine (buffer, 1000.0, 44100.0, block * 512, 0.5f);
            processor.processBlock (buffer, midi);
        }
        processor.copyScopeBuffer (after);

        EXPECT_EQ (before == after, ! enabled);
    }
}
