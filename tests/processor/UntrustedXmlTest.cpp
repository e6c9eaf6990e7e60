#include "processor/UntrustedXml.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using corvane::isSafeXmlText;
using corvane::parseUntrustedXml;

namespace
{
juce::String nested (int depth)
{
    return juce::String::repeatedString ("<a>", depth) + juce::String::repeatedString ("</a>", depth);
}

/** " a0='0' a1='1'...", and when `repeated` is not negative one more
    attribute at the end that repeats that one's name. */
juce::String manyAttributes (int count, int repeated)
{
    juce::String text;
    for (int n = 0; n < count; ++n)
        text << " a" << n << "='" << n << "'";
    if (repeated >= 0)
        text << " a" << repeated << "='x'";
    return text;
}
} // namespace

TEST (UntrustedXmlTest, RefusesOnlyWhatTheReaderCannotSurvive)
{
    struct Case { const char* name; juce::String text; bool safe; };
    const Case cases[] = {
        // What this plug-in writes, and ordinary XML.
        { "a preset as saved", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<!DOCTYPE  >\r\n<Corvane>\r\n  <PARAM id=\"Dry_Wet\" value=\"50.0\"/>\r\n</Corvane>\r\n", true },
        { "comments and CDATA", "<!-- <?x?> --><r a=\"x &gt; y\"><![CDATA[<?x?><!ENTITY]]>text<!-- <?x?> --></r>", true },
        { "64 levels", nested (64), true },
        { "self-closing elements do not nest", juce::String::repeatedString ("<a/>", 1000), true },
        { "preferences as JUCE saves them", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n  <VALUE name=\"UI_Scale\" val=\"1.0\"/>\n</PROPERTIES>\n", true },
        { "references and text", "<r a='&lt;&#65;&#x1F600;'>x &amp; y</r>", true },
        { "a plain DOCTYPE", "<!DOCTYPE r><r/>", true },
        // What would hang it, or recurse without end.
        { "65 levels", nested (65), false },
        { "an instruction followed by text inside the root", "<r><?x?>text</r>", false },
        { "an instruction deep inside", "<r><s><?x y?></s></r>", false },
        { "an instruction hidden behind an illegal character in a tag",
          "<r><a\x01 b=\"1\"=\"2\"<?xml version=\"1.0\"?>/#</r>", false },
        { "a comment hiding a self-closing mark", "<r><a <!--/>-->></a></r>", false },
        // The reader looks for the end of an instruction or comment after its
        // whole opener, so "<?>" and "<!-->" run on to a later end, here
        // swallowing the first root and leaving an instruction inside the next.
        { "an instruction ended by its own question mark", "<?><r/>?><r><?x?>text</r>", false },
        { "a comment ended by its own dashes", "<!--><r/>--><r><?x?>text</r>", false },
        { "the same inside an element", "<r><!--></r>--><?x?>text</r>", false },
        { "an entity declaration", "<!DOCTYPE r [<!ENTITY a \"&a;\">]><r>&a;</r>", false },
        { "an external DTD and an unknown entity", "<!DOCTYPE r SYSTEM \"/etc/hostname\"><r>&e;</r>", false },
        { "a character number at the very end", "<r>&#x1", false },
        { "a character number beyond Unicode", "<r>&#x110000;</r>", false },
        // Malformed, refused without further thought.
        { "not XML at all", "plain words", false },
        { "nothing", "", false },
        { "mismatched end tag", "<r><a></b></r>", false },
        { "unclosed root", "<r><a/>", false },
        { "a '<' inside a value", "<r a=\"<\"/>", false },
        { "an attribute given twice", "<r><PARAM id=\"x\" value=\"0.5\" value=\"100\"/></r>", false },
        { "an attribute given twice in the root, among others", "<r a='1' b='2' c='3' a='4'/>", false },
        { "the same attribute in different tags", "<r a='1'><s a='1'/><s a='2'/></r>", true },
        { "a tag with very many attributes, all different", "<r" + manyAttributes (5000, -1) + "/>", true },
        { "a tag with very many attributes, the last a repeat", "<r" + manyAttributes (5000, 17) + "/>", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (isSafeXmlText (c.text), c.safe) << c.name;
}

TEST (UntrustedXmlTest, ParsesSafeTextOnly)
{
    auto xml = parseUntrustedXml ("<r><v id=\"x\"/></r>");
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("r"));
    EXPECT_NE (xml->getChildByName ("v"), nullptr);

    EXPECT_EQ (parseUntrustedXml ("<r><?x?>text</r>"), nullptr);
    EXPECT_EQ (parseUntrustedXml ("not xml"), nullptr);

    // A document that names a file for the reader to fetch is not read at all.
    const auto named = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("corvane-untrusted-dtd.txt");
    named.replaceWithText ("<!ENTITY inner \"<inner/>\">");
    EXPECT_EQ (parseUntrustedXml ("<!DOCTYPE r SYSTEM \"" + named.getFullPathName() + "\"><r>&inner;</r>"), nullptr);
    named.deleteFile();
}

TEST (UntrustedXmlTest, AFileForJucesOwnReaderHasToBeValidUtf8)
{
    // That reader walks the bytes in place, so the check is on the bytes,
    // not on the string they would convert to.
    const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("corvane-untrusted-file.xml");

    struct Case { const char* name; std::string bytes; bool safe; };
    const Case cases[] = {
        { "plain", "<r a=\"1\"/>", true },
        { "non-ASCII text", "<r a=\"\xc3\xa9\xe2\x82\xac\"/>", true },
        { "UTF-8 byte order mark", "\xef\xbb\xbf<r/>", true },
        { "UTF-16 with its byte order mark", std::string ("\xff\xfe<\0r\0/\0>\0", 10), true },
        { "a character cut off at the end", "<r/>\xec", false },
        { "a lead byte among plain text", "<r a=\"\xec\"/>", false },
        // JUCE's reader decodes a character written in more bytes than it
        // takes as that character: here an '&' that opens an entity never
        // closed, which hung the reader (found by the preferences fuzzer).
        { "an ampersand in two bytes", "<PROPERTIES>x \xc0\xa6P( a/> >\n</PROPERTIES>", false },
        { "a '<' in three bytes", "<r>\xe0\x80\xbcr/></r>", false },
        { "a letter in four bytes", "<r>\xf0\x80\x81\x81</r>", false },
        { "the shortest forms around them", "<r a=\"\xc2\xa9\xe0\xa0\x80\xf0\x90\x80\x80\"/>", true },
        { "a zero inside", std::string ("<r>\0</r>", 8), false },
        { "empty", "", false },
    };

    for (const auto& c : cases)
    {
        ASSERT_TRUE (file.replaceWithData (c.bytes.data(), c.bytes.size()));
        EXPECT_EQ (corvane::isSafeXmlFile (file), c.safe) << c.name;
    }

    file.deleteFile();
    EXPECT_FALSE (corvane::isSafeXmlFile (file)) << "a missing file";
}

TEST (UntrustedXmlTest, NumbersReadAsJuceReadsThemWhateverTheirExponent)
{
    // Exponents of more digits than an int holds made JUCE's reader overflow;
    // beyond four digits every double is infinite or zero anyway.
    const auto infinity = std::numeric_limits<double>::infinity();
    struct Case { const char* text; double expected; };
    const Case cases[] = {
        { "250", 250.0 },
        { " -1.5e3", -1500.0 },
        { "1.00000011920929", juce::String ("1.00000011920929").getDoubleValue() },
        { "5e-0000000000000000000001", 0.5 }, // leading zeros are not digits of the exponent
        { "2e9999", infinity },
        { "1e3900011920929", infinity },
        { "-1e+3900011920929 and more", -infinity },
        { "7e-3900011920929", 0.0 },
        { "1e", 1.0 },
        { "nan", juce::String ("nan").getDoubleValue() },
        { "abc", 0.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        const auto read = corvane::readUntrustedNumber (c.text);
        if (std::isnan (c.expected))
            EXPECT_TRUE (std::isnan (read));
        else
            EXPECT_EQ (read, c.expected);
    }
}
