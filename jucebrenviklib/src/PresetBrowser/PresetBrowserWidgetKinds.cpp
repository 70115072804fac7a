#include "jucebrenviklib/src/DeclarativeUI/WidgetRegistry.h"
#include "jucebrenviklib/src/PresetBrowser/EditableButton.h"
#include "jucebrenviklib/src/PresetBrowser/SimpleFilledComponent.h"

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{

void RegisterPresetBrowserWidgetKinds(WidgetRegistry& registry)
{
    registry.Register("editablebutton", &CreateWidgetFromXml<&EditableButton::Create>);
    registry.Register("simplefilledcomponent", &CreateWidgetFromXml<&SimpleFilledComponent::Create>);
}

} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI
