#include "basictools/xml/XMLParse.h"

#include <string_view>
#include <vector>

#include "basictools/xml/XMLParseError.h"

namespace Brenvik
{

namespace
{

// The parser's own character classes, so that what this reader takes for a
// name, a text or a value is exactly what RapidXml takes.
using Tables = rapidxml::internal::lookup_tables<0>;

static_assert(kMaxXmlNestingDepth == 256, "kXmlNestingError names the depth");

template <const unsigned char (&kClass)[256]> bool InParserClass(char c)
{
    return kClass[static_cast<unsigned char>(c)] != 0;
}

constexpr auto IsSpace = InParserClass<Tables::lookup_whitespace>;
constexpr auto IsNameChar = InParserClass<Tables::lookup_node_name>;
constexpr auto IsAttributeNameChar = InParserClass<Tables::lookup_attribute_name>;
constexpr auto IsText = InParserClass<Tables::lookup_text>;
constexpr auto IsPlainText = InParserClass<Tables::lookup_text_pure_no_ws>;
constexpr auto IsSingleQuoted = InParserClass<Tables::lookup_attribute_data_1>;
constexpr auto IsPlainSingleQuoted = InParserClass<Tables::lookup_attribute_data_1_pure>;
constexpr auto IsDoubleQuoted = InParserClass<Tables::lookup_attribute_data_2>;
constexpr auto IsPlainDoubleQuoted = InParserClass<Tables::lookup_attribute_data_2_pure>;

// True when text starts with literal. Compared one character at a time, so
// that the terminating NUL of the text ends the comparison before anything
// beyond it is read.
bool StartsWith(const char* text, std::string_view literal)
{
    for (size_t i = 0; i < literal.size(); ++i)
    {
        if (text[i] != literal[i])
            return false;
    }
    return true;
}

// Reads a document in place in one pass, with the grammar, the in-place
// rewriting and the error messages of RapidXml's parser under the two flag
// sets the program uses. Open elements are kept on a list of their own
// instead of the call stack, so the nesting bound is the reader's own and
// nothing that skips markup can disagree with it.
class BoundedReader
{
public:
    BoundedReader(XmlDocument& document, char* text, bool fullFlags)
        : mDocument(document), mText(text), mFull(fullFlags)
    {
    }

    void Read()
    {
        if (StartsWith(mText, "\xEF\xBB\xBF"))
            mText += 3;
        while (true)
        {
            if (mOpen.empty())
            {
                SkipSpaces();
                if (*mText == '\0')
                    return;
                if (*mText != '<')
                    Fail("expected <", mText);
                ++mText;
                if (XmlNode* node = ReadMarkup())
                    mDocument.append_node(node);
            }
            else
            {
                ReadContent(mOpen.back());
            }
        }
    }

private:
    [[noreturn]] static void Fail(const char* what, char* where) { throw rapidxml::parse_error(what, where); }

    void SkipSpaces()
    {
        while (IsSpace(*mText))
            ++mText;
    }

    // Up to the first occurrence of end, which is skipped; the text's end
    // first is an error.
    char* SkipTo(std::string_view end)
    {
        while (!StartsWith(mText, end))
        {
            if (*mText == '\0')
                Fail("unexpected end of data", mText);
            ++mText;
        }
        char* found = mText;
        mText += end.size();
        return found;
    }

    // One step inside the innermost open element: a text, a child or the
    // closing tag.
    void ReadContent(XmlNode* element)
    {
        char* const contentStart = mText;
        SkipSpaces();
        char next = *mText;
        if (next != '<' && next != '\0')
            next = ReadText(element, contentStart);
        // A text ends at "<" or at the end, where its terminator may now
        // stand: next is the character that ended it.
        if (next == '\0')
            Fail("unexpected end of data", mText);
        if (mText[1] == '/')
        {
            Close(element);
            return;
        }
        ++mText;
        if (XmlNode* child = ReadMarkup())
            element->append_node(child);
    }

    void Close(XmlNode* element)
    {
        mText += 2;
        char* const closingName = mText;
        while (IsNameChar(*mText))
            ++mText;
        if (mFull &&
            std::string_view(closingName, static_cast<size_t>(mText - closingName)) != NameOf(element))
            Fail("invalid closing tag name", mText);
        SkipSpaces();
        if (*mText != '>')
            Fail("expected >", mText);
        ++mText;
        element->name()[element->name_size()] = '\0';
        mOpen.pop_back();
    }

    // What follows a "<" that opens no closing tag; null for markup that
    // makes no node under these flags.
    XmlNode* ReadMarkup()
    {
        if (mText[0] == '?')
        {
            ++mText;
            if ((mText[0] == 'x' || mText[0] == 'X') && (mText[1] == 'm' || mText[1] == 'M') &&
                (mText[2] == 'l' || mText[2] == 'L') && IsSpace(mText[3]))
            {
                mText += 4;
                return ReadDeclaration();
            }
            return ReadProcessingInstruction();
        }
        if (mText[0] != '!')
            return ReadElement();
        if (StartsWith(mText + 1, "--"))
        {
            mText += 3;
            return ReadValueUpTo(rapidxml::node_comment, "-->", mFull);
        }
        if (StartsWith(mText + 1, "[CDATA["))
        {
            mText += 8;
            return ReadValueUpTo(rapidxml::node_cdata, "]]>", true);
        }
        if (StartsWith(mText + 1, "DOCTYPE") && IsSpace(mText[8]))
        {
            mText += 9;
            return ReadDoctype();
        }
        // Any other "<!" declaration is skipped to its first ">".
        ++mText;
        SkipTo(">");
        return nullptr;
    }

    XmlNode* ReadElement()
    {
        if (mOpen.size() >= kMaxXmlNestingDepth)
            Fail(kXmlNestingError, mText);
        XmlNode* element = mDocument.allocate_node(rapidxml::node_element);
        char* const name = mText;
        while (IsNameChar(*mText))
            ++mText;
        if (mText == name)
            Fail("expected element name", mText);
        element->name(name, static_cast<size_t>(mText - name));
        SkipSpaces();
        ReadAttributes(element);
        if (*mText == '>')
        {
            ++mText;
            // Its name is terminated when it closes: the ">" is read first.
            mOpen.push_back(element);
            return element;
        }
        if (*mText != '/')
            Fail("expected >", mText);
        ++mText;
        if (*mText != '>')
            Fail("expected >", mText);
        ++mText;
        element->name()[element->name_size()] = '\0';
        return element;
    }

    void ReadAttributes(XmlNode* node)
    {
        while (IsAttributeNameChar(*mText))
        {
            char* const name = mText;
            ++mText;
            while (IsAttributeNameChar(*mText))
                ++mText;
            XmlAttribute* attribute = mDocument.allocate_attribute();
            attribute->name(name, static_cast<size_t>(mText - name));
            node->append_attribute(attribute);
            SkipSpaces();
            if (*mText != '=')
                Fail("expected =", mText);
            ++mText;
            attribute->name()[attribute->name_size()] = '\0';
            SkipSpaces();
            const char quote = *mText;
            if (quote != '\'' && quote != '"')
                Fail("expected ' or \"", mText);
            ++mText;
            char* const value = mText;
            char* const end = quote == '\'' ? Expand(IsSingleQuoted, IsPlainSingleQuoted)
                                            : Expand(IsDoubleQuoted, IsPlainDoubleQuoted);
            attribute->value(value, static_cast<size_t>(end - value));
            if (*mText != quote)
                Fail("expected ' or \"", mText);
            ++mText;
            attribute->value()[attribute->value_size()] = '\0';
            SkipSpaces();
        }
    }

    // A text under element, from contentStart (leading blanks kept); returns
    // the character that ended it, before its terminator overwrote it.
    char ReadText(XmlNode* element, char* contentStart)
    {
        mText = contentStart;
        char* const value = contentStart;
        char* const end = Expand(IsText, IsPlainText);
        const size_t size = static_cast<size_t>(end - value);
        XmlNode* data = mDocument.allocate_node(rapidxml::node_data);
        data->value(value, size);
        element->append_node(data);
        // The element's value is its first text that does not start with a
        // NUL.
        if (*element->value() == '\0')
            element->value(value, size);
        const char ending = *mText;
        *end = '\0';
        return ending;
    }

    // Skips the characters that continue, replacing the five named and the
    // numeric character references in place; returns the end of the
    // rewritten value. mText stops at the first character that does not
    // continue.
    char* Expand(bool (*continues)(char), bool (*plain)(char))
    {
        while (plain(*mText))
            ++mText;
        char* source = mText;
        char* target = mText;
        while (continues(*source))
        {
            if (source[0] == '&')
            {
                if (const char replacement = NamedReference(source); replacement != '\0')
                {
                    *target++ = replacement;
                    continue;
                }
                if (source[1] == '#')
                {
                    ReadNumericReference(source, target);
                    continue;
                }
            }
            *target++ = *source++;
        }
        mText = source;
        return target;
    }

    // The character of a named reference at source, which is skipped; NUL
    // when none stands there.
    static char NamedReference(char*& source)
    {
        static constexpr struct
        {
            std::string_view text;
            char character;
        } kReferences[] = {{"&amp;", '&'}, {"&apos;", '\''}, {"&quot;", '"'}, {"&gt;", '>'}, {"&lt;", '<'}};
        for (const auto& reference : kReferences)
        {
            if (StartsWith(source, reference.text))
            {
                source += reference.text.size();
                return reference.character;
            }
        }
        return '\0';
    }

    // "&#" and decimal digits, or "&#x" and hexadecimal ones, then ";". The
    // value wraps as the parser's does, and the digits of either base are
    // taken in both, as the parser takes them.
    static void ReadNumericReference(char*& source, char*& target)
    {
        const bool hexadecimal = source[2] == 'x';
        const unsigned long base = hexadecimal ? 16 : 10;
        source += hexadecimal ? 3 : 2;
        unsigned long code = 0;
        for (unsigned char digit = Tables::lookup_digits[static_cast<unsigned char>(*source)]; digit != 0xFF;
             digit = Tables::lookup_digits[static_cast<unsigned char>(*source)])
        {
            code = code * base + digit;
            ++source;
        }
        WriteUtf8(target, code);
        if (*source != ';')
            Fail("expected ;", source);
        ++source;
    }

    static void WriteUtf8(char*& target, unsigned long code)
    {
        auto byte = [](unsigned long value) { return static_cast<char>(static_cast<unsigned char>(value)); };
        if (code < 0x80)
        {
            *target++ = byte(code);
        }
        else if (code < 0x800)
        {
            *target++ = byte(0xC0 | (code >> 6));
            *target++ = byte(0x80 | (code & 0x3F));
        }
        else if (code < 0x10000)
        {
            *target++ = byte(0xE0 | (code >> 12));
            *target++ = byte(0x80 | ((code >> 6) & 0x3F));
            *target++ = byte(0x80 | (code & 0x3F));
        }
        else if (code < 0x110000)
        {
            *target++ = byte(0xF0 | (code >> 18));
            *target++ = byte(0x80 | ((code >> 12) & 0x3F));
            *target++ = byte(0x80 | ((code >> 6) & 0x3F));
            *target++ = byte(0x80 | (code & 0x3F));
        }
        else
        {
            Fail("invalid numeric character entity", target);
        }
    }

    // A comment or CDATA section: its value runs to end, where the value's
    // terminator goes. kept false skips it.
    XmlNode* ReadValueUpTo(rapidxml::node_type type, std::string_view end, bool kept)
    {
        char* const value = mText;
        char* const found = SkipTo(end);
        if (!kept)
            return nullptr;
        XmlNode* node = mDocument.allocate_node(type);
        node->value(value, static_cast<size_t>(found - value));
        *found = '\0';
        return node;
    }

    XmlNode* ReadDeclaration()
    {
        if (!mFull)
        {
            SkipTo("?>");
            return nullptr;
        }
        XmlNode* declaration = mDocument.allocate_node(rapidxml::node_declaration);
        SkipSpaces();
        ReadAttributes(declaration);
        if (!StartsWith(mText, "?>"))
            Fail("expected ?>", mText);
        mText += 2;
        return declaration;
    }

    XmlNode* ReadProcessingInstruction()
    {
        if (!mFull)
        {
            SkipTo("?>");
            return nullptr;
        }
        XmlNode* instruction = mDocument.allocate_node(rapidxml::node_pi);
        char* const name = mText;
        while (IsNameChar(*mText))
            ++mText;
        if (mText == name)
            Fail("expected PI target", mText);
        instruction->name(name, static_cast<size_t>(mText - name));
        SkipSpaces();
        char* const value = mText;
        char* const end = SkipTo("?>");
        instruction->value(value, static_cast<size_t>(end - value));
        instruction->name()[instruction->name_size()] = '\0';
        instruction->value()[instruction->value_size()] = '\0';
        return instruction;
    }

    // Up to the first ">" outside brackets, which nest.
    XmlNode* ReadDoctype()
    {
        char* const value = mText;
        while (*mText != '>')
        {
            if (*mText == '\0')
                Fail("unexpected end of data", mText);
            if (*mText != '[')
            {
                ++mText;
                continue;
            }
            ++mText;
            for (size_t depth = 1; depth > 0; ++mText)
            {
                if (*mText == '[')
                    ++depth;
                else if (*mText == ']')
                    --depth;
                else if (*mText == '\0')
                    Fail("unexpected end of data", mText);
            }
        }
        if (!mFull)
        {
            ++mText;
            return nullptr;
        }
        XmlNode* doctype = mDocument.allocate_node(rapidxml::node_doctype);
        doctype->value(value, static_cast<size_t>(mText - value));
        *mText = '\0';
        ++mText;
        return doctype;
    }

    XmlDocument& mDocument;
    char* mText;
    const bool mFull;
    // The elements whose closing tag is still to come, outermost first.
    std::vector<XmlNode*> mOpen;
};

} // namespace

void ReadXmlInPlace(XmlDocument& document, char* text, bool fullFlags)
{
    document.remove_all_nodes();
    document.remove_all_attributes();
    BoundedReader(document, text, fullFlags).Read();
}

void ParseXmlText(XmlDocument& document, std::string& text, bool fullFlags, const std::string& sourceName)
{
    document.clear();
    try
    {
        ReadXmlInPlace(document, text.data(), fullFlags);
    }
    catch (const rapidxml::parse_error& error)
    {
        document.clear();
        ThrowXmlParseError(error, text, sourceName);
    }
}

} // namespace Brenvik
