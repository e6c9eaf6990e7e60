// The preset guide and the factory folder describe the same presets, and the
// guide is reachable from the README.

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

namespace
{
const juce::File source { CORVANE_SOURCE_DIR };

juce::StringArray factoryPresets()
{
    const juce::File folder (CORVANE_FACTORY_PRESETS);
    juce::StringArray names;
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, true, "*.cvp"))
        names.add (file.getRelativePathFrom (folder).upToLastOccurrenceOf (".", false, false));
    names.sort (false);
    return names;
}

/** The presets the guide's tables name: the first cell of a row, in backticks. */
juce::StringArray presetsInGuide (const juce::String& guide)
{
    juce::StringArray names;
    for (const auto& line : juce::StringArray::fromLines (guide))
        if (line.startsWith ("| `"))
            names.add (line.fromFirstOccurrenceOf ("| `", false, false).upToFirstOccurrenceOf ("`", false, false));
    names.sort (false);
    return names;
}
} // namespace

TEST (PresetGuideTest, TheGuideListsExactlyThePresetsOfTheFactoryFolder)
{
    const auto guide = source.getChildFile ("docs/presets.md").loadFileAsString();
    ASSERT_TRUE (guide.isNotEmpty());

    const auto inFolder = factoryPresets();
    const auto inGuide = presetsInGuide (guide);
    ASSERT_FALSE (inFolder.isEmpty());

    for (const auto& name : inFolder)
        EXPECT_TRUE (inGuide.contains (name)) << name << " has no entry in docs/presets.md";
    for (const auto& name : inGuide)
        EXPECT_TRUE (inFolder.contains (name)) << "docs/presets.md describes " << name << ", which is not a factory preset";
    EXPECT_EQ (inGuide.size(), inFolder.size()) << "an entry appears twice";

    // Every row has what it is for and the three macros.
    for (const auto& line : juce::StringArray::fromLines (guide))
        if (line.startsWith ("| `"))
        {
            const auto cells = juce::StringArray::fromTokens (line.replace ("\\|", ""), "|", "");
            EXPECT_EQ (cells.size(), 8) << line; // the empty ends, the name, the purpose, three macros, the offset
            for (int i = 1; i < cells.size() - 1; ++i)
                EXPECT_TRUE (cells[i].trim().isNotEmpty()) << line;
        }
}

TEST (PresetGuideTest, ThePicturesExistAndTheReadmeLinksTheGuide)
{
    const auto guide = source.getChildFile ("docs/presets.md").loadFileAsString();
    int pictures = 0;
    for (const auto& line : juce::StringArray::fromLines (guide))
        if (line.startsWith ("!["))
        {
            const auto path = line.fromFirstOccurrenceOf ("](", false, false).upToFirstOccurrenceOf (")", false, false);
            EXPECT_TRUE (source.getChildFile ("docs").getChildFile (path).existsAsFile()) << path;
            ++pictures;
        }
    EXPECT_GT (pictures, 0);

    EXPECT_TRUE (source.getChildFile ("README.md").loadFileAsString().contains ("(docs/presets.md)"));
}
