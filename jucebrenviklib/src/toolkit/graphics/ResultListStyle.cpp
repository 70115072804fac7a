#include "jucebrenviklib/src/toolkit/graphics/ResultListStyle.h"

#include <cfloat>

#include "basictools/xml/XMLAttributes.h"
#include "basictools/xml/XMLUtils.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/model/graphics/AColour.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"

namespace Brenvik::JuceBrenvikLib::ResultListStyle
{

SResultListInfos InitFromXML(const XmlNode* node, const std::string& componentName,
                             DeclarativeUI::SShared& shared)
{
    const XmlNode* style = DeclarativeUI::UIBuilderUtils::GetStyleNodeFromMap(
        XMLUtils::GetAttribute("predefined-style", node, nullptr), shared.mPredefinedStyles);
    const auto colour = [&](std::string_view name)
    {
        const XmlAttribute* attribute = XMLUtils::GetAttribute(name, node, style);
        XMLUtils::RequireAttribute(attribute, __FILE__, __LINE__, name, componentName);
        return AColour::GetColourFromAttribute(attribute, shared);
    };
    const auto size = [&](std::string_view name)
    {
        return XMLUtils::GetAttributeWithMax<float>(name, node, style, shared.mNumericConstants, FLT_MAX,
                                                    componentName);
    };

    SResultListInfos infos;
    infos.titleColour = colour("title-color");
    infos.headerColour = colour("header-color");
    infos.barColour = colour("bar-color");
    XMLUtils::RequireAttribute(XMLUtils::GetAttribute("font", node, style), __FILE__, __LINE__, "font",
                               componentName);
    infos.font = XMLUtils::GetAttributeWithConstants(shared, "font", {}, node, style);
    infos.titleFont = XMLUtils::GetAttribute("font-title", node, style) != nullptr
                          ? XMLUtils::GetAttributeWithConstants(shared, "font-title", {}, node, style)
                          : infos.font;
    infos.titleFontSize = size("fontsize-title");
    infos.fontSize = size("fontsize");
    infos.scrollBarWidth = size("scrollbar-width");
    infos.rowHeight = size("row-height");
    infos.bgHoverColour = colour("bg-hover-color");
    infos.bgActiveColour = colour("bg-active-color");
    infos.textHoverColour = colour("text-hover-color");
    infos.textActiveColour = colour("text-active-color");
    infos.textGreyColour = colour("text-color-grey");
    infos.paddingX = XMLUtils::GetOptionalAttributeWithMax<float>("padding-x", node, style, 0.0f,
                                                                  shared.mNumericConstants, FLT_MAX);
    if (XMLUtils::GetAttribute("non-clickable-icon", node, style) != nullptr)
        infos.nonClickableIcon =
            XMLUtils::GetAttributeWithConstants(shared, "non-clickable-icon", {}, node, style);
    // Only the element's own attribute counts, never its style's.
    if (const XmlAttribute* title = XMLUtils::GetAttribute("display-title", node, nullptr))
        infos.displayTitle = ParseBoolAttributeValue(ValueOf(title), "display-title", NameOf(node));
    return infos;
}

} // namespace Brenvik::JuceBrenvikLib::ResultListStyle
