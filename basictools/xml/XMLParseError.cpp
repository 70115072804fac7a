/*
 * Joins the file name, the parser's message and a snippet of the source into one text and throws
 * it as a CException. The position points into the parsed buffer, so text must be that same
 * string, not a copy.
 */
#include "basictools/xml/XMLParseError.h"

#include "basictools/CException.h"

namespace Brenvik
{

void ThrowXmlParseError(const rapidxml::parse_error& parseError, const std::string& text,
                        const std::string& fileName)
{
    constexpr size_t kMaxSnippet = 100;
    std::string snippet;
    const char* where = parseError.where<char>();
    const char* begin = text.data();
    const char* end = begin + text.size();
    // The position comes from the parser; trust it only inside the buffer.
    if (where != nullptr && where >= begin && where <= end)
    {
        // A position equal to end copies nothing and leaves the snippet empty. The test for NUL
        // matters because parsing in place writes terminators into the text.
        for (const char* p = where; p < end && *p != '\0' && *p != '\n' && snippet.size() < kMaxSnippet; ++p)
        {
            snippet += *p;
            if (*p == '>')
                break;
        }
    }
    std::string message = "Failed to parse file: ";
    message += fileName;
    message += "\nwith message: \"";
    message += parseError.what();
    message += "\"\nat location: ";
    message += snippet;
    BRENVIK_THROW(message);
}

} // namespace Brenvik
