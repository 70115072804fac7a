#pragma once

#include <cstdint>
#include <string>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"
#include "jucebrenviklib/src/toolkit/actions/modulation/IDragSource.h"

namespace Brenvik::JuceBrenvikLib
{

// What follows the mouse while a modulation source is dragged: laid out
// inside its drag source with any look a widget can have, adopted by that
// source, which hides it and drags it in its own place. It answers the drop
// targets' questions by asking its owner. Element
// "modulation_drag_source_display". Message thread only.
class ModulationDragSourceDisplay : public DeclarativeUI::SmartComponent, public IDragSource
{
public:
    explicit ModulationDragSourceDisplay(const std::string& name);
    ~ModulationDragSourceDisplay() override;

    // The drag source that adopted the display; not owned, null for none.
    void SetOwner(IDragSource* owner) { mOwner = owner; }
    IDragSource* GetOwner() const { return mOwner; }

    // Nothing without an owner.
    void DragEnded() override;
    // 0 without an owner.
    int32_t GetSourceIndex() override;
    // False without an owner.
    bool IsDraggedOver(juce::Component* component) override;

private:
    IDragSource* mOwner = nullptr;
};

} // namespace Brenvik::JuceBrenvikLib
