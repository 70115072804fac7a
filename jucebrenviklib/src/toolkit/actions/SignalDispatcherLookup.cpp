/*
 * Resolves names and parameter attributes from action elements against the shared build state.
 * Target and source lookups try components first and other entries second, so a component hides an
 * action of the same name. These lookups throw when they find nothing usable, so their callers
 * need no null test. Parameters go through a callback held in the shared state or through the
 * common attribute reader.
 */
#include "jucebrenviklib/src/toolkit/actions/SignalDispatcherLookup.h"

#include <algorithm>

#include "basictools/CException.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"

namespace Brenvik::JuceBrenvikLib
{

// An unknown name gives null instead of an exception, which lets the callers go on to their second
// lookup.
DeclarativeUI::SmartComponent* FindBuiltComponent(DeclarativeUI::SShared& shared, const std::string& name)
{
    const auto found = shared.mComponents.find(name);
    return found == shared.mComponents.end() ? nullptr : found->second;
}

// The result is not owned by the caller; an action stays owned by its map entry.
Slots* FindActionTargetSlots(DeclarativeUI::SShared& shared, const std::string& name,
                             const std::string& messagePrefix)
{
    if (DeclarativeUI::SmartComponent* component = FindBuiltComponent(shared, name))
        return component;
    const auto action = shared.mActions.find(name);
    if (action == shared.mActions.end() || action->second == nullptr)
        BRENVIK_THROW(messagePrefix + "\"" + name + "\" has not been found.");
    // Not every action need have slots, so the cast is checked at run time and its failure gets a
    // message of its own.
    auto* slots = dynamic_cast<Slots*>(action->second.get());
    if (slots == nullptr)
        BRENVIK_THROW(messagePrefix + "\"" + name + "\" has no slots.");
    return slots;
}

Signals* FindActionSourceSignals(DeclarativeUI::SShared& shared, const std::string& name)
{
    if (DeclarativeUI::SmartComponent* component = FindBuiltComponent(shared, name))
        return component;
    Signals* signals = shared.GetSignals(name);
    if (signals == nullptr)
        BRENVIK_THROW("'" + name + "' has no signals.");
    return signals;
}

uint32_t ResolveActionParameter(DeclarativeUI::SShared& shared, const XmlNode* node,
                                std::string_view attribute, const std::string& actionName)
{
    // The length is passed along because a string_view need not end in a null character.
    const XmlAttribute* parameter = node->first_attribute(attribute.data(), attribute.size());
    if (parameter == nullptr)
        BRENVIK_THROW("No parameter attribute for node " + std::string(NameOf(node)));
    if (!shared.mResolveParameterId)
        BRENVIK_THROW("No parameter model to resolve " + std::string(ValueOf(parameter)) + " for " +
                      actionName);
    // The parameter counts as internal only if the flag evaluates above zero; a missing flag means
    // it is not.
    bool internal = false;
    if (const XmlAttribute* flag = node->first_attribute("internal"))
        internal = XMLUtils::EvaluateWithConstants(shared, ValueOf(flag)) > 0.0;
    return shared.mResolveParameterId(actionName, shared.ReplaceConstants(ValueOf(parameter)), internal);
}

std::vector<uint32_t> ReadActionParamIds(const XmlNode* node, const std::string& actionName,
                                         DeclarativeUI::SShared& shared)
{
    const ParametersAttributes parameters = GetParametersAttributes(node, actionName, shared, "param");
    std::vector<uint32_t> ids = parameters.ids;
    // A negative single id means there is none, and it must be tested before the cast, which would
    // turn -1 into 4294967295. Id 5 with list 7, 9 gives 5, 7, 9, while id 7 leaves the list as it
    // is.
    if (parameters.id >= 0 &&
        std::find(ids.begin(), ids.end(), static_cast<uint32_t>(parameters.id)) == ids.end())
        ids.insert(ids.begin(), static_cast<uint32_t>(parameters.id));
    return ids;
}

} // namespace Brenvik::JuceBrenvikLib
