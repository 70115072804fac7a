/*
 * Links the Member components below this container to it once they are loaded, and relays events
 * in both directions. A focused source goes out through the signal registered in the constructor,
 * and the end of a drag goes back to the component it started from.
 */
#include "jucebrenviklib/src/actions/DraggableModulationContainer.h"

#include <exception>

#include "jucebrenviklib/src/actions/IDragSource.h"

namespace Brenvik::JuceBrenvikLib
{

DraggableModulationContainer::DraggableModulationContainer(const std::string& name) : SmartComponent(name)
{
    // The declared type must match the call in EmitFocusedSrc, which passes one int.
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

void DraggableModulationContainer::dragOperationEnded(const juce::DragAndDropTarget::SourceDetails& details)
{
    try
    {
        // A source component deleted during the drag reads as null here, and the cast then skips
        // it.
        if (auto* source = dynamic_cast<IDragSource*>(details.sourceComponent.get()))
            source->DragEnded();
    }
    catch (const std::exception& error)
    {
        DeclarativeUI::LogCallbackException("DraggableModulationContainer::dragOperationEnded", error.what());
    }
}

} // namespace Brenvik::JuceBrenvikLib
