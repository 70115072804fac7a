/*
 * Create reads the element in two passes, slots before types, because a type's values are resolved
 * once per slot through that slot's prefix. The outcome is a table in each slot: per item of its
 * type parameter, a list of parameter ids and values. The starter then listens to the type
 * parameters. OnParamChanged keeps track of the item shown, Suspended holds back changes that are
 * not the musician's own choice, and Apply writes the chosen list within one undo step.
 */
#include "morv/src/controller/EffectStartingValues.h"

#include <algorithm>

#include "basictools/CException.h"
#include "wrapperlib/src/core/VST3/BaseController.h"
#include "wrapperlib/src/core/VST3/Undo/UndoSystem.h"
#include "wrapperlib/src/core/actions/ActionReader.h"
#include "wrapperlib/src/core/actions/ParamReseter.h"
#include "wrapperlib/src/model/Params/ParamDescriptor.h"
#include "wrapperlib/src/model/Params/ParamIds.h"

namespace Brenvik::Morv
{

using WrapperLib::ActionReader;
using WrapperLib::ParamSource;

namespace
{

// A descriptor without an item list yields a shared empty one, so callers test for empty instead
// of null. The reference to it stays valid for the whole run.
const std::vector<std::string>& ItemNames(const WrapperLib::ParamDescriptor& descriptor)
{
    static const std::vector<std::string> kNone;
    return descriptor.mItemList != nullptr ? descriptor.mItemList->mNames : kNone;
}

// A name can fail twice: it may not resolve, or its id may not be among the controller's
// parameters. Ids that come back from here are looked up later without another check.
uint32_t RequireParam(const ActionReader& reader, WrapperLib::BaseController& controller,
                      const std::string& name)
{
    const uint32_t id = reader.Resolve(name);
    if (id == WrapperLib::kInvalidParamId || controller.GetParameters().GetParameter(id) == nullptr)
        BRENVIK_THROW("[EffectStartingValues] unknown param " + name);
    return id;
}

} // namespace

std::unique_ptr<WrapperLib::IParamAction>
EffectStartingValues::Create(const XmlNode& element, const std::string& tag,
                             const WrapperLib::ParamNameToId& nameToId,
                             WrapperLib::BaseController* controller, WrapperLib::ActionsContext& context)
{
    if (controller == nullptr)
        BRENVIK_THROW("[EffectStartingValues] no controller");
    ActionReader reader(context, nameToId);
    std::unique_ptr<EffectStartingValues> starter(new EffectStartingValues(controller));
    // The attribute is optional, but a name given there must resolve.
    if (const XmlAttribute* enable = ActionReader::Find(element, "enable"))
        starter->mEnableId = RequireParam(reader, *controller, reader.Expand(ValueOf(enable)));

    // Runs parallel to mSlots: prefixes[s] belongs to mSlots[s]. The prefixes are needed only
    // while reading, so they are not kept in the slot.
    std::vector<std::string> prefixes;
    reader.ForEachChild(
        element, "slot", true,
        [&](const XmlNode& child)
        {
            Slot slot;
            slot.typeId =
                RequireParam(reader, *controller, reader.Expand(ActionReader::Required(child, "type", tag)));
            const WrapperLib::ParamDescriptor& type = controller->GetParamDescriptorById(slot.typeId);
            if (!type.mIsDiscrete || ItemNames(type).empty())
                BRENVIK_THROW("[EffectStartingValues] type must be a list: " + type.mName);
            // One list per item, empty at first. A type that the element never mentions keeps its
            // empty list, and choosing it sets nothing.
            slot.starts.resize(ItemNames(type).size());
            // Starts from the item currently set, so a first notification that repeats it does not
            // count as a choice.
            slot.lastType = WrapperLib::DiscreteItemIndex(
                slot.starts.size(), controller->GetParameters().GetParamFloatValue(slot.typeId));
            starter->mSlots.push_back(std::move(slot));
            prefixes.push_back(reader.Expand(ActionReader::Required(child, "prefix", tag)));
        });
    if (starter->mSlots.empty())
        BRENVIK_THROW("[EffectStartingValues] no slot");

    reader.ForEachChild(
        element, "type", true,
        [&](const XmlNode& child)
        {
            const std::string name = reader.Expand(ActionReader::Required(child, "name", tag));
            // Points into the slots' tables. That holds because mSlots and each starts vector have
            // their final size by now; only the inner lists still grow.
            std::vector<std::vector<Start>*> lists;
            for (Slot& slot : starter->mSlots)
            {
                const std::vector<std::string>& items =
                    ItemNames(controller->GetParamDescriptorById(slot.typeId));
                // The position in the list is the item's index. Each slot is searched separately,
                // as the same name may stand at another index there; a name missing from one slot
                // is refused.
                const auto item = std::find(items.begin(), items.end(), name);
                if (item == items.end())
                    BRENVIK_THROW("[EffectStartingValues] no type " + name);
                lists.push_back(&slot.starts[static_cast<size_t>(item - items.begin())]);
            }
            reader.ForEachChild(
                child, "param", true,
                [&](const XmlNode& param)
                {
                    const std::string suffix = reader.Expand(ActionReader::Required(param, "name", tag));
                    for (size_t s = 0; s < lists.size(); ++s)
                    {
                        // One "param" child gives an entry in each slot: with two slots, the
                        // suffix is joined to both prefixes and two ids are stored. The reset
                        // value is read per slot too, against that parameter's own descriptor.
                        const uint32_t id = RequireParam(reader, *controller, prefixes[s] + suffix);
                        const WrapperLib::ParamDescriptor& descriptor =
                            controller->GetParamDescriptorById(id);
                        if (!descriptor.mDefaultValue.IsFloat())
                            BRENVIK_THROW("[EffectStartingValues] not a float param: " + descriptor.mName);
                        lists[s]->push_back(
                            {id, WrapperLib::ParamReseter::ReadFloatResetValue(descriptor, param, reader)});
                    }
                });
        });

    // Listening begins only once everything has been read, so a throw above leaves no listener
    // behind.
    for (const Slot& slot : starter->mSlots)
        WrapperLib::ListenToParam(*controller, slot.typeId, *starter);
    return starter;
}

// Slot or type numbers beyond the tables give the same empty answer as a type without values.
const std::vector<EffectStartingValues::Start>& EffectStartingValues::GetStarts(size_t slot,
                                                                                size_t type) const
{
    static const std::vector<Start> kNone;
    if (slot >= mSlots.size() || type >= mSlots[slot].starts.size())
        return kNone;
    return mSlots[slot].starts[type];
}

bool EffectStartingValues::Suspended(ParamSource source) const
{
    // Only the musician's own choice in the editor: a host's, a preset's or
    // an undo's type comes with the values that belong to it.
    return !WrapperLib::IsEditorSource(source) || mController->GetParameters().IsBusy() ||
           mController->GetHostState().IsApplyingState() || mController->GetHostState().IsApplyingPreset() ||
           mController->GetUndo().GetUndoSystem().IsBusy();
}

void EffectStartingValues::OnParamChanged(uint32_t id, const WrapperLib::ParamValue& value,
                                          ParamSource source)
{
    // The loop goes on after a match, so slots that share a type parameter each get their values.
    for (Slot& slot : mSlots)
    {
        if (slot.typeId != id)
            continue;
        // The same conversion as in Create, so both indices can be compared. Create refused empty
        // lists, so there is at least one item.
        const size_t type = WrapperLib::DiscreteItemIndex(slot.starts.size(), value.GetFloat());
        const bool chosen = type != slot.lastType;
        // Remembered even when the change is suspended. If a preset moves the type from item 1 to
        // item 3, no values are written, and picking 3 again afterwards does nothing, while
        // picking 1 counts as a choice.
        slot.lastType = type;
        if (chosen && !Suspended(source))
            Apply(slot, type);
    }
}

void EffectStartingValues::Apply(const Slot& slot, size_t type)
{
    const std::vector<Start>& starts = slot.starts[type];
    // Leaves before the enable parameter is touched: a type without values does not turn the
    // effects on either.
    if (starts.empty())
        return;
    const WrapperLib::ActionNestingScope scope(slot.typeId);
    // Checked before the undo step is opened, so leaving here has nothing to close.
    if (!scope.Entered())
        return;
    // The values join the choice's undo step; each is a whole gesture for
    // the host, which plays it back to the engine.
    WrapperLib::UndoSystem& undo = mController->GetUndo().GetUndoSystem();
    // Only the call that opened the step may end it. A step that was already open stays open for
    // its owner.
    const bool ownTransaction = !undo.IsTransactionOpen();
    if (ownTransaction)
        undo.OpenTransaction();
    const auto set = [this](uint32_t id, float target)
    {
        // A parameter already at its target gets no write, and so no gesture.
        if (mController->GetParameters().GetParamFloatValue(id) != target)
            mController->SetParamValueFromSource(ParamSource::kCompleteEdit, id,
                                                 WrapperLib::ParamValue(target));
    };
    for (const Start& start : starts)
        set(start.id, start.value);
    // Below one half counts as off: 0.0 becomes 1.0, while 0.5 stays as it is. This comes last, so
    // the effects go on with their starting values already set.
    if (mEnableId != WrapperLib::kInvalidParamId &&
        mController->GetParameters().GetParamFloatValue(mEnableId) < 0.5f)
        set(mEnableId, 1.0f);
    if (ownTransaction)
        undo.EndTransaction(false);
}

} // namespace Brenvik::Morv
