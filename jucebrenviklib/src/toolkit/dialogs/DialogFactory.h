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

// The layer, window, status bar, popup or popup text box of a view element, owned by the
// caller; null when tag names none of them. Throws CException on bad
// attributes.
DeclarativeUI::SmartComponent* CreateDialogComponent(const XmlNode* element, std::string_view tag,
                                                     const std::string& name, DeclarativeUI::SShared& shared);

} // namespace Brenvik::JuceBrenvikLib
