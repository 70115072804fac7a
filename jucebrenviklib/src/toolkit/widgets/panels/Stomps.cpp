/*
 * Keeps a row of effect slots in step with their selector parameters. Create reads the element,
 * the constructor sorts the parameter ids into slot selectors and load brackets, and
 * UpdateAfterChildrenLoading collects the effect components per slot. From then on ParamChanged
 * drives the row: it swaps a doubly chosen effect, switches the chosen one on, fills empty slots
 * when a load ends and shows the result. The swap depends on mLastValues, which keeps what a slot
 * held before the current change, while mWriting mutes the selector changes made here.
 */
#include "jucebrenviklib/src/toolkit/widgets/panels/Stomps.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "basictools/CException.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/widgets/WidgetAttributeReader.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/Button.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// Item 2 of 4 gives 2 / 3; a list of one item or none gives 0, which also avoids a division by
// zero.
float NormalisedItem(int32_t index, int32_t count)
{
    return count <= 1 ? 0.0f : static_cast<float>(index) / static_cast<float>(count - 1);
}

} // namespace

StompCable::StompCable(const std::string& name, int32_t fromSlot, int32_t toSlot)
    : SmartComponent(name), mFromSlot(fromSlot), mToSlot(toSlot)
{
}

StompCable::~StompCable() = default;

StompCable* StompCable::Create(const XmlNode* node, const std::string& name, DeclarativeUI::SShared&)
{
    const int32_t from = RequiredElementDecimal(node, "from-slot");
    return new StompCable(name, from, RequiredElementDecimal(node, "to-slot"));
}

Stomps::Stomps(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
               const std::vector<uint32_t>& paramIds, int32_t nbEffects, int32_t emptyIndex)
    : SmartComponent(name), IViewControlled(generator, paramIds, this), mNbEffects(nbEffects),
      mEmptyIndex(emptyIndex)
{
    // Checked before the ids are split, because the assign below would read past the end of a
    // shorter list.
    if (nbEffects < 1 || static_cast<size_t>(nbEffects) > paramIds.size())
        BRENVIK_THROW("Stomps " + name + ": nb-effects (" + std::to_string(nbEffects) +
                      ") must be between 1 and the number of parameters (" + std::to_string(paramIds.size()) +
                      ")");
    mEffectLists.resize(static_cast<size_t>(nbEffects));
    mSlotParamIds.assign(paramIds.begin(), paramIds.begin() + nbEffects);
    // The brackets are found by descriptor name anywhere in the list; ids without a controller are
    // passed over.
    for (const uint32_t id : paramIds)
        if (const IParameterController* controller = ControllerOf(id))
        {
            if (controller->GetDescriptorName() == "Start Loading Stomps")
                mStartParamId = id;
            if (controller->GetDescriptorName() == "Stop Loading Stomps")
                mStopParamId = id;
        }
}

Stomps::~Stomps() = default;

Stomps* Stomps::Create(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared)
{
    const ParametersAttributes parameters = GetParametersAttributes(node, name, shared, "param");
    const int32_t nbEffects = RequiredElementDecimal(node, "nb-effects");
    return new Stomps(name, shared.mGenerator, parameters.ids, nbEffects,
                      ElementDecimal(node, "empty-index", -1));
}

IParameterController* Stomps::ControllerOf(uint32_t paramId) const
{
    return FindBoundController(static_cast<int32_t>(paramId));
}

int32_t Stomps::IndexOf(uint32_t paramId) const
{
    const IParameterController* controller = ControllerOf(paramId);
    // A slot whose controller is missing counts as empty.
    return controller != nullptr ? controller->GetDiscreteIndex() : mEmptyIndex;
}

// mLastValues supplies only the slot ids here; the effect compared is the controller's current
// one, not the stored value.
bool Stomps::IsHeld(int32_t effect) const
{
    return std::any_of(mLastValues.begin(), mLastValues.end(),
                       [this, effect](const auto& entry) { return IndexOf(entry.first) == effect; });
}

void Stomps::UpdateAfterChildrenLoading()
{
    for (const RecordedChild& record : GetRecordedChildren())
    {
        const std::string& name = record.name;
        if (record.child == nullptr || name.size() < 6 || name.compare(0, 6, "Effect") != 0)
            continue;
        // A name not ending with a slot digit is no slot component.
        const char last = name.back();
        // "Effect Delay 2" belongs to slot 2, which is list 1. Only the last character is read, so
        // a slot number has one digit.
        const int slot = last >= '0' && last <= '9' ? last - '0' : 0;
        if (slot < 1 || slot > mNbEffects)
            continue;
        // Child order sets the effect number: the third component of a slot answers to selector
        // index 2.
        mEffectLists[static_cast<size_t>(slot - 1)].push_back(record.child.get());
        record.child->setVisible(false);
        record.child->setAlwaysOnTop(true);
    }
    // The first swap needs to know what a slot held before it, so the starting values are recorded
    // before changes are let in.
    for (const uint32_t id : mSlotParamIds)
        if (const IParameterController* controller = ControllerOf(id))
            mLastValues[id] = controller->GetValue();
    mLoaded = true;
}

void Stomps::UpdateChildrenBounds()
{
    SmartComponent::UpdateChildrenBounds();
    // Loading leaves the effect components hidden, so this refresh is what first shows the
    // selected ones.
    if (!mEffectLists.empty())
        ParamChanged(kNoParamId);
}

// The first slot's component stands for the effect in the whole row, and only its direct children
// are reset. An index outside the list, such as -1, is ignored.
void Stomps::ResetEffect(int32_t effect)
{
    const std::vector<DeclarativeUI::SmartComponent*>& first = mEffectLists.front();
    if (effect < 0 || static_cast<size_t>(effect) >= first.size())
        return;
    for (const RecordedChild& record : first[static_cast<size_t>(effect)]->GetRecordedChildren())
        if (auto* bound = dynamic_cast<IViewControlled*>(record.child.get()))
            bound->ResetAllParams(true);
}

// Gives each empty slot the lowest-numbered effect that no slot holds, then resets the effects
// left over. With slots on items 0, 1 and 3, empty index 3 and four items, the third slot gets
// item 2, written as 2 / 3.
void Stomps::FillEmptySlots()
{
    for (const uint32_t id : mSlotParamIds)
    {
        IParameterController* controller = ControllerOf(id);
        if (controller == nullptr || IndexOf(id) != mEmptyIndex)
            continue;
        const int32_t count = controller->GetItemCount();
        for (int32_t j = 0; j < count; ++j)
        {
            if (j == mEmptyIndex || IsHeld(j))
                continue;
            const float value = NormalisedItem(j, count);
            // Recorded by hand, because ParamChanged ignores the write below while mWriting is
            // set.
            mLastValues[id] = value;
            mWriting = true;
            controller->SetValue(false, value);
            mWriting = false;
            ResetEffect(j);
            break;
        }
    }
    // The item count of the first slot's selector is taken for the whole row; without that
    // controller nothing more is reset.
    const IParameterController* first = ControllerOf(mSlotParamIds.front());
    const int32_t count = first != nullptr ? first->GetItemCount() : 0;
    for (int32_t j = 0; j < count; ++j)
        if (j != mEmptyIndex && !IsHeld(j))
            ResetEffect(j);
}

// The effect's switch is expected as the last recorded child of its component; if that child is no
// Button, nothing is switched.
void Stomps::SwitchOn(size_t slot, int32_t effect)
{
    const std::vector<DeclarativeUI::SmartComponent*>& list = mEffectLists[slot];
    if (effect < 0 || static_cast<size_t>(effect) >= list.size())
        return;
    DeclarativeUI::SmartComponent& component = *list[static_cast<size_t>(effect)];
    if (component.GetRecordedChildren().empty())
        return;
    if (auto* button = dynamic_cast<Button*>(component.GetChild(component.GetLastChildName(), false)))
        button->SetToggleState(true);
}

void Stomps::ShowSlots()
{
    // Hiding all of them first leaves at most one component visible per slot; a slot whose index
    // has no component stays blank.
    for (const auto& list : mEffectLists)
        for (DeclarativeUI::SmartComponent* component : list)
            component->setVisible(false);
    for (size_t s = 0; s < mSlotParamIds.size(); ++s)
    {
        const int32_t j = IndexOf(mSlotParamIds[s]);
        if (j >= 0 && static_cast<size_t>(j) < mEffectLists[s].size())
            mEffectLists[s][static_cast<size_t>(j)]->setVisible(true);
    }
}

// Handles a load bracket, a full refresh or a slot choice. If the slots hold items 1, 2 and 3 of
// four and the first is set to 2, the second gets the first's old value, 1 / 3, and mLastValues
// ends as 2 / 3, 1 / 3 and 1.
void Stomps::ParamChanged(uint32_t paramId)
{
    // The echoes of the selectors this view writes.
    if (!mLoaded || mWriting)
        return;
    if (mStartParamId == paramId)
    {
        mLoading = true;
    }
    else if (mStopParamId == paramId)
    {
        mLoading = false;
        FillEmptySlots();
        ShowSlots();
        return;
    }
    // A full refresh (a resize) shows the slots as they are: the slots
    // would otherwise stay empty from the load until the first choice.
    if (paramId == kNoParamId)
        ShowSlots();
    const auto found = std::find(mSlotParamIds.begin(), mSlotParamIds.end(), paramId);
    if (found == mSlotParamIds.end())
        return;
    // The position among the selector ids is also the index into mEffectLists.
    const auto slot = static_cast<size_t>(found - mSlotParamIds.begin());
    const int32_t effect = IndexOf(paramId);
    IParameterController* controller = ControllerOf(paramId);
    if (controller == nullptr)
        return;
    if (!controller->IsBusy() && !mLoading)
        SwitchOn(slot, effect);
    const float value = controller->GetValue();
    // The empty index is exempt from swapping, so more than one slot can be empty.
    if (effect != mEmptyIndex)
        for (auto& [other, last] : mLastValues)
        {
            if (other == paramId || IndexOf(other) != effect)
                continue;
            // The other slot takes what this one held before.
            last = mLastValues[paramId];
            if (IParameterController* swapped = ControllerOf(other))
            {
                mWriting = true;
                swapped->SetValue(false, last);
                mWriting = false;
            }
        }
    // Stored only after the swap, which needs the old value under this id.
    mLastValues[paramId] = value;
    ShowSlots();
}

} // namespace Brenvik::JuceBrenvikLib
