#include "basictools/xml/XMLParse.h"

#include <string_view>

#include "basictools/xml/XMLParseError.h"

namespace Brenvik
{

namespace
{

// Index just past the first end at or after from, or the text's size.
size_t SkipPast(std::string_view text, size_t from, std::string_view end)
{
    const size_t found = text.find(end, from);
    return found == std::string_view::npos ? text.size() : found + end.size();
}

// The first start tag that opens a level beyond kMaxXmlNestingDepth, or null.
// Markup is skipped the way the parser skips it: comments, CDATA,
// instructions, the doctype with its internal subset, and quoted attribute
// values. Malformed text is left to the parser.
const char* FindTooDeepElement(std::string_view text)
{
    size_t depth = 0;
    size_t at = text.find('<');
    while (at != std::string_view::npos)
    {
        const std::string_view rest = text.substr(at);
        if (rest.starts_with("<!--"))
        {
            at = SkipPast(text, at + 4, "-->");
        }
        else if (rest.starts_with("<![CDATA["))
        {
            at = SkipPast(text, at + 9, "]]>");
        }
        else if (rest.starts_with("<?"))
        {
            at = SkipPast(text, at + 2, "?>");
        }
        else if (rest.starts_with("<!"))
        {
            size_t brackets = 0;
            for (at += 2; at < text.size(); ++at)
            {
                const char c = text[at];
                if (c == '[')
                    ++brackets;
                else if (c == ']' && brackets > 0)
                    --brackets;
                else if (c == '>' && brackets == 0)
                    break;
            }
        }
        else if (rest.starts_with("</"))
        {
            if (depth > 0)
                --depth;
            at = SkipPast(text, at + 2, ">");
        }
        else
        {
            const size_t start = at;
            char quote = 0;
            for (++at; at < text.size(); ++at)
            {
                const char c = text[at];
                if (quote != 0)
                    quote = c == quote ? 0 : quote;
                else if (c == '"' || c == '\'')
                    quote = c;
                else if (c == '>')
                    break;
            }
            const bool empty = at < text.size() && text[at - 1] == '/';
            if (!empty && ++depth > kMaxXmlNestingDepth)
                return text.data() + start;
        }
        at = at < text.size() ? text.find('<', at) : std::string_view::npos;
    }
    return nullptr;
}

} // namespace

void ParseXmlText(XmlDocument& document, std::string& text, bool fullFlags, const std::string& sourceName)
{
    document.clear();
    try
    {
        if (const char* tooDeep = FindTooDeepElement(text))
            throw rapidxml::parse_error("elements nested too deeply", const_cast<char*>(tooDeep));
        if (fullFlags)
            document.parse<rapidxml::parse_full>(text.data());
        else
            document.parse<rapidxml::parse_default>(text.data());
    }
    catch (const rapidxml::parse_error& error)
    {
        document.clear();
        ThrowXmlParseError(error, text, sourceName);
    }
}

} // namespace Brenvik
