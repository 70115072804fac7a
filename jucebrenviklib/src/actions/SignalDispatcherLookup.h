#pragma once

#include <string>

namespace Brenvik::JuceBrenvikLib
{

class Signals;
class Slots;

namespace DeclarativeUI
{
class SShared;
class SmartComponent;
} // namespace DeclarativeUI

// How the editor actions find the objects their elements name, while the
// builder builds.

// The built component called name; null when there is none.
DeclarativeUI::SmartComponent* FindBuiltComponent(DeclarativeUI::SShared& shared, const std::string& name);

// The slots of the built component called name, else of the action called
// name. Throws messagePrefix + "\"name\" has not been found." when neither
// exists, and messagePrefix + "\"name\" has no slots." for an action
// without slots.
Slots* FindActionTargetSlots(DeclarativeUI::SShared& shared, const std::string& name,
                             const std::string& messagePrefix);

// The signals of the built component or action called name; throws when
// there is none.
Signals* FindActionSourceSignals(DeclarativeUI::SShared& shared, const std::string& name);

} // namespace Brenvik::JuceBrenvikLib
