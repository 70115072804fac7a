#include "basictools/xml/XMLWriter.h"

#include <cstdio>

#include <utf8cpp/utf8.h>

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

// quote is the delimiter of an attribute value ('"' or '\''), or 0 for text;
// the other quote kind is written as it is inside an attribute value.
void AppendEscaped(std::string& out, std::string_view value, char quote)
{
    const char* const end = value.data() + value.size();
    for (const char* p = value.data(); p < end;)
    {
        const unsigned char byte = static_cast<unsigned char>(*p);
        if (byte >= 0x80)
        {
            const uint32_t codePoint = utf8::next(p, end);
            char reference[16];
            std::snprintf(reference, sizeof(reference), "&#x%x;", codePoint);
            out += reference;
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
            out += static_cast<char>(byte);
            break;
        }
        ++p;
    }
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
        target += "<![CDATA[";
        target += ValueOf(node);
        target += "]]>";
        AppendLineEnd(target, flags);
        break;
    case rapidxml::node_comment:
        AppendTabs(target, flags, depth);
        target += "<!--";
        target += ValueOf(node);
        target += "-->";
        AppendLineEnd(target, flags);
        break;
    case rapidxml::node_declaration:
        AppendTabs(target, flags, depth);
        target += "<?xml";
        AppendAttributes(target, node);
        target += "?>";
        AppendLineEnd(target, flags);
        break;
    case rapidxml::node_doctype:
        AppendTabs(target, flags, depth);
        target += "<!DOCTYPE ";
        target += ValueOf(node);
        target += '>';
        AppendLineEnd(target, flags);
        break;
    case rapidxml::node_pi:
        AppendTabs(target, flags, depth);
        target += "<?";
        target += NameOf(node);
        target += ' ';
        target += ValueOf(node);
        target += "?>";
        AppendLineEnd(target, flags);
        break;
    }
    return target;
}

} // namespace Brenvik
