#include "jucebrenviklib/src/DeclarativeUI/WidgetRegistry.h"
#include "jucebrenviklib/src/PresetBrowser/EditableButton.h"
#include "jucebrenviklib/src/PresetBrowser/SimpleFilledComponent.h"
#include "jucebrenviklib/src/PresetBrowser/SmartSearchBar.h"

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{

void RegisterPresetBrowserWidgetKinds(WidgetRegistry& registry)
{
    registry.Register("editablebutton", &CreateWidgetFromXml<&EditableButton::Create>);
    registry.Register("simplefilledcomponent", &CreateWidgetFromXml<&SimpleFilledComponent::Create>);
    registry.Register("smartsearchbar", &CreateWidgetFromXml<&SmartSearchBar::Create>);
}

} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI
