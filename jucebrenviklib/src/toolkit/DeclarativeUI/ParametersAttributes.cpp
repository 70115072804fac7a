/*
 * Turns the parameter attributes of a view element into a ParametersAttributes.
 * GetParametersAttributes reads the multi-param range first, then the multiple_params entries,
 * then the default parameter and the tooltip settings. The first two steps fill the same ids and
 * names, so a titled entry can replace one that the range made. Names become ids in
 * GetParameterId, which asks the resolver held by SShared. A range also writes its bounds and
 * index into the constants of SShared, where they remain after the call.
 */
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ParametersAttributes.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <set>

#include "basictools/CException.h"
#include "basictools/xml/XMLUtils.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/model/Utils/XMLConstants.h"
#include "jucebrenviklib/src/model/basics/SmartComponentNames.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

// The resolver's answer for a name it does not know; cast to int32_t it is -1, the value for no
// parameter.
constexpr uint32_t kParamsAttrUnresolved = 0xFFFFFFFFu;

// The leading decimal integer of text, as the view files have always read
// these attributes; 0 when there is none. Values beyond long saturate.
int64_t ParamsAttrLeadingInteger(std::string_view text)
{
    // strtol needs a terminated string, which a string_view does not promise. "12abc" reads as 12
    // and "true" as 0.
    const std::string copy(text);
    errno = 0;
    return std::strtol(copy.c_str(), nullptr, 10);
}

// "internal" on the element, as an integer greater than 0.
bool ParamsAttrInternalFlag(const XmlNode* node)
{
    const XmlAttribute* internal = XMLUtils::GetAttribute("internal", node, nullptr);
    return internal != nullptr && ParamsAttrLeadingInteger(ValueOf(internal)) > 0;
}

// A boolean of the element or its style, read as the builder reads them.
bool ParamsAttrBool(const XmlAttribute* attribute, const XmlNode* node, const DeclarativeUI::SShared& shared)
{
    return xml_tools::GetMappedAttribute(attribute, NameOf(node), shared.mNumericConstants,
                                         shared.mStringConstants, shared.mBracketMode);
}

// One level of the walk: depth is 0 for the widget's element and grows by one with each "params"
// group, so depth 33 is the first refused. Titles are looked up in names and the index found is
// used in ids, so both lists must be equally long whenever a titled entry is added.
void AddParameterNodesAtDepth(const XmlNode* node, const std::string& componentName,
                              DeclarativeUI::SShared& shared, std::vector<uint32_t>& ids,
                              std::vector<std::string>& names, int32_t depth)
{
    // A style may name itself through a group; the walk would never end.
    if (depth > kParamsGroupMaxDepth)
        BRENVIK_THROW("Component " + componentName + " : params groups nest deeper than " +
                      std::to_string(kParamsGroupMaxDepth) + " levels");

    // Both passes write to the same lists. The style goes first, so that the element's own entries
    // find its titles and replace their ids in place, keeping the style's order.
    const auto walk = [&](const XmlNode* parent, bool ownPass)
    {
        // The titles this pass gave; an element may override its style's
        // titles, never repeat its own.
        std::set<std::string> given;
        DeclarativeUI::UIBuilderUtils::ForEachChildNode(
            parent, shared, {},
            [&](const XmlNode* child)
            {
                const std::string_view childName = NameOf(child);
                if (childName == "params")
                {
                    // The group's entries land where the group stands among its siblings. A group
                    // reads its own predefined style too, and its children get an own pass even
                    // when the group sits inside a style.
                    AddParameterNodesAtDepth(child, componentName, shared, ids, names, depth + 1);
                    return;
                }
                if (childName != "multiple_params")
                    return;
                const XmlAttribute* param = XMLUtils::GetAttribute("param", child, nullptr);
                XMLUtils::RequireAttribute(param, __FILE__, __LINE__, "param");
                bool internal = false;
                const auto id = static_cast<uint32_t>(
                    GetParameterId(componentName, shared, shared.ReplaceConstants(ValueOf(param)), internal));
                // An untitled entry adds an id but no name. From then on names is shorter than
                // ids, so later entries may only be untitled.
                if (XMLUtils::GetAttribute("title", child, nullptr) == nullptr)
                {
                    ids.push_back(id);
                    return;
                }
                const std::string title =
                    XMLUtils::GetAttributeWithConstants(shared, "title", {}, child, nullptr);
                // With ids {1} and names {}, a title "Y" would become names[0] while its id became
                // ids[1], and the pairing by index would be lost.
                if (names.size() != ids.size())
                    BRENVIK_THROW(
                        "Component " + componentName +
                        " : You cannot add multiple_params with a title after multiple_params without "
                        "title.");
                // Each group and element has its own set, so a title that occurs both inside a
                // group and next to it is not refused here but replaces the earlier id.
                if (ownPass && !given.insert(title).second)
                    BRENVIK_THROW(
                        "Component " + componentName +
                        " : There are multiple_params nodes sharing the same title, this seems to be a "
                        "typo.");
                const auto found = std::find(names.begin(), names.end(), title);
                if (found != names.end())
                {
                    // With X bound to 1 and Y to 2, a further Y bound to 3 gives ids {1, 3}; names
                    // stays as it is.
                    ids[static_cast<size_t>(found - names.begin())] = id;
                    return;
                }
                names.push_back(title);
                ids.push_back(id);
            },
            DeclarativeUI::UIBuilderUtils::RejectArrayAndReplace);
    };

    if (const XmlNode* style = DeclarativeUI::UIBuilderUtils::GetStyleNode(
            shared, XMLUtils::GetAttribute("predefined-style", node, nullptr)))
        walk(style, false);
    walk(node, true);
}

// The entries of a "multi-param" range, one per index from "param-idx-min"
// to "param-idx-max".
void AddMultiParamRange(const XmlNode* node, const XmlAttribute* multiParam, const std::string& componentName,
                        DeclarativeUI::SShared& shared, std::vector<uint32_t>& ids,
                        std::vector<std::string>& names)
{
    const XmlAttribute* minimum = XMLUtils::GetAttribute("param-idx-min", node, nullptr);
    XMLUtils::RequireAttribute(minimum, __FILE__, __LINE__, "param-idx-min");
    // The bounds become numeric constants, replacing those of an earlier range, and are read back
    // from there below.
    shared.mNumericConstants.insert_or_assign(
        std::string(SmartComponentNames::kParamMin),
        static_cast<double>(ParamsAttrLeadingInteger(ValueOf(minimum))));
    const XmlAttribute* maximum = XMLUtils::GetAttribute("param-idx-max", node, nullptr);
    XMLUtils::RequireAttribute(maximum, __FILE__, __LINE__, "param-idx-max");
    shared.mNumericConstants.insert_or_assign(
        std::string(SmartComponentNames::kParamMax),
        static_cast<double>(ParamsAttrLeadingInteger(ValueOf(maximum))));
    const std::string paramIdx(SmartComponentNames::kParamIdx);
    // Only the presence of the constant is checked; the loop overwrites its value for each index.
    if (shared.mStringConstants.find(paramIdx) == shared.mStringConstants.end())
        BRENVIK_THROW(paramIdx + " need to be defined as string when using multi-param");

    const auto first =
        static_cast<int64_t>(shared.mNumericConstants.at(std::string(SmartComponentNames::kParamMin)));
    const auto last =
        static_cast<int64_t>(shared.mNumericConstants.at(std::string(SmartComponentNames::kParamMax)));
    // An empty range, such as 5..4, binds nothing and is no error, though both bounds must still
    // be given.
    if (last < first)
        return;
    // Checked before memory is reserved or a name resolved. The count is taken in 64 bits:
    // 0..2147483647 gives 2147483648 and does not wrap.
    if (last - first + 1 > kMultiParamMaxCount)
        BRENVIK_THROW("Component " + componentName + " : multi-param range " + std::to_string(first) + ".." +
                      std::to_string(last) + " binds more than " + std::to_string(kMultiParamMaxCount) +
                      " parameters");
    ids.reserve(ids.size() + static_cast<size_t>(last - first + 1));
    names.reserve(names.size() + static_cast<size_t>(last - first + 1));
    for (int64_t i = first; i <= last; ++i)
    {
        // Must come before the id is read, because the attribute's text is resolved with this
        // constant: at index 2, "Osc PARAM_IDX" becomes "Osc 2". The last index stays set after
        // the loop.
        XMLUtils::SetStringConstant(paramIdx, std::to_string(i), shared.mStringConstants,
                                    shared.mBracketMode);
        const ParameterRef ref = GetParameterIdFromNode(node, componentName, multiParam, shared);
        // One id and one name per index keep the lists equally long, so titled multiple_params may
        // follow a range.
        ids.push_back(static_cast<uint32_t>(ref.id));
        names.push_back(ref.name);
    }
}

} // namespace

int32_t GetParameterId(const std::string& componentName, DeclarativeUI::SShared& shared,
                       const std::string& name, bool& internal)
{
    const uint32_t id = shared.mResolveParameterId(componentName, name, internal);
    if (id != kParamsAttrUnresolved)
        return static_cast<int32_t>(id);
    // In strict mode the decimal reading below is never reached, so even "42" throws unless the
    // resolver knows it.
    if (shared.mStrict)
        BRENVIK_THROW("Param id not found " + name);
    // strtol sets errno only on failure, so an old ERANGE has to be cleared first.
    errno = 0;
    char* end = nullptr;
    const long number = std::strtol(name.c_str(), &end, 10);
    // No digits, or a value outside int32_t, gives -1. Where long has 64 bits, "99999999999"
    // raises no ERANGE and is caught by the comparison with INT32_MAX. Trailing text is accepted:
    // "12abc" gives 12.
    if (end == name.c_str() || errno == ERANGE || number < INT32_MIN || number > INT32_MAX)
        return -1;
    return static_cast<int32_t>(number);
}

ParameterRef GetParameterIdFromNode(const XmlNode* node, const std::string& componentName,
                                    const XmlAttribute* attribute, DeclarativeUI::SShared& shared)
{
    if (attribute == nullptr)
        BRENVIK_THROW("No parameter attribute for node " + componentName);
    ParameterRef ref;
    ref.name = shared.ReplaceConstants(ValueOf(attribute));
    // The element's flag is only the starting value; the resolver gets it by reference in the next
    // call and may overwrite it.
    ref.isInternal = ParamsAttrInternalFlag(node);
    ref.id = GetParameterId(componentName, shared, ref.name, ref.isInternal);
    return ref;
}

void AddMultipleParameterNodes(const XmlNode* node, const std::string& componentName,
                               DeclarativeUI::SShared& shared, std::vector<uint32_t>& ids,
                               std::vector<std::string>& names)
{
    AddParameterNodesAtDepth(node, componentName, shared, ids, names, 0);
}

uint32_t RequireFirstParamId(const ParametersAttributes& parameters, const std::string& context)
{
    // Only -1 means none: internal parameters' ids have the top bit set.
    int32_t id = parameters.id;
    // The list is also used when a default parameter was named but did not resolve, which can
    // happen without strict names.
    if (id == -1 && !parameters.ids.empty())
        id = static_cast<int32_t>(parameters.ids.front());
    if (id == -1)
        BRENVIK_THROW(context + ": a parameter is required (param)");
    return static_cast<uint32_t>(id);
}

ParametersAttributes GetParametersAttributes(const XmlNode* node, const std::string& componentName,
                                             DeclarativeUI::SShared& shared, std::string_view attributeName)
{
    ParametersAttributes attributes;
    attributes.generator = shared.mGenerator;

    // Read before the child entries, so without a default parameter the first of the range becomes
    // the default.
    if (const XmlAttribute* multiParam = XMLUtils::GetAttribute("multi-param", node, nullptr))
        AddMultiParamRange(node, multiParam, componentName, shared, attributes.ids, attributes.names);
    AddMultipleParameterNodes(node, componentName, shared, attributes.ids, attributes.names);

    // An empty attributeName means that there is no default attribute to look for.
    const XmlAttribute* param =
        attributeName.empty() ? nullptr : XMLUtils::GetAttribute(attributeName, node, nullptr);
    if (param != nullptr)
    {
        const ParameterRef ref = GetParameterIdFromNode(node, componentName, param, shared);
        attributes.name = ref.name;
        attributes.id = ref.id;
        attributes.isInternal = ref.isInternal;
    }
    else if (!attributes.ids.empty())
    {
        // Only the id is taken from the list; name stays empty and isInternal false.
        attributes.id = static_cast<int32_t>(attributes.ids.front());
    }

    const XmlNode* style = DeclarativeUI::UIBuilderUtils::GetStyleNode(
        shared, XMLUtils::GetAttribute("predefined-style", node, nullptr));
    // This setting is an integer, on when greater than 0, while the two below are read as
    // booleans. When absent from both element and style, each keeps its initial value.
    if (XMLUtils::GetAttribute("param-tooltip", node, style) != nullptr)
        attributes.paramTooltip = ParamsAttrLeadingInteger(XMLUtils::GetAttributeWithConstants(
                                      shared, "param-tooltip", {}, node, style)) > 0;
    if (const XmlAttribute* popup = XMLUtils::GetAttribute("param-tooltip-popup", node, style))
        attributes.paramTooltipPopup = ParamsAttrBool(popup, node, shared) ? 1 : 0;
    if (const XmlAttribute* desc = XMLUtils::GetAttribute("param-tooltip-desc", node, style))
        attributes.paramTooltipDesc = ParamsAttrBool(desc, node, shared);
    return attributes;
}

} // namespace Brenvik::JuceBrenvikLib
