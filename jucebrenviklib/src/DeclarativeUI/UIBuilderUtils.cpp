#include "jucebrenviklib/src/DeclarativeUI/UIBuilderUtils.h"

#include "basictools/stlutils/utils.h"
#include "jucebrenviklib/src/Utils/XMLAttributeReaders.h"

namespace Brenvik::JuceBrenvikLib::DeclarativeUI::UIBuilderUtils
{

std::vector<std::string> GetAttributeList(const BasicShared& shared, std::string_view name, const XmlNode* node,
                                          const XmlNode* style, std::string_view separators)
{
    std::vector<std::string> items;
    const XmlAttribute* attribute = XMLUtils::GetAttribute(name, node, style);
    if (attribute == nullptr)
        return items;
    const std::string text = shared.BasicShared::ReplaceConstants(ValueOf(attribute));
    SplitString(text, items, separators);
    return items;
}

} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI::UIBuilderUtils
