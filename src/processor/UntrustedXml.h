#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>

namespace corvane
{

/** Whether JUCE's XML reader can safely be given this UTF-8 text: the text
    has to be well-formed XML of the plain kind this plug-in and JUCE write,
    read strictly and without recursion. Everything this plug-in writes
    passes. Refused, besides anything malformed (an attribute given twice in
    one tag included), is what could hang the
    reader or exhaust its stack or memory:
    - elements nested deeper than maximumXmlNesting (the reader recurses
      once per level);
    - a processing instruction or declaration inside the root element (one
      followed by text makes the reader loop forever);
    - a DOCTYPE with an internal subset, and references other than the five
      predefined ones and character numbers (the reader expands entities
      within entities without limit, and may read the files they name). */
bool isSafeXmlText (const char* text, std::size_t numBytes);
bool isSafeXmlText (const juce::String& text);

/** The root element of text that came from outside (a file, a host), or
    nullptr when it is not XML or not safe to read. Nothing outside the text
    is ever read (no external DTD or entity files). */
std::unique_ptr<juce::XmlElement> parseUntrustedXml (const juce::String& text);

/** parseUntrustedXml of a file's contents; nullptr when it cannot be read. */
std::unique_ptr<juce::XmlElement> parseUntrustedXmlFile (const juce::File& file);

/** Whether a file can be handed to a JUCE class that reads it itself (a
    PropertiesFile). That reader walks the bytes in place as UTF-8 up to the
    first zero, so besides being safe XML they have to be valid UTF-8 with no
    zero in them: a character cut off at the end would be read past the end
    of the buffer. A file with a UTF-16 byte order mark is converted to a
    string first, as that reader does, and checked as such. */
bool isSafeXmlFile (const juce::File& file);

/** The number at the start of text that came from outside, read as JUCE
    reads it (String::getDoubleValue). JUCE's reader adds up an exponent's
    digits in an int, which overflows (undefined behaviour) past nine
    digits; an exponent of more than four digits is out of any double's
    reach, so it is read as 9999 and the number comes out infinite or zero,
    as it would if the sum could not overflow. */
double readUntrustedNumber (const juce::String& text);

inline constexpr int maximumXmlNesting = 64;

} // namespace corvane
