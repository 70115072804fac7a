/*
 * Passes each drag question on to the drag source set as owner, and answers neutrally itself when
 * there is none.
 */
#include "jucebrenviklib/src/toolkit/widgets/panels/ModulationDragSourceDisplay.h"

namespace Brenvik::JuceBrenvikLib
{

ModulationDragSourceDisplay::ModulationDragSourceDisplay(const std::string& name) : SmartComponent(name)
{
}

ModulationDragSourceDisplay::~ModulationDragSourceDisplay() = default;

void ModulationDragSourceDisplay::DragEnded()
{
    if (mOwner != nullptr)
        mOwner->DragEnded();
}

int32_t ModulationDragSourceDisplay::GetSourceIndex()
{
    return mOwner != nullptr ? mOwner->GetSourceIndex() : 0;
}

bool ModulationDragSourceDisplay::IsDraggedOver(juce::Component* component)
{
    // Null is answered here, so an owner can dereference the component without a check.
    return mOwner != nullptr && component != nullptr && mOwner->IsDraggedOver(component);
}

} // namespace Brenvik::JuceBrenvikLib
