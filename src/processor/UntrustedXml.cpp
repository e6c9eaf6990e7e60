#include "processor/UntrustedXml.h"

#include <cstring>
#include <limits>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

namespace corvane
{
namespace
{
/** A strict, non-recursive reading of the text as the XML this plug-in and
    JUCE write. Whatever it accepts, JUCE's reader takes in the same way, so
    the nesting it counts is the reader's; whatever is unusual is refused
    rather than reasoned about. */
class StrictXmlCheck
{
public:
    StrictXmlCheck (const char* textToCheck, std::size_t numBytes) : text (textToCheck), length (numBytes) {}

    bool run()
    {
        // The prolog: an optional declaration, then comments, instructions
        // and at most one DOCTYPE, then the root element. JUCE's reader
        // stops after the root, so nothing after it matters.
        bool seenDoctype = false;
        for (;;)
        {
            skipWhitespace();
            if (startsWith ("<!--"))
            {
                if (! skipPast ("<!--", "-->"))
                    return false;
            }
            else if (startsWith ("<?"))
            {
                if (! skipPast ("<?", "?>"))
                    return false;
            }
            else if (startsWith ("<!DOCTYPE") && ! seenDoctype)
            {
                seenDoctype = true;
                if (! doctype())
                    return false;
            }
            else
                break;
        }

        return element();
    }

private:
    bool atEnd() const noexcept { return i >= length; }
    char peek() const noexcept { return atEnd() ? '\0' : text[i]; }

    bool startsWith (const char* s) const noexcept
    {
        const auto n = std::strlen (s);
        return length - i >= n && std::memcmp (text + i, s, n) == 0;
    }

    /** Steps over `opener` (which the text starts with here) and on past the
        first `terminator` after it. The terminator is looked for after the
        whole opener, as JUCE's reader looks for it: in "<?>" the "?>" shares
        the opener's '?', so the reader reads on to a later "?>", and a check
        that took "<?>" as complete would be checking another document. */
    bool skipPast (const char* opener, const char* terminator) noexcept
    {
        i += std::strlen (opener);
        const auto n = std::strlen (terminator);
        for (; i + n <= length; ++i)
            if (std::memcmp (text + i, terminator, n) == 0)
            {
                i += n;
                return true;
            }
        return false;
    }

    static bool isSpace (char c) noexcept { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

    static bool isNameChar (char c) noexcept
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
            || c == '_' || c == '-' || c == ':' || c == '.';
    }

    bool skipWhitespace() noexcept
    {
        const auto start = i;
        while (! atEnd() && isSpace (text[i]))
            ++i;
        return i > start;
    }

    /** A name; returns its span, empty if there is none. */
    std::pair<std::size_t, std::size_t> name() noexcept
    {
        const auto start = i;
        while (! atEnd() && isNameChar (text[i]))
            ++i;
        return { start, i - start };
    }

    /** "<!DOCTYPE" and what follows up to its '>': no internal subset, nothing
        nested (entities are only ever defined there). */
    bool doctype() noexcept
    {
        i += std::strlen ("<!DOCTYPE");
        for (; ! atEnd(); ++i)
        {
            const auto c = text[i];
            if (c == '>')
            {
                ++i;
                return true;
            }
            if (c == '<' || c == '[')
                return false;
        }
        return false;
    }

    /** One reference after '&': the five predefined ones or a character
        number, nothing the reader would look up in a DTD. */
    bool reference() noexcept
    {
        ++i; // '&'
        for (const auto* predefined : { "amp;", "lt;", "gt;", "quot;", "apos;" })
            if (startsWith (predefined))
            {
                i += std::strlen (predefined);
                return true;
            }

        if (peek() != '#')
            return false;
        ++i;

        const bool hex = peek() == 'x';
        if (hex)
            ++i;

        long long code = 0;
        int digits = 0;
        for (; ! atEnd() && text[i] != ';'; ++i, ++digits)
        {
            const auto c = text[i];
            int value;
            if (c >= '0' && c <= '9')
                value = c - '0';
            else if (hex && c >= 'a' && c <= 'f')
                value = c - 'a' + 10;
            else if (hex && c >= 'A' && c <= 'F')
                value = c - 'A' + 10;
            else
                return false;

            if (digits >= 7)
                return false;
            code = code * (hex ? 16 : 10) + value;
        }

        if (atEnd() || digits == 0 || code == 0 || code > 0x10ffff)
            return false;
        ++i; // ';'
        return true;
    }

    bool quotedValue() noexcept
    {
        const auto quote = peek();
        if (quote != '"' && quote != '\'')
            return false;
        ++i;

        while (! atEnd())
        {
            const auto c = text[i];
            if (c == quote)
            {
                ++i;
                return true;
            }
            if (c == '<')
                return false;
            if (c == '&')
            {
                if (! reference())
                    return false;
            }
            else
                ++i;
        }
        return false;
    }

    /** Well-formed XML names an attribute once per tag. JUCE's reader keeps
        every copy, but a value tree reads the first and writes the last, so
        such a state would not restore to itself. */
    bool isFirstOfItsName (std::pair<std::size_t, std::size_t> attribute)
    {
        const std::string_view attributeName (text + attribute.first, attribute.second);
        if (attributeNames.size() < 16)
        {
            for (const auto& earlier : attributeNames)
                if (earlier == attributeName)
                    return false;
            attributeNames.push_back (attributeName);
            return true;
        }

        // A tag with very many attributes: looked up rather than compared with each.
        if (manyAttributeNames.empty())
            manyAttributeNames.insert (attributeNames.begin(), attributeNames.end());
        attributeNames.push_back (attributeName);
        return manyAttributeNames.insert (attributeName).second;
    }

    /** From '<' to the end of a start tag; sets `selfClosing`. */
    bool startTag (std::pair<std::size_t, std::size_t>& tagName, bool& selfClosing)
    {
        ++i; // '<'
        attributeNames.clear();
        manyAttributeNames.clear();
        tagName = name();
        if (tagName.second == 0)
            return false;

        for (;;)
        {
            const auto spaced = skipWhitespace();

            if (startsWith ("/>"))
            {
                i += 2;
                selfClosing = true;
                return true;
            }
            if (peek() == '>')
            {
                ++i;
                selfClosing = false;
                return true;
            }
            if (! spaced)
                return false;
            const auto attribute = name();
            if (attribute.second == 0 || ! isFirstOfItsName (attribute))
                return false;

            skipWhitespace();
            if (peek() != '=')
                return false;
            ++i;
            skipWhitespace();
            if (! quotedValue())
                return false;
        }
    }

    bool endTag (std::pair<std::size_t, std::size_t> expected) noexcept
    {
        i += 2; // "</"
        const auto found = name();
        if (found.second != expected.second || std::memcmp (text + found.first, text + expected.first, found.second) != 0)
            return false;
        skipWhitespace();
        if (peek() != '>')
            return false;
        ++i;
        return true;
    }

    /** The root element and everything inside it, with an explicit stack. */
    bool element()
    {
        if (peek() != '<')
            return false;

        std::vector<std::pair<std::size_t, std::size_t>> open;
        std::pair<std::size_t, std::size_t> tagName;
        bool selfClosing = false;

        if (! startTag (tagName, selfClosing))
            return false;
        if (selfClosing)
            return true;
        open.push_back (tagName);

        while (! open.empty())
        {
            if (atEnd())
                return false;

            const auto c = text[i];
            if (c == '&')
            {
                if (! reference())
                    return false;
            }
            else if (c != '<')
                ++i;
            else if (startsWith ("</"))
            {
                if (! endTag (open.back()))
                    return false;
                open.pop_back();
            }
            else if (startsWith ("<!--"))
            {
                if (! skipPast ("<!--", "-->"))
                    return false;
            }
            else if (startsWith ("<![CDATA["))
            {
                if (! skipPast ("<![CDATA[", "]]>"))
                    return false;
            }
            else if (startsWith ("<?") || startsWith ("<!"))
                return false; // an instruction followed by text here hangs the reader
            else
            {
                if (! startTag (tagName, selfClosing))
                    return false;
                if (! selfClosing)
                {
                    if ((int) open.size() >= maximumXmlNesting)
                        return false;
                    open.push_back (tagName);
                }
            }
        }
        return true;
    }

    const char* text;
    std::size_t length;
    std::size_t i = 0;

    // The attribute names of the tag being read.
    std::vector<std::string_view> attributeNames;
    std::unordered_set<std::string_view> manyAttributeNames;
};
} // namespace

namespace
{
/** Whether the bytes write a character in more bytes than it takes. JUCE's
    reader decodes such a form as the character itself, so a mark of XML
    written that way ('&' as C0 A6) would pass the byte-level check as text
    and reach the reader as markup: an entity left open that way hangs it. */
bool holdsAnOverlongForm (const char* text, std::size_t length)
{
    for (std::size_t i = 0; i < length; ++i)
    {
        const auto byte = (unsigned char) text[i];
        const auto next = i + 1 < length ? (unsigned char) text[i + 1] : 0x80;
        if (byte == 0xc0 || byte == 0xc1 || (byte == 0xe0 && next < 0xa0) || (byte == 0xf0 && next < 0x90))
            return true;
    }
    return false;
}
} // namespace

bool isSafeXmlText (const char* text, std::size_t length)
{
    return text != nullptr && ! holdsAnOverlongForm (text, length) && StrictXmlCheck (text, length).run();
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

double readUntrustedNumber (const juce::String& text)
{
    // The prefix JUCE's reader takes: spaces, a sign, digits with at most
    // one point, then the exponent.
    auto p = text.getCharPointer();
    p.incrementToEndOfWhitespace();
    if (*p == '-' || *p == '+')
        ++p;
    for (bool point = false; p.isDigit() || (*p == '.' && ! point); ++p)
        point = point || *p == '.';
    if (*p != 'e' && *p != 'E')
        return text.getDoubleValue();
    ++p;
    if (*p == '-' || *p == '+')
        ++p;

    const auto exponentStart = p;
    while (*p == '0')
        ++p;
    int significantDigits = 0;
    for (; p.isDigit(); ++p)
        ++significantDigits;
    if (significantDigits <= 4)
        return text.getDoubleValue();

    return (juce::String (text.getCharPointer(), exponentStart) + "9999" + juce::String (p)).getDoubleValue();
}

bool isSafeXmlFile (const juce::File& file)
{
    juce::MemoryBlock data;
    if (! file.loadFileAsData (data) || data.isEmpty())
        return false; // an empty block has no data pointer to look through

    const auto* bytes = static_cast<const char*> (data.getData());
    auto size = data.getSize();

    if (size >= 2 && (juce::CharPointer_UTF16::isByteOrderMarkBigEndian (bytes)
                      || juce::CharPointer_UTF16::isByteOrderMarkLittleEndian (bytes)))
        return isSafeXmlText (juce::String::createStringFromData (data.getData(), (int) data.getSize()));

    if (size >= 3 && juce::CharPointer_UTF8::isByteOrderMark (bytes))
    {
        bytes += 3;
        size -= 3;
    }

    return size <= (std::size_t) std::numeric_limits<int>::max()
        && std::memchr (bytes, 0, size) == nullptr
        && juce::CharPointer_UTF8::isValidString (bytes, (int) size)
        && isSafeXmlText (bytes, size);
}

} // namespace corvane
