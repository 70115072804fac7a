#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "basictools/xml/XMLTypes.h"

namespace Brenvik::JuceBrenvikLib
{

namespace DeclarativeUI
{
class SShared;
} // namespace DeclarativeUI

class ISlider;
class IMidiAssignmentManager;

// The slider of a slider element, bound to its parameters, owned by the
// caller: the view named by the element (or by the "view" of a "slider"
// element) joined with the features its "type" names; its parameters learn
// through assignmentManager (may be null). Throws CException on an unknown
// view or type, bad attributes or a missing parameter.
ISlider* CreateSlider(const XmlNode* element, const std::string& name,
                      IMidiAssignmentManager* assignmentManager, DeclarativeUI::SShared& shared);

} // namespace Brenvik::JuceBrenvikLib
