/*
 * Declares view templates and gives their parameters values while an instance is walked.
 * BuildTemplateNode stores a template's node and typed parameters in the shared table, either from
 * its own child elements or as a copy of a base template. For an instance, BuildParameterScope
 * collects the given values, PushParameters enters them into the shared constant tables, and
 * RestoreConstants undoes that after the body. Push and restore must be paired with the same
 * parameters and the same bracket mode, since the constants are shared with everything else that
 * reads those tables.
 */
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ComponentTemplate.h"

#include <climits>

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "basictools/math/ArithmeticExpression.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/model/graphics/AColour.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{

namespace
{

// Used here only as the prefix or context of error messages.
constexpr const char* kInstance = "template:";

TemplateParameter::Type ParseType(const std::string& type)
{
    if (type == "double")
        return TemplateParameter::Type::Double;
    if (type == "string")
        return TemplateParameter::Type::String;
    if (type == "color")
        return TemplateParameter::Type::Colour;
    if (type == "index")
        return TemplateParameter::Type::Index;
    BRENVIK_THROW("<attribute>: type " + type +
                  " is not supported. Supported types: 'double', 'string', 'color'");
}

// Constants are replaced in the value, so ids, names and types may be written with constants that
// are already known at this point.
std::string RequiredSubstituted(const XmlNode* element, std::string_view name, const SShared& shared)
{
    const XmlAttribute* attribute = XMLUtils::GetAttribute(name, element, nullptr);
    XMLUtils::RequireAttribute(attribute, __FILE__, __LINE__, name);
    return shared.BasicShared::ReplaceConstants(ValueOf(attribute));
}

// Reached when a parameter's name is already a constant and no template body is being expanded,
// where hiding is not allowed.
[[noreturn]] void ThrowDeclaredTwice(const std::string& name)
{
    BRENVIK_THROW(std::string(kInstance) + ": attribute " + name +
                  " is already defined in the map, probably declared twice in the definition node");
}

} // namespace

// An id of the form "id:baseId" inherits: "big:knob" registers "big" with the body and parameters
// of "knob". An id without a colon declares a template of its own. Constants are replaced before
// the split, so the colon may come from one.
void ComponentTemplate::BuildTemplateNode(const XmlNode* element, const XmlNode* container, SShared& shared)
{
    const std::string title = RequiredSubstituted(element, "id", shared);
    const size_t colon = title.find(':');
    if (colon != std::string::npos)
    {
        const std::string id = title.substr(0, colon);
        const std::string baseId = title.substr(colon + 1);
        // The base has to be in the table already, so it must be declared before the templates
        // that inherit from it.
        const auto base = shared.mComponentTemplates.find(baseId);
        if (base == shared.mComponentTemplates.end())
            BRENVIK_THROW("template: trying to inherit from undefined template \"" + baseId + "\"");
        // The parameters are copied, so new defaults do not reach the base. The iterator is not
        // used after this line, as registering the new entry may move the table's contents.
        ComponentTemplate entry{base->second.node, base->second.parameters, container};
        // The style goes first, so the element's own attributes override it.
        if (const XmlAttribute* style = XMLUtils::GetAttribute("predefined-style", element, nullptr))
            ApplyAttributeDefaults(entry.parameters, UIBuilderUtils::GetStyleNode(shared, style));
        ApplyAttributeDefaults(entry.parameters, element);
        // The entry's node is the base's, so children written here would not be produced; they are
        // refused instead of being dropped silently.
        if (element->first_node() != nullptr)
            BRENVIK_THROW(
                "Template: defining extra XML nodes is not supported when inheriting from a base template.");
        RegisterTemplate(shared.mComponentTemplates, id, std::move(entry));
        return;
    }

    ComponentTemplate entry{element, {}, container};
    for (XMLUtils::FoundNode attribute = XMLUtils::FindChildNode(element, "attribute"); attribute;
         XMLUtils::Advance(attribute))
    {
        TemplateParameter parameter;
        parameter.type = ParseType(RequiredSubstituted(attribute.node, "type", shared));
        parameter.name = RequiredSubstituted(attribute.node, "name", shared);
        // On an instance this attribute selects a style and is not read as a value, so a parameter
        // of that name could not be given one.
        if (parameter.name == "predefined-style")
            BRENVIK_THROW("Template: attribute name '" + parameter.name + "' is not allowed.");
        // Constants are replaced here, at the declaration, and a missing default stays empty. A
        // default set through inheritance is stored as written and resolved only when an instance
        // is expanded.
        if (const XmlAttribute* defaultValue = XMLUtils::GetAttribute("default", attribute.node, nullptr))
            parameter.defaultValue = shared.BasicShared::ReplaceConstants(ValueOf(defaultValue));
        entry.parameters.push_back(std::move(parameter));
    }
    RegisterTemplate(shared.mComponentTemplates, title, std::move(entry));
}

void ComponentTemplate::RegisterTemplate(Table& table, const std::string& id, ComponentTemplate&& entry)
{
    // For an id already taken this changes nothing and logs nothing.
    table.try_emplace(id, std::move(entry));
}

void ComponentTemplate::ApplyAttributeDefaults(TemplateParameters& parameters, const XmlNode* element)
{
    for (const XmlAttribute* attribute = element->first_attribute(); attribute != nullptr;
         attribute = attribute->next_attribute())
    {
        const std::string_view name = NameOf(attribute);
        if (name == "id" || name == "predefined-style" || name == "title")
            continue;
        bool known = false;
        // There is no early exit: if a name was declared twice, both parameters get the default.
        for (TemplateParameter& parameter : parameters)
        {
            if (parameter.name == name)
            {
                parameter.defaultValue = ValueOf(attribute);
                known = true;
            }
        }
        if (!known)
            BRENVIK_LOG_AT("gui", kLogWarning, "Inherited template defines an attribute \"", name,
                           "\" but this attribute is not defined in the base template.");
    }
}

// Style attributes are read first and the instance's own second, so a value on the instance
// replaces the one from its style.
void ComponentTemplate::BuildParameterScope(TemplateParameterScope& scope, const XmlNode* instance,
                                            SShared& shared)
{
    if (const XmlAttribute* style = XMLUtils::GetAttribute("predefined-style", instance, nullptr))
        ReadInstanceAttributes(scope, UIBuilderUtils::GetStyleNode(shared, style));
    ReadInstanceAttributes(scope, instance);
}

void ComponentTemplate::ReadInstanceAttributes(TemplateParameterScope& scope, const XmlNode* element)
{
    for (const XmlAttribute* attribute = element->first_attribute(); attribute != nullptr;
         attribute = attribute->next_attribute())
    {
        // Tested before the names are filtered, so even an empty "id" is refused. It also means
        // that a value found in the scope is not empty.
        if (attribute->value_size() == 0)
            BRENVIK_THROW(std::string(kInstance) + ": attribute has no value");
        const std::string_view name = NameOf(attribute);
        if (name == "id" || name == "predefined-style")
            continue;
        // Names are not checked against the template here, and PushParameters looks up only the
        // declared parameters, so an unknown attribute has no effect.
        scope.attributes.insert_or_assign(name, ValueOf(attribute));
    }
}

// Works through the parameters in declaration order, taking the instance's value or else the
// default. Each text is evaluated before its own name is entered, so an index n given as "n + 1"
// where an outer n is 4 becomes 5. A later index that mentions n then sees 5.
void ComponentTemplate::PushParameters(TemplateParameterScope& scope, SShared& shared,
                                       const TemplateParameters& parameters)
{
    for (const TemplateParameter& parameter : parameters)
    {
        const auto given = scope.attributes.find(parameter.name);
        const std::string text =
            given != scope.attributes.end() ? std::string(given->second) : parameter.defaultValue;
        // Only a string may end up empty; the other types need text to evaluate.
        if (given == scope.attributes.end() && text.empty() &&
            parameter.type != TemplateParameter::Type::String)
            BRENVIK_THROW(std::string(kInstance) + ": attribute " + parameter.name +
                          " must be defined or have a default value");
        switch (parameter.type)
        {
        case TemplateParameter::Type::Double:
            PushNumericParameter(scope, shared, parameter.name,
                                 XMLUtils::EvaluateWithConstants(shared, text));
            break;
        case TemplateParameter::Type::String:
            PushStringParameter(scope, shared, parameter.name, shared.BasicShared::ReplaceConstants(text));
            break;
        case TemplateParameter::Type::Colour:
        {
            const juce::Colour colour = AColour::GetColourFromString(shared, text);
            const auto existing = shared.mColourConstants.find(parameter.name);
            if (existing != shared.mColourConstants.end())
            {
                if (!shared.mTemplateExpansion)
                    ThrowDeclaredTwice(parameter.name);
                // The hidden colour is saved before it is overwritten, as RestoreConstants has no
                // other source for it.
                scope.saved.push_back({parameter.name, SavedConstant::Kind::Colour, existing->second});
                existing->second = colour;
            }
            else
            {
                shared.mColourConstants.emplace(parameter.name, colour);
            }
            break;
        }
        case TemplateParameter::Type::Index:
        {
            const int32_t index = XMLUtils::detail::CheckedConvert<int32_t>(
                ArithmeticExpression::Evaluate(text, shared.mNumericConstants), INT32_MAX, parameter.name,
                kInstance);
            // An index enters two tables, so arithmetic can use the number and text can use its
            // digits. It may therefore save two hidden constants, and RestoreConstants has to
            // clear both tables.
            PushNumericParameter(scope, shared, parameter.name, index);
            PushStringParameter(scope, shared, parameter.name, std::to_string(index));
            break;
        }
        }
    }
}

void ComponentTemplate::PushNumericParameter(TemplateParameterScope& scope, SShared& shared,
                                             const std::string& name, double value)
{
    const auto existing = shared.mNumericConstants.find(name);
    if (existing != shared.mNumericConstants.end())
    {
        // Outside an expansion an existing constant of this name is an error; inside one the outer
        // value is set aside and the parameter takes over.
        if (!shared.mTemplateExpansion)
            ThrowDeclaredTwice(name);
        scope.saved.push_back({name, SavedConstant::Kind::Numeric, existing->second});
    }
    shared.mNumericConstants.insert_or_assign(name, value);
}

void ComponentTemplate::PushStringParameter(TemplateParameterScope& scope, SShared& shared,
                                            const std::string& name, const std::string& text)
{
    const std::string key = StringKey(name, shared);
    const auto existing = shared.mStringConstants.find(key);
    if (existing != shared.mStringConstants.end())
    {
        if (!shared.mTemplateExpansion)
            ThrowDeclaredTwice(key);
        // Saved under the complete key and not the bare name, so RestoreConstants can put it back
        // without building the key again.
        scope.saved.push_back({key, SavedConstant::Kind::String, existing->second});
    }
    shared.mStringConstants.insert_or_assign(key, text);
}

// Works in two passes whose order matters: all parameters are erased first, then the hidden values
// return. The other way round, the erasing would remove the values just put back.
void ComponentTemplate::RestoreConstants(std::vector<SavedConstant>& saved, SShared& shared,
                                         const TemplateParameters& parameters)
{
    for (const TemplateParameter& parameter : parameters)
    {
        switch (parameter.type)
        {
        case TemplateParameter::Type::Double:
            shared.mNumericConstants.erase(parameter.name);
            break;
        case TemplateParameter::Type::String:
            // Builds its key from the current bracket mode, which must be the one in force when
            // the parameter was pushed; otherwise the constant would stay behind.
            RemoveStringConstant(parameter.name, shared);
            break;
        case TemplateParameter::Type::Colour:
            shared.mColourConstants.erase(parameter.name);
            break;
        case TemplateParameter::Type::Index:
            shared.mNumericConstants.erase(parameter.name);
            RemoveStringConstant(parameter.name, shared);
            break;
        }
    }
    // Latest first: a name declared twice saved its outer value first.
    for (auto constant = saved.rbegin(); constant != saved.rend(); ++constant)
    {
        switch (constant->kind)
        {
        case SavedConstant::Kind::Numeric:
            // The kind tells which type the variant holds; a mismatched pair would make std::get
            // throw.
            shared.mNumericConstants.insert_or_assign(constant->name, std::get<double>(constant->value));
            break;
        case SavedConstant::Kind::String:
            shared.mStringConstants.insert_or_assign(constant->name, std::get<std::string>(constant->value));
            break;
        case SavedConstant::Kind::Colour:
            shared.mColourConstants.insert_or_assign(constant->name, std::get<juce::Colour>(constant->value));
            break;
        }
    }
    // Emptied so that a second call cannot bring the old values back again.
    saved.clear();
}

void ComponentTemplate::RemoveStringConstant(const std::string& name, SShared& shared)
{
    // Erasing an absent key does nothing, so a name declared twice may be removed twice.
    shared.mStringConstants.erase(StringKey(name, shared));
}

std::string ComponentTemplate::StringKey(const std::string& name, const SShared& shared)
{
    // In plain mode the name label gives the key "${label}"; in bracket mode it stays label.
    // Pushing and removing both go through here, which keeps their keys equal.
    return shared.mBracketMode ? name : "${" + name + "}";
}

} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI
