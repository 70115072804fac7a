#include "jucebrenviklib/src/model/basics/WidgetPreviewXml.h"

#include <algorithm>

#include "basictools/xml/XMLTextEdit.h"

namespace Brenvik::JuceBrenvikLib
{

std::string BuildWidgetPreviewXml(const std::optional<std::string>& widgetXml)
{
    using namespace PreviewXmlSnippets;
    std::string xml(kOpening);
    if (widgetXml)
    {
        xml += *widgetXml;
    }
    else
    {
        xml += kMessageElement;
        xml += kMessageText;
        xml += kElementEnd;
    }
    xml += kClosing;
    return xml;
}

namespace
{

// The title of a style element up to its first ":".
std::string OwnTitle(const std::string& styleText)
{
    return GetAttributeValueFromText(styleText, "title", true);
}

void ComposeInto(const std::string& name, const std::vector<std::string>& styleTexts,
                 std::vector<std::string>& expanding, std::string& result)
{
    if (std::find(expanding.begin(), expanding.end(), name) != expanding.end())
        return;
    expanding.push_back(name);
    // "<predefined-style " and its blank.
    constexpr size_t kOpeningLength = 18;
    for (const std::string& style : styleTexts)
    {
        if (OwnTitle(style) != name)
            continue;
        std::string attributes = style;
        if (!attributes.empty())
        {
            attributes.erase(0, std::min(kOpeningLength, attributes.size()));
            RemoveAttributeFromText(attributes, "title");
            if (const size_t end = attributes.find("/>"); end != std::string::npos)
                attributes.erase(end, 2);
        }
        result += attributes;
        std::string own;
        std::string parent;
        SplitAtColon(GetAttributeValueFromText(style, "title"), own, parent);
        if (!parent.empty())
            ComposeInto(parent, styleTexts, expanding, result);
    }
    expanding.pop_back();
}

} // namespace

std::string ComposeStyleAttributes(const std::string& name, const std::vector<std::string>& styleTexts)
{
    std::string result;
    std::vector<std::string> expanding;
    ComposeInto(name, styleTexts, expanding, result);
    return result;
}

std::string ExpandPreviewElement(const std::string& elementText, const std::vector<std::string>& styleTexts)
{
    std::string text = elementText;
    const size_t end = std::min(text.find('>'), text.find("/>"));
    if (end != std::string::npos)
        text.insert(end, R"( check-bounds="0")");
    for (const std::string& style : styleTexts)
    {
        const std::string own = OwnTitle(style);
        const std::string attributes = ComposeStyleAttributes(own, styleTexts);
        const std::string pattern = "predefined-style=\"" + own + "\"";
        // Searching on after the inserted text: a style that names itself
        // cannot make the walk endless.
        for (size_t at = text.find(pattern); at != std::string::npos; at = text.find(pattern, at))
        {
            text.replace(at, pattern.size(), attributes);
            at += attributes.size();
        }
    }
    return text;
}

} // namespace Brenvik::JuceBrenvikLib
