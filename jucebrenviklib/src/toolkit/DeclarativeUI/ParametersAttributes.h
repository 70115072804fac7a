#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "basictools/xml/XMLTypes.h"

namespace Brenvik::JuceBrenvikLib
{

namespace DeclarativeUI
{
class IParameterControllerGenerator;
class SShared;
} // namespace DeclarativeUI

// The parameter binding a widget's element declares, read before the widget
// is built.
struct ParametersAttributes
{
    // The default parameter as written, and its id.
    std::string name;
    int32_t id = -1;
    bool isInternal = false;
    // Every bound id in order; names is shorter when untitled entries exist.
    std::vector<uint32_t> ids;
    std::vector<std::string> names;
    bool paramTooltip = true;
    // 2 when "param-tooltip-popup" is absent (the widget keeps its default).
    int32_t paramTooltipPopup = 2;
    bool paramTooltipDesc = true;
    DeclarativeUI::IParameterControllerGenerator* generator = nullptr;
};

// A parameter named on an element; id -1 when unresolved.
struct ParameterRef
{
    std::string name;
    int32_t id = -1;
    bool isInternal = false;
};

// The most entries one "multi-param" range may bind.
inline constexpr int64_t kMultiParamMaxCount = 4096;
// How deep "params" groups may nest, styles included.
inline constexpr int32_t kParamsGroupMaxDepth = 32;

// Reads the element's parameter attributes ("multi-param" ranges, the
// "multiple_params" children, the default parameter named by attributeName
// and the tooltip settings). Every fault of the view XML throws CException.
ParametersAttributes GetParametersAttributes(const XmlNode* node, const std::string& componentName,
                                             DeclarativeUI::SShared& shared, std::string_view attributeName);

// The parameter a widget binds first: the default one, else the first of
// the list. Throws CException "<context>: a parameter is required (param)"
// when the element names none.
uint32_t RequireFirstParamId(const ParametersAttributes& parameters, const std::string& context);

// The parameter that attribute (of node) names; a null attribute throws.
ParameterRef GetParameterIdFromNode(const XmlNode* node, const std::string& componentName,
                                    const XmlAttribute* attribute, DeclarativeUI::SShared& shared);

// The id of the named parameter through the build's resolver, which may set
// internal. Without strict names a name the resolver does not know reads as
// a decimal id (-1 when it is no number); with them it throws.
int32_t GetParameterId(const std::string& componentName, DeclarativeUI::SShared& shared,
                       const std::string& name, bool& internal);

// Appends (or, by title, replaces) the entries of the "multiple_params"
// children of node, its predefined style's first, walking "params" groups.
void AddMultipleParameterNodes(const XmlNode* node, const std::string& componentName,
                               DeclarativeUI::SShared& shared, std::vector<uint32_t>& ids,
                               std::vector<std::string>& names);

} // namespace Brenvik::JuceBrenvikLib
