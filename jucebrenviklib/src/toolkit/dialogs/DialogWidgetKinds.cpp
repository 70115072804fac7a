#include "jucebrenviklib/src/toolkit/DeclarativeUI/WidgetRegistry.h"
#include "jucebrenviklib/src/toolkit/dialogs/TooltipManager.h"

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{

// The layers, windows and popups come through the dialog factory, ahead of
// every registered kind.
void RegisterDialogWidgetKinds(WidgetRegistry& registry)
{
    registry.Register("paramtext", &CreateWidgetFromXml<&ParamTextDisplay::Create>);
}

} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI
