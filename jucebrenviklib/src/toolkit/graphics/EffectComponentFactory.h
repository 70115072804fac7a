#pragma once

#include <string>
#include <string_view>

#include "basictools/xml/XMLTypes.h"

namespace Brenvik::JuceBrenvikLib
{

namespace DeclarativeUI
{
class SShared;
class SmartComponent;
} // namespace DeclarativeUI

// The shadower, glower, blurable or custom-shaped component of a view element, owned
// by the caller; null when tag names none of them. Throws CException on bad
// attributes.
DeclarativeUI::SmartComponent* CreateEffectComponent(const XmlNode* element, std::string_view tag,
                                                     const std::string& name, DeclarativeUI::SShared& shared);

} // namespace Brenvik::JuceBrenvikLib
