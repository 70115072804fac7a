#include "jucebrenviklib/src/DeclarativeUI/WidgetRegistry.h"
#include "jucebrenviklib/src/PresetBrowser/ActiveFiltersComponent.h"
#include "jucebrenviklib/src/PresetBrowser/DropPresetComponent.h"
#include "jucebrenviklib/src/PresetBrowser/EditableButton.h"
#include "jucebrenviklib/src/PresetBrowser/SimpleFilledComponent.h"
#include "jucebrenviklib/src/PresetBrowser/SmartFilledComponent.h"
#include "jucebrenviklib/src/PresetBrowser/SmartSearchBar.h"

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{

void RegisterPresetBrowserWidgetKinds(WidgetRegistry& registry)
{
    registry.Register("activefilterscomponent", &CreateWidgetFromXml<&ActiveFiltersComponent::Create>);
    registry.Register("droppresetcomponent", &CreateWidgetFromXml<&DropPresetComponent::Create>);
    registry.Register("editablebutton", &CreateWidgetFromXml<&EditableButton::Create>);
    registry.Register("simplefilledcomponent", &CreateWidgetFromXml<&SimpleFilledComponent::Create>);
    registry.Register("smartfilledcomponent", &CreateWidgetFromXml<&SmartFilledComponent::Create>);
    registry.Register("editablesmartfilledcomponent",
                      &CreateWidgetFromXml<&EditableSmartFilledComponent::Create>);
    registry.Register("smartfilledicon", &CreateWidgetFromXml<&SmartFilledIcon::Create>);
    registry.Register("smartfilledwithimage", &CreateWidgetFromXml<&SmartFilledWithImage::Create>);
    registry.Register("smartsearchbar", &CreateWidgetFromXml<&SmartSearchBar::Create>);
}

} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI
