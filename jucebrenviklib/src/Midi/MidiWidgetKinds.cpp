#include "jucebrenviklib/src/DeclarativeUI/WidgetRegistry.h"
#include "jucebrenviklib/src/Midi/AutoScrollLabel.h"

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{

void RegisterMidiWidgetKinds(WidgetRegistry& registry)
{
    registry.Register("autoscroll-label", &CreateWidgetFromXml<&AutoScrollLabel::Create>);
}

} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI
