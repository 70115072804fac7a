/*
 * Connects the modulation drag sources and drop targets found below one component. After the
 * children have loaded, the container passes its own pointer to the recorded members, through
 * which they can reach its focus signal. The start and end of a drag walk the same tree for drop
 * targets and switch their highlight.
 */
#include "jucebrenviklib/src/toolkit/actions/modulation/DraggableModulationContainer.h"

#include <exception>

#include "jucebrenviklib/src/toolkit/actions/modulation/IDragSource.h"
#include "jucebrenviklib/src/toolkit/actions/modulation/ModulationDragDest.h"

namespace Brenvik::JuceBrenvikLib
{

DraggableModulationContainer::DraggableModulationContainer(const std::string& name) : SmartComponent(name)
{
    // Registered by address under a name: a listener looks it up and casts it back, so e_void_int
    // has to keep matching the signal's void(int) type.
    RegisterSignal("FocusedSrc", e_void_int, &mFocusedSrcSignal);
}

DraggableModulationContainer::~DraggableModulationContainer() = default;

std::vector<DraggableModulationContainer::Member*>
DraggableModulationContainer::CollectMembers(const DeclarativeUI::SmartComponent& root)
{
    std::vector<Member*> members;
    DeclarativeUI::CollectRecordedDescendants<Member>(root, members);
    return members;
}

void DraggableModulationContainer::UpdateAfterChildrenLoading()
{
    for (Member* member : CollectMembers(*this))
        member->SetContainer(this);
}

void DraggableModulationContainer::EmitFocusedSrc(int source)
{
    mFocusedSrcSignal(source);
}

// Searches the tree on each call, so no target pointers are held between drags.
void DraggableModulationContainer::HighlightDropTargets(bool on)
{
    std::vector<ModulationDragDest*> targets;
    DeclarativeUI::CollectRecordedDescendants<ModulationDragDest>(*this, targets);
    for (ModulationDragDest* target : targets)
        target->SetDropHighlight(on);
}

void DraggableModulationContainer::dragOperationStarted(const juce::DragAndDropTarget::SourceDetails& details)
{
    DeclarativeUI::GuardCallback("DraggableModulationContainer::dragOperationStarted",
                                 [&]
                                 {
                                     if (dynamic_cast<IDragSource*>(details.sourceComponent.get()) != nullptr)
                                         HighlightDropTargets(true);
                                 });
}

void DraggableModulationContainer::dragOperationEnded(const juce::DragAndDropTarget::SourceDetails& details)
{
    try
    {
        // Clears the highlight whatever was dragged, before looking at the source: a source
        // deleted during the drag reads as null here, and the targets must still go dark.
        HighlightDropTargets(false);
        if (auto* source = dynamic_cast<IDragSource*>(details.sourceComponent.get()))
            source->DragEnded();
    }
    catch (const std::exception& error)
    {
        DeclarativeUI::LogCallbackException("DraggableModulationContainer::dragOperationEnded", error.what());
    }
}

} // namespace Brenvik::JuceBrenvikLib
