#include "jucebrenviklib/src/model/basics/PresetLoaderKeys.h"

#include <limits>

#include "basictools/CException.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"

namespace Brenvik::JuceBrenvikLib
{

LoaderMode ReadLoaderMode(const XmlNode* node, const XmlNode* style)
{
    const XmlAttribute* attribute = XMLUtils::GetAttribute(LoaderAttributes::kMode, node, style);
    if (attribute == nullptr)
        return LoaderMode::kAll;
    const std::string_view value = ValueOf(attribute);
    for (const LoaderModeName& entry : LoaderModes)
    {
        if (entry.name == value)
            return entry.mode;
    }
    return LoaderMode::kAll;
}

MultiLoaderAttributes ReadMultiLoaderAttributes(const XmlNode* node, const XmlNode* style,
                                                const NumericConstants& variables)
{
    MultiLoaderAttributes attributes;
    attributes.nbChild = XMLUtils::GetAttributeWithMax<int32_t>(
        MultiLoaderAttributeNames::kNbChild, node, style, variables, std::numeric_limits<int32_t>::max(), {});
    // The count sizes the loader's list of children.
    if (attributes.nbChild < 0)
        BRENVIK_THROW("Attribute (" + std::string(MultiLoaderAttributeNames::kNbChild) +
                      ") must not be negative: " + std::to_string(attributes.nbChild));
    attributes.singleType = XMLUtils::GetAttributeString(MultiLoaderAttributeNames::kSingleType, node, style,
                                                         attributes.singleType);
    attributes.resetPresetName =
        XMLUtils::GetAttributeString(MultiLoaderAttributeNames::kResetPresetName, node, style);
    return attributes;
}

std::string WithModifiedPresetMarker(const std::string& name, bool modified)
{
    const std::string_view text(name);
    if (!modified || (text.size() >= ModifiedPresetMarker.size() &&
                      text.substr(text.size() - ModifiedPresetMarker.size()) == ModifiedPresetMarker))
        return name;
    return name + std::string(ModifiedPresetMarker);
}

} // namespace Brenvik::JuceBrenvikLib
