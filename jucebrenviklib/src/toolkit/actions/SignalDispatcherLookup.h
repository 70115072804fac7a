#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "basictools/xml/XMLTypes.h"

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

// The id of the parameter named by the attribute of node (constants
// replaced), its "internal" attribute (an integer, > 0 for yes) choosing
// the internal parameters. Throws "No parameter attribute for node " + the
// element's name when the attribute is absent.
uint32_t ResolveActionParameter(DeclarativeUI::SShared& shared, const XmlNode* node,
                                std::string_view attribute, const std::string& actionName);

// Every parameter the element's "param" attributes bind, in order, the
// default parameter first when the list does not hold it.
std::vector<uint32_t> ReadActionParamIds(const XmlNode* node, const std::string& actionName,
                                         DeclarativeUI::SShared& shared);

} // namespace Brenvik::JuceBrenvikLib
