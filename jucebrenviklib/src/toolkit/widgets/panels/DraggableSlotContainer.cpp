/*
 * Lets the user reorder a set of slots by dragging them, and keeps their order in step with a data
 * parameter holding one slot index per position. A slot turns mouse drags on itself or on its
 * handles into a drag run by its container, and when it is the target it asks the container to
 * move the dragged slot next to it. The container keeps the slots in display order in mSlots and
 * the matching index bytes in mOrder. A change from either side, the mouse or the parameter, ends
 * in a new layout and in the optional part parameters. The slots must be loaded before the stored
 * order can be applied, so that happens once the whole GUI is loaded.
 */
#include "jucebrenviklib/src/toolkit/widgets/panels/DraggableSlotContainer.h"

#include <algorithm>
#include <climits>

#include "basictools/CException.h"
#include "basictools/xml/XMLUtils.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilder.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"
#include "jucebrenviklib/src/toolkit/widgets/WidgetAttributeReader.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// A slot's flex order is its protected flex setting.
struct SlotOrderAccess : DeclarativeUI::SmartComponent
{
    // Naming the member through the derived struct satisfies the protected access rule, while the
    // pointer's type still belongs to the class that declares it. That is why ApplySlotOrder can
    // use it on slots that are not SlotOrderAccess objects.
    static constexpr auto kOrder = &SlotOrderAccess::mFlexOrder;
};

// Splits a comma-separated list, trims each name and drops empty ones: "Grip, ,Knob" gives "Grip"
// and "Knob", and empty text gives an empty list.
std::vector<std::string> SlotHandleNames(const std::string& text)
{
    std::vector<std::string> names;
    size_t start = 0;
    while (start <= text.size())
    {
        // Without a further comma, find returns npos and the minimum turns it into the text's end.
        // The next start is then size + 1, which ends the loop.
        const size_t comma = std::min(text.find(',', start), text.size());
        std::string name = juce::String(text.substr(start, comma - start)).trim().toStdString();
        if (!name.empty())
            names.push_back(std::move(name));
        start = comma + 1;
    }
    return names;
}

} // namespace

// ---- The slot ----

DraggableSlot::DraggableSlot(const std::string& name, const XmlNode* element,
                             DeclarativeUI::UIBuilder& builder)
    : SmartComponentMouseGroup(name), ISmartComponentListener(name + "_Listener"), mBuilder(builder)
{
    // The index is looked up without a style here, so the slot's own element has to carry it.
    XMLUtils::RequireAttribute(XMLUtils::GetAttribute("slot-index", element, nullptr), __FILE__, __LINE__,
                               "slot-index", name);
    ReadSlotAttributes(element, nullptr);
}

DraggableSlot::~DraggableSlot()
{
    // Each handle holds this slot as a listener, so the slot takes itself off before it is gone.
    // The pointers do not own the handles, which must still exist at this point.
    for (DeclarativeUI::SmartComponent* handle : mHandles)
        handle->RemoveListener(this);
}

DraggableSlot* DraggableSlot::Create(const XmlNode* element, const std::string& name,
                                     DeclarativeUI::SShared& shared, DeclarativeUI::UIBuilder& builder)
{
    auto slot = std::make_unique<DraggableSlot>(name, element, builder);
    // A second pass, now with the style, which the constructor does not know. Attributes absent
    // from both leave the first pass's values in place.
    slot->ReadSlotAttributes(element, WidgetAttributeReader(element, shared).Style());
    return slot.release();
}

void DraggableSlot::ReadSlotAttributes(const XmlNode* element, const XmlNode* style)
{
    if (const std::optional<double> index = XMLUtils::GetAttributeDouble("slot-index", element, style))
    {
        // Written as a negated range so that NaN, which fails both comparisons, is refused too. A
        // fraction inside the range is cut off by the cast: 2.9 becomes 2. Whether the index fits
        // the number of slots is checked later by the container.
        if (!(*index >= 0.0 && *index <= 255.0))
            BRENVIK_THROW(getName().toStdString() + ": slot-index must be a byte");
        mSlotIndex = static_cast<uint8_t>(*index);
    }
    if (XMLUtils::GetAttribute("drag-handles", element, style) != nullptr)
        mHandleNames = SlotHandleNames(XMLUtils::GetAttributeString("drag-handles", element, style));
}

void DraggableSlot::UpdateAfterChildrenLoading()
{
    SmartComponentMouseGroup::UpdateAfterChildrenLoading();
    for (const std::string& name : mHandleNames)
    {
        // Handles are found by name through the builder, so this has to wait until the children
        // exist.
        DeclarativeUI::SmartComponent* handle = mBuilder.FindComponent(name);
        if (handle == nullptr)
            BRENVIK_THROW("[DraggableSlot] component " + name + " not found");
        // A name listed twice, or a second call of this method, must not register the slot twice
        // on the same handle.
        if (std::find(mHandles.begin(), mHandles.end(), handle) != mHandles.end())
            continue;
        mHandles.push_back(handle);
        handle->AddListener(this);
    }
    // Optional: a null result is kept, and the drag code tests for it. For a slot "S0" the
    // component is "S0_Drag_and_Drop_Style".
    mDragStyle = mBuilder.FindComponent(getName().toStdString() + "_Drag_and_Drop_Style");
}

void DraggableSlot::StartDrag()
{
    if (mDragging || mContainer == nullptr)
        return;
    // Drag events keep coming while the button is held. This flag lets only the first one start a
    // drag, and it stays set until a mouse up clears it.
    mDragging = true;
    mContainer->StartSlotDrag(*this);
}

void DraggableSlot::mouseDrag(const juce::MouseEvent&)
{
    // Once a slot has handles, dragging its own surface does nothing; onSmartComponentMouseDrag
    // takes over.
    if (mDragging || mContainer == nullptr || !mHandles.empty())
        return;
    StartDrag();
    setMouseCursor(juce::MouseCursor::DraggingHandCursor);
}

void DraggableSlot::mouseUp(const juce::MouseEvent&)
{
    setMouseCursor(juce::MouseCursor::NormalCursor);
    mDragging = false;
}

bool DraggableSlot::isInterestedInDragSource(const SourceDetails& details)
{
    // Accepts slots of any container; itemDragEnter then filters by container.
    return dynamic_cast<DraggableSlot*>(details.sourceComponent.get()) != nullptr;
}

void DraggableSlot::itemDragEnter(const SourceDetails& details)
{
    auto* source = dynamic_cast<DraggableSlot*>(details.sourceComponent.get());
    // Slots of another container are not this one's to move.
    if (source == nullptr || source == this || mContainer == nullptr || source->mContainer != mContainer)
        return;
    // The reorder happens as the dragged slot enters this one, not on release, which is why
    // itemDropped is empty.
    mContainer->MoveSlot(*source, *this);
}

void DraggableSlot::onSmartComponentMouseEnter(DeclarativeUI::SmartComponent* component,
                                               const juce::MouseEvent&)
{
    if (component != nullptr && std::find(mHandles.begin(), mHandles.end(), component) != mHandles.end())
        component->setMouseCursor(juce::MouseCursor::DraggingHandCursor);
}

void DraggableSlot::onSmartComponentMouseExit(DeclarativeUI::SmartComponent* component,
                                              const juce::MouseEvent&)
{
    if (component != nullptr && std::find(mHandles.begin(), mHandles.end(), component) != mHandles.end())
        component->setMouseCursor(juce::MouseCursor::NormalCursor);
}

void DraggableSlot::onSmartComponentMouseUp(DeclarativeUI::SmartComponent*, const juce::MouseEvent&)
{
    // A drag begun on a handle ends with the handle's mouse up, so the cursor and the flag are
    // reset here just as in mouseUp.
    setMouseCursor(juce::MouseCursor::NormalCursor);
    mDragging = false;
}

void DraggableSlot::onSmartComponentMouseDrag(DeclarativeUI::SmartComponent* component,
                                              const juce::MouseEvent&)
{
    if (component == nullptr || std::find(mHandles.begin(), mHandles.end(), component) == mHandles.end())
        return;
    setMouseCursor(juce::MouseCursor::DraggingHandCursor);
    // Runs for every drag event from a handle; StartDrag ignores the repeats.
    StartDrag();
}

// ---- The container ----

DraggableSlotContainer::DraggableSlotContainer(const std::string& name, uint32_t slotCount,
                                               DeclarativeUI::IParameterControllerGenerator* generator,
                                               const std::vector<uint32_t>& paramIds)
    : Flex(name), IViewControlled(generator, paramIds, this), mSlotCount(slotCount)
{
    if (paramIds.empty())
        BRENVIK_THROW("DraggableSlotContainer: missing mandatory parameter (processing order).");
    IParameterController& order = GetParameterControllerAt(0);
    if (!order.IsDataParam())
        BRENVIK_THROW("DraggableSlotContainer: the first parameter must be a data (processing order).");
    // The order needs one byte per slot: fewer could not name them all.
    if (order.GetDataSize() != slotCount)
        BRENVIK_THROW(std::string("DraggableSlotContainer: data size ") +
                      (order.GetDataSize() > slotCount ? ">" : "<") + " number of slot. Should be " +
                      std::to_string(slotCount) + " bytes.");
    // Either the order stands alone or one part per slot follows it: with 3 slots, 1 or 4 ids pass
    // and 2 or 3 are refused.
    if (paramIds.size() > 1 && paramIds.size() != static_cast<size_t>(slotCount) + 1)
        BRENVIK_THROW("DraggableSlotContainer: the number of slot defined in the xml attribute (" +
                      std::to_string(slotCount) + ") is different than the number of parameters( " +
                      std::to_string(paramIds.size()) + ").");
    for (size_t i = 1; i < paramIds.size(); ++i)
    {
        IParameterController& part = GetParameterControllerAt(i);
        // A part holds a position, so it needs as many items as there are slots.
        if (!part.IsDiscrete() || part.GetItemCount() != static_cast<int32_t>(slotCount))
            BRENVIK_THROW("DraggableSlotContainer: wrong discrete value nb for part size.");
    }
    mOrderParam = paramIds[0];
    // WriteParts reaches the other parts by adding the slot index to this id, so their ids must be
    // consecutive and in slot index order.
    if (paramIds.size() > 1)
        mFirstPartParam = paramIds[1];
    RegisterSignal("DraggableItemIndexChanged", e_void_int, &mItemIndexChangedSignal);
}

DraggableSlotContainer* DraggableSlotContainer::Create(const XmlNode* element, const std::string& name,
                                                       DeclarativeUI::SShared& shared)
{
    const WidgetAttributeReader read(element, shared);
    const int32_t slots = read.Integer("nb-slots", 4, 255);
    // Checked before the cast to unsigned, where a negative count would become a huge one.
    if (slots < 1)
        BRENVIK_THROW(name + ": nb-slots must be at least 1");
    const ParametersAttributes parameters = GetParametersAttributes(element, name, shared, "param");
    auto container = std::make_unique<DraggableSlotContainer>(name, static_cast<uint32_t>(slots),
                                                              shared.mGenerator, parameters.ids);
    container->ReadFlexAttributes(element, shared, read.Flag("horizontal-container", true));
    return container.release();
}

void DraggableSlotContainer::UpdateAfterChildrenLoading()
{
    Flex::UpdateAfterChildrenLoading();
    mSlots.clear();
    // No index may repeat or reach the slot count, and the total must match below. Together these
    // make the indexes a permutation of 0 to mSlotCount - 1: with 3 slots, 0, 1, 1 fails in the
    // loop, and 0, 1 alone fails on the count.
    std::vector<bool> seen(mSlotCount, false);
    for (const RecordedChild& record : GetRecordedChildren())
        if (auto* slot = dynamic_cast<DraggableSlot*>(record.child.get()))
        {
            // Every order byte must name exactly one slot.
            if (slot->GetSlotIndex() >= mSlotCount || seen[slot->GetSlotIndex()])
                BRENVIK_THROW(getName().toStdString() + ": the slot indexes must run from 0 to " +
                              std::to_string(mSlotCount - 1) + " once each (" +
                              slot->getName().toStdString() + ")");
            seen[slot->GetSlotIndex()] = true;
            slot->SetContainer(this);
            mSlots.push_back(slot);
        }
    if (mSlots.size() != mSlotCount)
        BRENVIK_THROW(getName().toStdString() + ": " + std::to_string(mSlotCount) +
                      " draggable slots expected, " + std::to_string(mSlots.size()) + " found");
    mOrder.resize(mSlotCount);
    for (uint32_t i = 0; i < mSlotCount; ++i)
        mOrder[i] = static_cast<uint8_t>(i);
}

void DraggableSlotContainer::InitAfterAllGUILoaded(DeclarativeUI::SShared& shared)
{
    Flex::InitAfterAllGUILoaded(shared);
    // Applies the stored order at load time, without waiting for the parameter to change.
    ParamChanged(mOrderParam);
}

void DraggableSlotContainer::ParamChanged(uint32_t paramId)
{
    // Part parameters also arrive here and must not reorder anything. The size test skips calls
    // made before the slots are loaded.
    if (paramId != mOrderParam || mSlots.size() != mSlotCount)
        return;
    const auto [bytes, size] = GetParameterControllerAt(0).GetData();
    bool valid = bytes != nullptr && size == mSlotCount;
    std::vector<bool> seen(mSlotCount, false);
    for (uint64_t i = 0; valid && i < size; ++i)
    {
        // The range test comes first because the byte is then used to index seen. For 3 slots, {0,
        // 1, 3} fails on the range and {0, 0, 1} on the repeat.
        valid = bytes[i] < mSlotCount && !seen[bytes[i]];
        if (valid)
            seen[bytes[i]] = true;
    }
    // On this path mOrder becomes 0, 1, 2 and so on while mSlots keeps its sequence. The next
    // MoveSlot rebuilds mOrder from mSlots.
    if (!valid)
    {
        // Repaired in the parameter; the slots keep their places.
        for (uint32_t i = 0; i < mSlotCount; ++i)
            mOrder[i] = static_cast<uint8_t>(i);
        SetParamData(static_cast<int32_t>(mOrderParam), mOrder.data(), mSlotCount, false);
        return;
    }
    mOrder.assign(bytes, bytes + size);
    std::vector<DraggableSlot*> ordered;
    // Each byte matches exactly one slot, so the result has the same slots in the new sequence:
    // {2, 0, 1} gives S2, S0, S1.
    for (uint8_t index : mOrder)
        for (DraggableSlot* slot : mSlots)
            if (slot->GetSlotIndex() == index)
                ordered.push_back(slot);
    mSlots = ordered;
    ApplySlotOrder();
    WriteParts();
}

void DraggableSlotContainer::ApplySlotOrder()
{
    // The children themselves are not rearranged; only their flex order numbers change, and the
    // layout that follows works from those.
    for (size_t i = 0; i < mSlots.size(); ++i)
        (*mSlots[i]).*SlotOrderAccess::kOrder = static_cast<int>(i);
    StopAnimation();
    UpdateLayout();
}

void DraggableSlotContainer::WriteParts()
{
    if (mFirstPartParam < 0)
        return;
    // Position i goes to the part of the slot standing there, scaled to 0..1. With the order {1,
    // 2, 0}, slot 1 gets 0.0, slot 2 gets 0.5 and slot 0 gets 1.0. A single slot gets 0.0, which
    // avoids dividing by zero.
    for (uint32_t i = 0; i < mSlotCount; ++i)
        SetParamValue(static_cast<int32_t>(mFirstPartParam + mOrder[i]), false,
                      mSlotCount > 1 ? static_cast<float>(i) / static_cast<float>(mSlotCount - 1) : 0.0f);
}

// Puts source at the position target had and writes the result to the parameters. The two must be
// different slots, which itemDragEnter ensures, since target is searched for again after source is
// erased.
void DraggableSlotContainer::MoveSlot(DraggableSlot& source, DraggableSlot& target)
{
    const auto from = std::find(mSlots.begin(), mSlots.end(), &source);
    const auto to = std::find(mSlots.begin(), mSlots.end(), &target);
    if (from == mSlots.end() || to == mSlots.end())
        return;
    // Compared before the erase, which invalidates both iterators. A slot coming from the front
    // lands behind the target, one from the back lands before it: in S0, S1, S2, moving S0 onto S2
    // gives S1, S2, S0, and moving S2 onto S0 gives S2, S0, S1.
    const bool before = from < to;
    mSlots.erase(from);
    auto at = std::find(mSlots.begin(), mSlots.end(), &target);
    mSlots.insert(before ? at + 1 : at, &source);
    ApplySlotOrder();
    // mOrder has to be refreshed before WriteParts, which reads it.
    for (size_t i = 0; i < mSlots.size(); ++i)
        mOrder[i] = mSlots[i]->GetSlotIndex();
    SetParamData(static_cast<int32_t>(mOrderParam), mOrder.data(), mSlotCount, false);
    WriteParts();
}

void DraggableSlotContainer::StartSlotDrag(DraggableSlot& slot)
{
    // The image is left empty because dragOperationStarted supplies it.
    startDragging(kDragDescription, &slot, juce::ScaledImage(), false, nullptr, nullptr);
}

void DraggableSlotContainer::dragOperationStarted(const juce::DragAndDropTarget::SourceDetails& details)
{
    auto* slot = dynamic_cast<DraggableSlot*>(details.sourceComponent.get());
    if (slot == nullptr)
        return;
    // The drag style is visible only while the snapshot is taken, so it shows in the drag image
    // but not in the slot. The snapshot also has to come before the slot turns transparent.
    if (SmartComponent* style = slot->GetDragStyle())
        style->setVisible(true);
    setCurrentDragImage(juce::ScaledImage(slot->CreateSnapshot()));
    if (SmartComponent* style = slot->GetDragStyle())
        style->setVisible(false);
    // Out of sight but in its place: the layout stays and the slot keeps
    // the drag's mouse events.
    slot->setAlpha(0.0f);
    for (DraggableSlot* each : mSlots)
    {
        each->SetPaintFromSnapshot({.fromSnapshot = true, .dirty = true});
        each->repaint();
    }
}

void DraggableSlotContainer::dragOperationEnded(const juce::DragAndDropTarget::SourceDetails& details)
{
    if (auto* slot = dynamic_cast<DraggableSlot*>(details.sourceComponent.get()))
    {
        slot->setMouseCursor(juce::MouseCursor::NormalCursor);
        slot->setAlpha(1.0f);
        // Listeners get the slot's final position, not its slot index, and they get it even when
        // the drag moved nothing.
        const auto found = std::find(mSlots.begin(), mSlots.end(), slot);
        if (found != mSlots.end())
            mItemIndexChangedSignal(static_cast<int>(found - mSlots.begin()));
    }
    for (DraggableSlot* each : mSlots)
    {
        each->SetPaintFromSnapshot({.fromSnapshot = false});
        each->repaint();
    }
}

} // namespace Brenvik::JuceBrenvikLib
