#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>

namespace corvane
{

/** Whether JUCE's XML reader can safely be given this UTF-8 text. Everything
    this plug-in writes passes; refused is what could hang the reader or
    exhaust its stack or memory:
    - elements nested deeper than maximumXmlNesting (the reader recurses
      once per level);
    - a processing instruction after the first start tag (followed by text
      inside an element, it makes the reader loop forever);
    - entity declarations (the reader expands entities within entities
      without limit). */
bool isSafeXmlText (const char* text, std::size_t numBytes);
bool isSafeXmlText (const juce::String& text);

/** The root element of text that came from outside (a file, a host), or
    nullptr when it is not XML or not safe to read. Nothing outside the text
    is ever read (no external DTD or entity files). */
std::unique_ptr<juce::XmlElement> parseUntrustedXml (const juce::String& text);

/** parseUntrustedXml of a file's contents; nullptr when it cannot be read. */
std::unique_ptr<juce::XmlElement> parseUntrustedXmlFile (const juce::File& file);

inline constexpr int maximumXmlNesting = 64;

} // namespace corvane
