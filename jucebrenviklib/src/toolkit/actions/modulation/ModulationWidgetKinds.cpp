/*
 * Fills the registry with the modulation widgets, pairing each name used in a view description
 * with the function that builds the widget. The container is built through CreateNamedWidget from
 * its type alone, while the drag sources, drag destinations, drag target and editors go through
 * CreateWidgetFromXml with a factory function. The registry has to be filled before a view that
 * uses these names is built.
 */
#include "jucebrenviklib/src/toolkit/DeclarativeUI/WidgetRegistry.h"
#include "jucebrenviklib/src/toolkit/actions/modulation/DestinationEditors.h"
#include "jucebrenviklib/src/toolkit/actions/modulation/DraggableModulationContainer.h"
#include "jucebrenviklib/src/toolkit/actions/modulation/ModulationDragDest.h"
#include "jucebrenviklib/src/toolkit/actions/modulation/ModulationDragSource.h"
#include "jucebrenviklib/src/toolkit/actions/modulation/ModulationDragTarget.h"
#include "jucebrenviklib/src/toolkit/actions/modulation/SourceEditors.h"

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{

void RegisterModulationWidgetKinds(WidgetRegistry& registry)
{
    registry.Register("draggable_modulation_container", &CreateNamedWidget<DraggableModulationContainer>);
    registry.Register("modulation_drag_source", &CreateWidgetFromXml<&ModulationDragSource::Create>);
    registry.Register("modulation_drag_dest", &CreateWidgetFromXml<&ModulationDragDestComponent::Create>);
    // The string is the key itself. Some keys use underscores and others hyphens, so a name must
    // be written in a view as it stands here.
    registry.Register("modulation-drag-target", &CreateWidgetFromXml<&CreateModulationDragTarget>);
    registry.Register("source-editor-with-slots", &CreateWidgetFromXml<&SourceEditorWithSlots::Create>);
    registry.Register("source-editor-with-matrix", &CreateWidgetFromXml<&SourceEditorWithMatrix::Create>);
    registry.Register("destination-editor-with-slots",
                      &CreateWidgetFromXml<&DestinationEditorWithSlots::Create>);
    registry.Register("destination-editor-with-matrix",
                      &CreateWidgetFromXml<&DestinationEditorWithMatrix::Create>);
}

} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI
