#include "basictools/xml/XMLWriter.h"

#include <cstdio>

#include <utf8cpp/utf8.h>

#include "basictools/log/CLog.h"

namespace Brenvik
{

namespace
{

bool Indenting(int flags)
{
    return (flags & kXmlPrintNoIndenting) == 0;
}

void AppendTabs(std::string& out, int flags, int depth)
{
    if (Indenting(flags) && depth > 0)
        out.append(static_cast<size_t>(depth), '\t');
}

void AppendLineEnd(std::string& out, int flags)
{
    if (Indenting(flags))
        out += '\n';
}

// Control characters other than tab, line feed and carriage return: the
// reader takes them only as character references.
bool IsControl(unsigned char byte)
{
    return byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r';
}

void AppendReference(std::string& out, uint32_t codePoint, const char* format)
{
    char reference[16];
    std::snprintf(reference, sizeof(reference), format, codePoint);
    out += reference;
}

// quote is the delimiter of an attribute value ('"' or '\''), or 0 for text;
// the other quote kind is written as it is inside an attribute value. A byte
// that is not UTF-8 is written as U+FFFD: one bad value must not make the
// whole file unwritable.
void AppendEscaped(std::string& out, std::string_view value, char quote)
{
    const char* const end = value.data() + value.size();
    for (const char* p = value.data(); p < end;)
    {
        const unsigned char byte = static_cast<unsigned char>(*p);
        if (byte >= 0x80)
        {
            uint32_t codePoint = 0;
            if (utf8::internal::validate_next(p, end, codePoint) == utf8::internal::UTF8_OK)
            {
                AppendReference(out, codePoint, "&#x%x;");
            }
            else
            {
                AppendReference(out, 0xFFFD, "&#x%x;");
                ++p;
            }
            continue;
        }
        switch (byte)
        {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += quote == '\'' ? "\"" : "&quot;";
            break;
        case '\'':
            out += quote == '"' ? "'" : "&apos;";
            break;
        case '\n':
            out += "&#10;";
            break;
        default:
            if (IsControl(byte))
                AppendReference(out, byte, "&#%u;");
            else
                out += static_cast<char>(byte);
            break;
        }
        ++p;
    }
}

// Comments, processing instructions, CDATA and doctypes take no references:
// their text is written only when the reader gives it back unchanged.
bool IsVerbatimWritable(std::string_view text, std::string_view terminator)
{
    if (!terminator.empty() && text.find(terminator) != std::string_view::npos)
        return false;
    for (const char c : text)
    {
        if (IsControl(static_cast<unsigned char>(c)))
            return false;
    }
    return utf8::is_valid(text.begin(), text.end());
}

// A CDATA section of value where every byte that is not UTF-8 and every
// control character becomes U+FFFD, and every "]]>" is split across two
// sections, so that the reader gives the rest back unchanged.
void AppendWritableCData(std::string& out, std::string_view value)
{
    out += "<![CDATA[";
    const char* const end = value.data() + value.size();
    for (const char* p = value.data(); p < end;)
    {
        const auto byte = static_cast<unsigned char>(*p);
        const char* start = p;
        uint32_t codePoint = 0;
        if (byte >= 0x80 && utf8::internal::validate_next(p, end, codePoint) == utf8::internal::UTF8_OK)
        {
            out.append(start, p);
            continue;
        }
        p = start + 1;
        if (byte >= 0x80 || IsControl(byte))
            out += "\xEF\xBF\xBD";
        else if (byte == '>' && out.ends_with("]]"))
            out += "]]><![CDATA[>";
        else
            out += static_cast<char>(byte);
    }
    out += "]]>";
}

void AppendAttributes(std::string& out, const XmlNode* node)
{
    for (const XmlAttribute* attribute = node->first_attribute(); attribute != nullptr;
         attribute = attribute->next_attribute())
    {
        const std::string_view value = ValueOf(attribute);
        const char quote = value.find('"') != std::string_view::npos ? '\'' : '"';
        out += ' ';
        out += NameOf(attribute);
        out += '=';
        out += quote;
        AppendEscaped(out, value, quote);
        out += quote;
    }
}

void PrintElement(std::string& out, const XmlNode* node, int flags, int depth)
{
    AppendTabs(out, flags, depth);
    out += '<';
    out += NameOf(node);
    AppendAttributes(out, node);
    const XmlNode* child = node->first_node();
    if (node->value_size() == 0 && child == nullptr)
    {
        out += "/>";
    }
    else
    {
        out += '>';
        if (child == nullptr)
        {
            AppendEscaped(out, ValueOf(node), 0);
        }
        else if (child->next_sibling() == nullptr && child->type() == rapidxml::node_data)
        {
            AppendEscaped(out, ValueOf(child), 0);
        }
        else
        {
            AppendLineEnd(out, flags);
            for (; child != nullptr; child = child->next_sibling())
                PrintNode(out, child, flags, depth + 1);
            AppendTabs(out, flags, depth);
        }
        out += "</";
        out += NameOf(node);
        out += '>';
    }
    AppendLineEnd(out, flags);
}

} // namespace

std::string& PrintNode(std::string& target, const XmlNode* node, int flags, int depth)
{
    if (node == nullptr)
        return target;
    switch (node->type())
    {
    case rapidxml::node_document:
        for (const XmlNode* child = node->first_node(); child != nullptr; child = child->next_sibling())
            PrintNode(target, child, flags, depth);
        break;
    case rapidxml::node_element:
        PrintElement(target, node, flags, depth);
        break;
    case rapidxml::node_data:
        AppendTabs(target, flags, depth);
        AppendEscaped(target, ValueOf(node), 0);
        AppendLineEnd(target, flags);
        break;
    case rapidxml::node_cdata:
        AppendTabs(target, flags, depth);
        // Text that cannot stay CDATA keeps its content as escaped text
        // inside an element; outside every element no text may stand, so
        // it stays CDATA, made writable.
        if (IsVerbatimWritable(ValueOf(node), "]]>"))
        {
            target += "<![CDATA[";
            target += ValueOf(node);
            target += "]]>";
        }
        else if (node->parent() == nullptr || node->parent()->type() == rapidxml::node_document)
        {
            AppendWritableCData(target, ValueOf(node));
        }
        else
        {
            AppendEscaped(target, ValueOf(node), 0);
        }
        AppendLineEnd(target, flags);
        break;
    case rapidxml::node_comment:
    {
        const std::string_view value = ValueOf(node);
        if (!IsVerbatimWritable(value, "--") || value.ends_with('-'))
        {
            BRENVIK_LOG("common", kLogWarning, "XML comment left out: it cannot be written as it is");
            break;
        }
        AppendTabs(target, flags, depth);
        target += "<!--";
        target += value;
        target += "-->";
        AppendLineEnd(target, flags);
        break;
    }
    case rapidxml::node_declaration:
        AppendTabs(target, flags, depth);
        target += "<?xml";
        AppendAttributes(target, node);
        target += "?>";
        AppendLineEnd(target, flags);
        break;
    case rapidxml::node_doctype:
        if (!IsVerbatimWritable(ValueOf(node), {}))
        {
            BRENVIK_LOG("common", kLogWarning, "XML doctype left out: it cannot be written as it is");
            break;
        }
        AppendTabs(target, flags, depth);
        target += "<!DOCTYPE ";
        target += ValueOf(node);
        target += '>';
        AppendLineEnd(target, flags);
        break;
    case rapidxml::node_pi:
    {
        // An instruction carries no data of ours: one that would not read
        // back is left out rather than break the rest of the file.
        const std::string_view name = NameOf(node);
        const std::string_view value = ValueOf(node);
        if (name.empty() || !IsVerbatimWritable(name, "?>") || !IsVerbatimWritable(value, "?>") ||
            name.find_first_of(" \t\n\r/>?") != std::string_view::npos)
        {
            BRENVIK_LOG("common", kLogWarning,
                        "XML processing instruction left out: it cannot be written as it is");
            break;
        }
        AppendTabs(target, flags, depth);
        target += "<?";
        target += name;
        // "<?xml ?>" would read back as the declaration.
        if (!value.empty())
        {
            target += ' ';
            target += value;
        }
        target += "?>";
        AppendLineEnd(target, flags);
        break;
    }
    }
    return target;
}

} // namespace Brenvik
