#include "jucebrenviklib/src/DeclarativeUI/WidgetRegistry.h"
#include "jucebrenviklib/src/PresetBrowser/EditableButton.h"

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{

void RegisterPresetBrowserWidgetKinds(WidgetRegistry& registry)
{
    registry.Register("editablebutton", &CreateWidgetFromXml<&EditableButton::Create>);
}

} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI
