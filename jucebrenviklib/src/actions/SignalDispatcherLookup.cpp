/*
 * Resolves a name to the object whose slots or signals an action connects to. Built components are
 * tried first, so one hides an action of the same name; only then is the shared state asked. A
 * caller gets a usable pointer or an exception, except from FindBuiltComponent, which reports a
 * miss as null.
 */
#include "jucebrenviklib/src/actions/SignalDispatcherLookup.h"

#include "basictools/CException.h"
#include "jucebrenviklib/src/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/DeclarativeUI/SmartComponent.h"

namespace Brenvik::JuceBrenvikLib
{

DeclarativeUI::SmartComponent* FindBuiltComponent(DeclarativeUI::SShared& shared, const std::string& name)
{
    const auto found = shared.mComponents.find(name);
    return found == shared.mComponents.end() ? nullptr : found->second;
}

Slots* FindActionTargetSlots(DeclarativeUI::SShared& shared, const std::string& name,
                             const std::string& messagePrefix)
{
    if (DeclarativeUI::SmartComponent* component = FindBuiltComponent(shared, name))
        return component;
    Slots* slots = nullptr;
    try
    {
        slots = shared.GetSlots(name);
    }
    catch (const CException&)
    {
        // Replaces the lookup's own error with one carrying the caller's prefix. Exceptions of
        // other types pass through unchanged.
        BRENVIK_THROW(messagePrefix + "\"" + name + "\" has not been found.");
    }
    if (slots == nullptr)
        BRENVIK_THROW(messagePrefix + "\"" + name + "\" has no slots.");
    return slots;
}

Signals* FindActionSourceSignals(DeclarativeUI::SShared& shared, const std::string& name)
{
    if (DeclarativeUI::SmartComponent* component = FindBuiltComponent(shared, name))
        return component;
    // Not wrapped as in FindActionTargetSlots: an exception thrown here reaches the caller with
    // its own text.
    Signals* signals = shared.GetSignals(name);
    if (signals == nullptr)
        BRENVIK_THROW("'" + name + "' has no signals.");
    return signals;
}

} // namespace Brenvik::JuceBrenvikLib
