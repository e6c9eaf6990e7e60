#include "processor/UntrustedXml.h"

#include <cstring>

namespace corvane
{

bool isSafeXmlText (const char* text, std::size_t length)
{
    int depth = 0;
    bool insideRoot = false;
    std::size_t i = 0;

    auto startsWith = [&] (const char* s)
    {
        const auto n = std::strlen (s);
        return length - i >= n && std::memcmp (text + i, s, n) == 0;
    };
    auto skipPast = [&] (const char* terminator)
    {
        const auto n = std::strlen (terminator);
        while (i < length && ! startsWith (terminator))
            ++i;
        i = juce::jmin (length, i + n);
    };

    while (i < length)
    {
        if (text[i] != '<')
        {
            ++i;
            continue;
        }

        if (startsWith ("<!--"))
            skipPast ("-->");
        else if (startsWith ("<![CDATA["))
            skipPast ("]]>");
        else if (startsWith ("<?"))
        {
            if (insideRoot)
                return false;
            skipPast ("?>");
        }
        else if (startsWith ("<!"))
        {
            // The reader matches the keyword in any case.
            if (juce::String (juce::CharPointer_UTF8 (text + i), juce::CharPointer_UTF8 (text + juce::jmin (length, i + 8)))
                    .equalsIgnoreCase ("<!entity"))
                return false;
            ++i; // a declaration may hold others (a DOCTYPE's internal subset): look inside
        }
        else if (startsWith ("</"))
        {
            --depth;
            skipPast (">");
        }
        else
        {
            // A start tag: find its end, stepping over quoted values.
            insideRoot = true;
            ++i;
            char quote = 0;
            bool selfClosing = false;
            while (i < length)
            {
                const auto c = text[i++];
                if (quote != 0)
                {
                    if (c == quote)
                        quote = 0;
                }
                else if (c == '"' || c == '\'')
                    quote = c;
                else if (c == '>')
                    break;
                else
                    selfClosing = (c == '/');
            }

            if (! selfClosing && ++depth > maximumXmlNesting)
                return false;
        }
    }

    return true;
}

bool isSafeXmlText (const juce::String& text)
{
    return isSafeXmlText (text.toRawUTF8(), text.getNumBytesAsUTF8());
}

std::unique_ptr<juce::XmlElement> parseUntrustedXml (const juce::String& text)
{
    if (! isSafeXmlText (text))
        return nullptr;

    // Read from the string, the reader has no file to resolve external
    // references against, so it never opens one.
    return juce::XmlDocument (text).getDocumentElement();
}

std::unique_ptr<juce::XmlElement> parseUntrustedXmlFile (const juce::File& file)
{
    if (! file.existsAsFile())
        return nullptr;

    // Any bytes become text: invalid UTF-8 is read as the Windows code page.
    return parseUntrustedXml (file.loadFileAsString());
}

} // namespace corvane
