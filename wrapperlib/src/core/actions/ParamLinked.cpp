/*
 * Keeps a group of parameters at the same value, or at 1 minus it for entries marked as reversed.
 * Create checks the whole element first, then registers listeners, stores the master of each
 * reversed slot parameter and enters the ids in the context. A change arrives in OnParamChanged,
 * which drops the echoes of its own writes and then either switches the link on or off or hands
 * the value to Propagate. An optional link parameter decides whether the group follows at all, and
 * while a preset loads only master entries are passed on. mPropagating and mLinkActive carry the
 * state between these calls.
 */
#include "wrapperlib/src/core/actions/ParamLinked.h"

#include <algorithm>
#include <utility>

#include "basictools/CException.h"
#include "basictools/xml/XMLAttributes.h"
#include "wrapperlib/src/core/VST3/BaseController.h"
#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"
#include "wrapperlib/src/model/Params/ParamIds.h"
#include "wrapperlib/src/model/Params/ParameterDescriptors.h"

namespace Brenvik::WrapperLib
{

namespace
{

// Change sources whose propagation opens no edit gesture: silent, values
// re-applied after a load, and the mapping layer.

bool ReadFlag(const XmlNode& element, const char* name)
{
    const XmlAttribute* attribute = ActionReader::Find(element, name);
    return attribute != nullptr && ParseBoolAttributeValue(ValueOf(attribute), name, NameOf(&element));
}

// The parameter's value as a float; data logs and counts as 0.
float CurrentFloat(BaseController& controller, uint32_t id)
{
    const BaseParameter* parameter = controller.GetParameters().GetParameter(id);
    return parameter != nullptr ? parameter->GetValue().GetFloat() : 0.0f;
}

} // namespace

std::unique_ptr<IParamAction> ParamLinked::Create(const XmlNode& element, const std::string& tag,
                                                  const ParamNameToId& nameToId, BaseController* controller,
                                                  ActionsContext& context)
{
    if (const XmlAttribute* off = ActionReader::Find(element, "halvec"))
    {
        // A true value disables the element: Create returns null without having read or registered
        // anything, so callers must accept a null action.
        if (ParseBoolAttributeValue(ValueOf(off), "halvec", tag))
            return nullptr;
    }
    ActionReader reader(context, nameToId);

    uint32_t linkParam = kNoLinkParam;
    if (const XmlAttribute* link = ActionReader::Find(element, "link"))
    {
        const std::string name = reader.Expand(ValueOf(link));
        linkParam = reader.Resolve(name);
        if (linkParam == kInvalidParamId)
            BRENVIK_THROW("[ParamLinked] Unknown link param " + name);
        if (controller != nullptr)
        {
            // The link parameter is read as a plain number, on when above 0, so discrete
            // parameters and those with an item list are refused. Without a controller there is no
            // descriptor to check.
            const ParamDescriptor& descriptor = controller->GetParamDescriptorById(linkParam);
            const bool listed = descriptor.mItemList != nullptr && !descriptor.mItemList->mNames.empty();
            if (!descriptor.mDefaultValue.IsFloat() || descriptor.mIsDiscrete || listed)
                BRENVIK_THROW("[ParamLinked] Link param must be a float param");
        }
    }
    bool unidirectional = false;
    if (const XmlAttribute* attribute = ActionReader::Find(element, "unidirectional"))
        unidirectional = reader.ReadBool(ValueOf(attribute), "unidirectional", tag);

    std::vector<LinkedParamEntry> entries;
    // Master links are written once the whole element is accepted.
    std::vector<std::pair<uint32_t, uint32_t>> masterLinks;
    for (const XmlNode* child = element.first_node(); child != nullptr; child = child->next_sibling())
    {
        if (child->type() != rapidxml::node_element)
            continue;
        if (NameOf(child) != "param")
            BRENVIK_THROW("[ParamLinked] Unknown node " + std::string(NameOf(child)));
        const std::string name = reader.Expand(ActionReader::Required(*child, "name"));
        const bool reversed = ReadFlag(*child, "reverse");
        const bool master = ReadFlag(*child, "master");
        const uint32_t id = reader.Resolve(name);
        if (id == kInvalidParamId)
            BRENVIK_THROW("[ParamLinked] Unknown param " + name);

        // The internal flag is masked out so that only the remaining number counts. Ids from
        // kParamIdsPerSlot upwards belong to a slot and face extra rules only when reversed; lower
        // ones must be internal parameters.
        if ((id & ~kInternalParamFlag) >= kParamIdsPerSlot)
        {
            if (reversed)
            {
                if (GetSlotOfParamId(id) >= InternalParamIds::kSlotCount)
                    BRENVIK_THROW("[ParamLinked] Reversed param " + name + " lies in no slot");
                if (controller != nullptr)
                {
                    // A reversed slot parameter must be neither transmitted nor automatable.
                    const ParamDescriptor& descriptor = controller->GetParamDescriptorById(id);
                    if (descriptor.mTransmission != kNotTransmitted)
                        BRENVIK_THROW(
                            "Reversed ParamLinked must be used with vst non transmitted to processor only");
                    if ((descriptor.mVstFlags & kVstCanAutomate) != 0)
                        BRENVIK_THROW("Reversed ParamLinked must be used with vst non automatable only");
                }
                // entries holds only the children read so far, so the master has to stand before
                // the reversed parameter in the XML. A master flag on the reversed child itself
                // does not help, since that child is added further down.
                const auto firstMaster =
                    std::find_if(entries.begin(), entries.end(),
                                 [](const LinkedParamEntry& entry) { return entry.mMaster; });
                if (firstMaster == entries.end())
                    BRENVIK_THROW("Reversed ParamLinked must be associated with a master parameter");
                // SwitchLink writes one value to all entries without inverting it, so a reversed
                // entry cannot be combined with a link parameter. The other branch has the same
                // rule.
                if (linkParam != kNoLinkParam)
                    BRENVIK_THROW("[ParamLinked] reverse and link_param does not work well together");
                masterLinks.emplace_back(id, firstMaster->mId);
            }
        }
        else
        {
            if (!IsInternalParamId(id))
                BRENVIK_THROW("ParamLinked must be used with internal parameters only");
            if (reversed && linkParam != kNoLinkParam)
                BRENVIK_THROW("[ParamLinked] reverse and link_param does not work well together");
        }
        // Two links over one parameter would answer each other.
        if (context.mLinkedParams.count(id) != 0)
            BRENVIK_THROW("[ParamLinked] Param " + name + " is already linked by another param_linked");
        entries.push_back({id, reversed, master});
    }
    if (entries.empty())
        BRENVIK_THROW("[ParamLinked] Found no parameters to link ");

    std::unique_ptr<ParamLinked> linked(
        new ParamLinked(linkParam, std::move(entries), controller, unidirectional));
    if (controller != nullptr)
    {
        if (linkParam != kNoLinkParam)
            ListenToParam(*controller, linkParam, *linked);
        // Every entry is listened to, not only masters; OnParamChanged decides which changes
        // count.
        for (const LinkedParamEntry& entry : linked->mEntries)
            ListenToParam(*controller, entry.mId, *linked);
        for (const auto& [reversedId, masterId] : masterLinks)
        {
            // The relation is kept in the descriptor tables of the instrument in the parameter's
            // slot, addressed by the index within that slot, while the master is stored with its
            // full id.
            ParameterDescriptors* tables = ParameterDescriptors::FindDescriptors(static_cast<uint32_t>(
                controller->GetParameters().GetSlotInstrumentId(GetSlotOfParamId(reversedId))));
            if (tables == nullptr || !tables->SetInvertedLink(GetInSlotIndex(reversedId), masterId))
                BRENVIK_THROW("[ParamLinked] Reversed param " + std::to_string(reversedId) +
                              " has no descriptor");
        }
    }
    // The ids are entered last, so an element that threw on the way blocks none of its parameters
    // for a later param_linked.
    for (const LinkedParamEntry& entry : linked->mEntries)
        context.mLinkedParams.insert(entry.mId);
    return linked;
}

bool ParamLinked::IsPresetLoading() const
{
    // Without a preset manager no load can be running. The controller must not be null here, which
    // OnParamChanged has checked before it calls.
    const PresetManager* presets = mController->GetPresetManager();
    return presets != nullptr && presets->IsPresetLoading();
}

bool ParamLinked::HasMasterEntry(uint32_t id) const
{
    return std::any_of(mEntries.begin(), mEntries.end(),
                       [id](const LinkedParamEntry& entry) { return entry.mId == id && entry.mMaster; });
}

void ParamLinked::OnParamChanged(uint32_t id, const ParamValue& value, ParamSource source)
{
    // While a change of A is passed on, the group's own write to B is reported here with B's id
    // and dropped. A new change of A itself still gets through, so a listener that corrects A
    // meanwhile is followed.
    if (mController == nullptr || (mPropagating && *mPropagating != id))
        return;
    if (mUnidirectional)
    {
        // In one-way mode an entry that is no master may change freely without affecting the
        // others. A link parameter outside the group is not found here and keeps working.
        const auto first = std::find_if(mEntries.begin(), mEntries.end(),
                                        [id](const LinkedParamEntry& entry) { return entry.mId == id; });
        if (first != mEntries.end() && !first->mMaster)
            return;
    }
    const ActionNestingScope scope(id);
    if (!scope.Entered())
        return;
    // The outer id is kept because calls can nest for the same parameter. The destructor of
    // restore puts it back on every way out, exceptions included; otherwise the group would stay
    // deaf to all other ids.
    const std::optional<uint32_t> outer = std::exchange(mPropagating, id);
    struct Restore
    {
        std::optional<uint32_t>& propagating;
        std::optional<uint32_t> outer;
        ~Restore() { propagating = outer; }
    } restore{mPropagating, outer};

    if (IsPresetLoading())
    {
        // During a load the switch is only noted. Going through SwitchLink would copy the first
        // entry's value over the others.
        if (id == mLinkParam)
            mLinkActive = value.IsFloat() && value.GetFloat() > 0.0f;
        if (!HasMasterEntry(id))
            return;
    }
    if (id == mLinkParam)
        SwitchLink(value, source);
    else if (mLinkActive)
        Propagate(id, value, source);
}

void ParamLinked::SwitchLink(const ParamValue& value, ParamSource source)
{
    if (!value.IsFloat())
    {
        // Called only for its log entry; a data value then counts as switched off.
        value.GetFloat(); // logs the data value
        mLinkActive = false;
        return;
    }
    const bool on = value.GetFloat() > 0.0f;
    // Only a crossing between off and on matters: moving the link parameter from 0.3 to 0.6 writes
    // nothing.
    if (on == mLinkActive)
        return;
    mLinkActive = on;
    if (!on)
        return;
    // On switching on, the first entry in the XML sets the value for the whole group, whichever
    // entry was changed last.
    const float first = CurrentFloat(*mController, mEntries.front().mId);
    for (const LinkedParamEntry& entry : mEntries)
    {
        mController->BeginEdit(ParamSource::kController, entry.mId);
        mController->SetParamValueFromSource(source, entry.mId, ParamValue(first));
        mController->EndEdit(ParamSource::kController, entry.mId);
    }
}

void ParamLinked::Propagate(uint32_t id, const ParamValue& value, ParamSource source)
{
    bool reversed = false;
    for (const LinkedParamEntry& entry : mEntries)
    {
        if (entry.mId == id)
            reversed = entry.mReversed;
    }
    // Silent changes, instrument changes, mapping changes and work done while the parameters are
    // busy open no edit gesture; other sources get a begin and end around each write.
    const bool gestures = !(mController->GetParameters().IsBusy() || source == ParamSource::kSilent ||
                            source == ParamSource::kInstrumentChange || source == ParamSource::kMapping);
    const float changed = value.GetFloat();
    for (const LinkedParamEntry& entry : mEntries)
    {
        if (entry.mId == id)
            continue;
        if (gestures)
            mController->BeginEdit(ParamSource::kController, entry.mId);
        // Inverted only if exactly one of the two is reversed: 0.3 on a normal entry gives 0.7 on
        // a reversed one, and 0.7 there gives 0.3 back. Two reversed entries share the plain
        // value.
        ParamValue target(entry.mReversed != reversed ? 1.0f - changed : changed);
        mController->GetParameters().SetParamValue(source, entry.mId, target);
        if (gestures)
            mController->EndEdit(ParamSource::kController, entry.mId);
    }
}

void ParamLinked::Resynchronize()
{
    if (mController == nullptr)
        return;
    // Each value is read just before its turn, so later entries see what earlier ones passed on.
    // With A = 0.2 and B = 0.8 linked both ways, A's turn sets B to 0.2, and B's turn then repeats
    // 0.2 instead of bringing back 0.8.
    for (size_t k = 0; k < mEntries.size(); ++k)
    {
        const uint32_t id = mEntries[k].mId;
        OnParamChanged(id, ParamValue(CurrentFloat(*mController, id)), ParamSource::kInstrumentChange);
    }
}

} // namespace Brenvik::WrapperLib
