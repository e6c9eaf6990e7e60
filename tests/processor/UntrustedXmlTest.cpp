#include "processor/UntrustedXml.h"

#include <gtest/gtest.h>

using corvane::isSafeXmlText;
using corvane::parseUntrustedXml;

namespace
{
juce::String nested (int depth)
{
    return juce::String::repeatedString ("<a>", depth) + juce::String::repeatedString ("</a>", depth);
}
} // namespace

TEST (UntrustedXmlTest, RefusesOnlyWhatTheReaderCannotSurvive)
{
    struct Case { const char* name; juce::String text; bool safe; };
    const Case cases[] = {
        // What this plug-in writes, and ordinary XML.
        { "a preset as saved", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<!DOCTYPE  >\r\n<Corvane>\r\n  <PARAM id=\"Dry_Wet\" value=\"50.0\"/>\r\n</Corvane>\r\n", true },
        { "comments, CDATA and quoted brackets", "<!-- <?x?> --><r a=\"<?x?> <b>\"><![CDATA[<?x?><!ENTITY]]>text<!-- c --></r>", true },
        { "64 levels", nested (64), true },
        { "self-closing elements do not nest", juce::String::repeatedString ("<a/>", 1000), true },
        { "not XML at all", "plain words", true }, // the reader fails on it quickly
        // What would hang it, or recurse without end.
        { "65 levels", nested (65), false },
        { "an instruction followed by text inside the root", "<r><?x?>text</r>", false },
        { "an instruction deep inside", "<r><s><?x y?></s></r>", false },
        { "an entity declaration", "<!DOCTYPE r [<!ENTITY a \"&a;\">]><r>&a;</r>", false },
        { "an entity declaration in lower case", "<!DOCTYPE r [<!entity a \"x\">]><r/>", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (isSafeXmlText (c.text), c.safe) << c.name;
}

TEST (UntrustedXmlTest, ParsesSafeTextAndNeverReadsFilesItNames)
{
    auto xml = parseUntrustedXml ("<r><v id=\"x\"/></r>");
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("r"));
    EXPECT_NE (xml->getChildByName ("v"), nullptr);

    EXPECT_EQ (parseUntrustedXml ("<r><?x?>text</r>"), nullptr);
    EXPECT_EQ (parseUntrustedXml ("not xml"), nullptr);

    // An external DTD stays unread: the document parses without its content.
    const auto secret = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("corvane-untrusted-dtd.txt");
    secret.replaceWithText ("<inner/>");
    xml = parseUntrustedXml ("<!DOCTYPE r SYSTEM \"" + secret.getFullPathName() + "\"><r>&inner;</r>");
    secret.deleteFile();
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getChildByName ("inner"), nullptr);
}
