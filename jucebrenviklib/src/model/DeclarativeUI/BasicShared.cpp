/*
 * Substitutes string constants into view text in the mode the context holds, and supplies the
 * lookups of a context that knows no templates, signals or slots, which throw with the missing
 * name rather than return null.
 */
#include "jucebrenviklib/src/model/DeclarativeUI/BasicShared.h"

#include "basictools/CException.h"

namespace Brenvik::JuceBrenvikLib
{

std::string ReplaceConstantsInMode(std::string_view text, const StringConstantMap& constants,
                                   bool bracketMode)
{
    return bracketMode ? stlutils::ReplaceVariables(text, constants)
                       : stlutils::ReplaceConstantNames(text, constants);
}

std::string BasicShared::ReplaceConstants(std::string_view text) const
{
    // The mode follows the syntax version: 1 replaces bare names, 2 on "${NAME}" references.
    return ReplaceConstantsInMode(text, mStringConstants, mBracketMode);
}

void BasicShared::ExpandTemplateInstance(const XmlNode* element, std::string_view,
                                         const std::function<void(const XmlNode*)>&, uint32_t)
{
    constexpr std::string_view kPrefix = "template:";
    // The element's name must start with the prefix, which is cut unchecked: "template:knob" gives
    // "knob".
    const std::string id(NameOf(element).substr(kPrefix.size()));
    BRENVIK_THROW(std::string(kPrefix) + " invalid id: '" + id + "' not found in the component template map");
}

Signals* ConstantsContext::GetSignals(const std::string& name)
{
    BRENVIK_THROW("'" + name + "' not found in components and actions.");
}

Slots* ConstantsContext::GetSlots(const std::string& name)
{
    BRENVIK_THROW("'" + name + "' not found in components and actions.");
}

} // namespace Brenvik::JuceBrenvikLib
