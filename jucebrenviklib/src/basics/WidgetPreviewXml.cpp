/*
 * Wraps the widget's XML, inserted verbatim, in a fixed view description.
 */
#include "jucebrenviklib/src/basics/WidgetPreviewXml.h"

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
        // This snippet ends inside its tag, so the text attribute and the end must follow in this
        // order.
        xml += kMessageElement;
        xml += kMessageText;
        xml += kElementEnd;
    }
    xml += kClosing;
    return xml;
}

} // namespace Brenvik::JuceBrenvikLib
