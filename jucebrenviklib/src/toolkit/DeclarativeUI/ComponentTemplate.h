#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <juce_graphics/juce_graphics.h>
#include <tsl/robin_map.h>

#include "basictools/xml/XMLTypes.h"
#include "wrapperlib/src/model/Params/ArithmeticConstants.h"

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{

class SShared;

struct TemplateParameter
{
    enum class Type : int32_t
    {
        Double = 0,
        String = 1,
        Colour = 2,
        // An integer, as a numeric constant and as its decimal text.
        Index = 3,
    };

    std::string name;
    std::string defaultValue;
    Type type = Type::Double;
};

using TemplateParameters = std::vector<TemplateParameter>;

// A constant that a template parameter hid while the template's body was
// walked, under the key it was found.
struct SavedConstant
{
    enum class Kind : int32_t
    {
        Numeric = 1,
        String = 2,
        Colour = 3,
    };

    std::string name;
    Kind kind = Kind::Numeric;
    std::variant<double, std::string, juce::Colour> value;
};

// The values of one instance and what its parameters hid; lives while the
// instance's body is walked. The views point into the view document.
struct TemplateParameterScope
{
    tsl::robin_map<std::string_view, std::string_view> attributes;
    std::vector<SavedConstant> saved;
};

// A reusable fragment of view XML with typed parameters, declared in a
// "templates" element and produced wherever an element "template:" + id is
// walked. Message thread only.
struct ComponentTemplate
{
    // Whose children an instance produces; for an inheriting template, its
    // base's. Not owned: the document lives until the build ends.
    const XmlNode* node = nullptr;
    TemplateParameters parameters;
    // The "templates" element that declared it.
    const XmlNode* container = nullptr;

    using Table =
        tsl::robin_map<std::string, ComponentTemplate, WrapperLib::ConstantNameHash, std::equal_to<>>;

    // Reads one "template" element of the "templates" element container.
    static void BuildTemplateNode(const XmlNode* element, const XmlNode* container, SShared& shared);
    // Adds the template unless the id is taken: the first declaration stays.
    static void RegisterTemplate(Table& table, const std::string& id, ComponentTemplate&& entry);
    // Every attribute of element but "id", "predefined-style" and "title"
    // becomes the default of the parameter of its name; a name that is no
    // parameter is logged and ignored.
    static void ApplyAttributeDefaults(TemplateParameters& parameters, const XmlNode* element);

    // The instance's values: its style's attributes, then its own.
    static void BuildParameterScope(TemplateParameterScope& scope, const XmlNode* instance, SShared& shared);
    static void ReadInstanceAttributes(TemplateParameterScope& scope, const XmlNode* element);
    // Enters every parameter as constants. Inside another template's body a
    // parameter may hide a constant, which scope.saved keeps; at the top
    // level that is an error.
    static void PushParameters(TemplateParameterScope& scope, SShared& shared,
                               const TemplateParameters& parameters);
    static void PushNumericParameter(TemplateParameterScope& scope, SShared& shared, const std::string& name,
                                     double value);
    static void PushStringParameter(TemplateParameterScope& scope, SShared& shared, const std::string& name,
                                    const std::string& text);
    // Removes the parameters' constants and puts back what they hid.
    static void RestoreConstants(std::vector<SavedConstant>& saved, SShared& shared,
                                 const TemplateParameters& parameters);
    static void RemoveStringConstant(const std::string& name, SShared& shared);
    // A string parameter's key: "${" + name + "}" in plain mode, where the
    // body writes it so.
    static std::string StringKey(const std::string& name, const SShared& shared);
};

} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI
