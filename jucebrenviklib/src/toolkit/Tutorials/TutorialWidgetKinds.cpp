/*
 * Ties the element names of the tutorial panel's XML to the functions that create its widgets, by
 * entering each pair in the WidgetRegistry it is given.
 */
#include "jucebrenviklib/src/toolkit/DeclarativeUI/WidgetRegistry.h"
#include "jucebrenviklib/src/toolkit/Tutorials/TutoFocusComponent.h"
#include "jucebrenviklib/src/toolkit/Tutorials/TutoListComponent.h"
#include "jucebrenviklib/src/toolkit/Tutorials/TutoTextDisplay.h"
#include "jucebrenviklib/src/toolkit/Tutorials/TutoZoneSelection.h"

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{

// The widgets of the tutorial panel; the list and the text display read
// their style elements themselves.
void RegisterTutorialWidgetKinds(WidgetRegistry& registry)
{
    constexpr ChildElements kOwnChildren = ChildElements::ReadByWidget;
    // Registered without the flag, so this kind gets whatever Register does by default with child
    // elements.
    registry.Register("tuto_focus_component", &CreateWidgetFromXml<&TutoFocusComponent::Create>);
    registry.Register("tuto-list", &CreateWidgetFromXml<&TutoListComponent::Create>, kOwnChildren);
    registry.Register("tuto_text_display", &CreateWidgetFromXml<&TutoTextDisplay::Create>, kOwnChildren);
    // Two spellings lead to the same widget, so a change to one entry has to be made to the other.
    registry.Register("tuto-zone-selection", &CreateWidgetFromXml<&TutoZoneSelection::Create>, kOwnChildren);
    registry.Register("tuto_zones_selection", &CreateWidgetFromXml<&TutoZoneSelection::Create>, kOwnChildren);
}

} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI
