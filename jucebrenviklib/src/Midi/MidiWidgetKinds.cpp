/*
 * Ties two XML element names to the Create functions of their widgets; CreateWidgetFromXml is
 * instantiated per widget, so each registry entry is a distinct function.
 */
#include "jucebrenviklib/src/DeclarativeUI/WidgetRegistry.h"
#include "jucebrenviklib/src/Midi/AutoScrollLabel.h"
#include "jucebrenviklib/src/Midi/BrenvikToolbarMidiConfig.h"

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{

void RegisterMidiWidgetKinds(WidgetRegistry& registry)
{
    registry.Register("autoscroll-label", &CreateWidgetFromXml<&AutoScrollLabel::Create>);
    registry.Register("toolbar_midiconfig", &CreateWidgetFromXml<&BrenvikToolbarMidiConfig::Create>);
}

} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI
