#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <boost/signals2/signal.hpp>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/GroupedComponents.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ISmartComponentListener.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/IViewControlled.h"
#include "jucebrenviklib/src/toolkit/widgets/Flex.h"

namespace Brenvik::JuceBrenvikLib
{

namespace DeclarativeUI
{
class SShared;
class UIBuilder;
} // namespace DeclarativeUI

class DraggableSlotContainer;

// One slot of a "draggable_slot_container" ("draggable_slot"): dragged by
// itself or by its drag handles, and the target that reorders the slots
// when another slot of its container is dragged over it.
class DraggableSlot : public DeclarativeUI::SmartComponentMouseGroup,
                      public juce::DragAndDropTarget,
                      public DeclarativeUI::ISmartComponentListener
{
public:
    // Throws CException without a "slot-index".
    DraggableSlot(const std::string& name, const XmlNode* element, DeclarativeUI::UIBuilder& builder);
    ~DraggableSlot() override;

    static DraggableSlot* Create(const XmlNode* element, const std::string& name,
                                 DeclarativeUI::SShared& shared, DeclarativeUI::UIBuilder& builder);
    void ReadSlotAttributes(const XmlNode* element, const XmlNode* style);

    uint8_t GetSlotIndex() const { return mSlotIndex; }
    DraggableSlotContainer* GetContainer() const { return mContainer; }
    void SetContainer(DraggableSlotContainer* container) { mContainer = container; }
    const std::vector<DeclarativeUI::SmartComponent*>& GetDragHandles() const { return mHandles; }
    DeclarativeUI::SmartComponent* GetDragStyle() const { return mDragStyle; }
    bool IsDragging() const { return mDragging; }

    // Throws CException for a drag handle that names no component.
    void UpdateAfterChildrenLoading() override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;

    bool isInterestedInDragSource(const SourceDetails& details) override;
    void itemDragEnter(const SourceDetails& details) override;
    void itemDropped(const SourceDetails&) override {}

    void onSmartComponentMouseEnter(DeclarativeUI::SmartComponent* component,
                                    const juce::MouseEvent& e) override;
    void onSmartComponentMouseExit(DeclarativeUI::SmartComponent* component,
                                   const juce::MouseEvent& e) override;
    void onSmartComponentMouseUp(DeclarativeUI::SmartComponent* component,
                                 const juce::MouseEvent& e) override;
    void onSmartComponentMouseDrag(DeclarativeUI::SmartComponent* component,
                                   const juce::MouseEvent& e) override;

private:
    void StartDrag();

    uint8_t mSlotIndex = 0;
    DraggableSlotContainer* mContainer = nullptr;
    std::vector<std::string> mHandleNames;
    std::vector<DeclarativeUI::SmartComponent*> mHandles;
    DeclarativeUI::SmartComponent* mDragStyle = nullptr;
    bool mDragging = false;
    DeclarativeUI::UIBuilder& mBuilder;
};

// The view XML's "draggable_slot_container": a flex row or column of
// draggable slots whose order is a processing-order data parameter, one
// byte per position naming a slot by its index, and optionally one discrete
// "part" parameter per slot holding its position. Message thread only.
class DraggableSlotContainer : public DeclarativeUI::Flex,
                               public IViewControlled,
                               public juce::DragAndDropContainer
{
public:
    static constexpr const char* kDragDescription = "DraggableSlot";

    // Throws CException for parameters that cannot hold the order.
    DraggableSlotContainer(const std::string& name, uint32_t slotCount,
                           DeclarativeUI::IParameterControllerGenerator* generator,
                           const std::vector<uint32_t>& paramIds);

    static DraggableSlotContainer* Create(const XmlNode* element, const std::string& name,
                                          DeclarativeUI::SShared& shared);

    const std::vector<uint8_t>& GetOrder() const { return mOrder; }
    const std::vector<DraggableSlot*>& GetSlots() const { return mSlots; }

    // The target's reorder while source is dragged over it.
    void MoveSlot(DraggableSlot& source, DraggableSlot& target);
    void StartSlotDrag(DraggableSlot& slot);

    void UpdateAfterChildrenLoading() override;
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& shared) override;
    void ParamChanged(uint32_t paramId) override;
    void dragOperationStarted(const juce::DragAndDropTarget::SourceDetails& details) override;
    void dragOperationEnded(const juce::DragAndDropTarget::SourceDetails& details) override;

private:
    void ApplySlotOrder();
    void WriteParts();

    uint32_t mSlotCount;
    uint32_t mOrderParam = 0;
    int64_t mFirstPartParam = -1;
    std::vector<DraggableSlot*> mSlots;
    std::vector<uint8_t> mOrder;
    boost::signals2::signal<void(int)> mItemIndexChangedSignal;
};

} // namespace Brenvik::JuceBrenvikLib
