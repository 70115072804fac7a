#include "jucebrenviklib/src/DeclarativeUI/UIBuilderUtils.h"

#include "basictools/stlutils/utils.h"
#include "jucebrenviklib/src/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/graphics/AColour.h"

namespace Brenvik::JuceBrenvikLib::DeclarativeUI::UIBuilderUtils
{

std::vector<std::string> GetAttributeList(const BasicShared& shared, std::string_view name,
                                          const XmlNode* node, const XmlNode* style,
                                          std::string_view separators)
{
    std::vector<std::string> items;
    const XmlAttribute* attribute = XMLUtils::GetAttribute(name, node, style);
    if (attribute == nullptr)
        return items;
    const std::string text = shared.BasicShared::ReplaceConstants(ValueOf(attribute));
    SplitString(text, items, separators);
    return items;
}

std::vector<juce::Colour> GetAttributeColourList(const BasicShared& shared, std::string_view name,
                                                 const XmlNode* node, const XmlNode* style,
                                                 std::string_view separators)
{
    std::vector<juce::Colour> colours;
    for (const std::string& item : GetAttributeList(shared, name, node, style, separators))
        colours.push_back(AColour::GetColourFromString(shared, item));
    return colours;
}

} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI::UIBuilderUtils
