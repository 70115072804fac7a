#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "basictools/log/CLog.h"
#include "wrapperlib/src/core/GUI/IGuiParamManager.h"
#include "wrapperlib/src/core/Macros/ParamMappingMgr.h"
#include "wrapperlib/src/core/Macros/ParamMappingMgrInternal.h"
#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"
#include "wrapperlib/src/core/actions/ISamplesManager.h"
#include "wrapperlib/src/model/Params/BaseParameter.h"
#include "wrapperlib/src/model/Params/ParamIds.h"
#include "wrapperlib/src/model/Params/ParameterDescriptors.h"
#include "wrapperlib/src/model/VST3/IUndoSystem.h"

namespace Brenvik::WrapperLib
{
namespace
{

bool MappingSlotOf(uint32_t id, uint32_t& slot)
{
    return ParameterDescriptors::GetSlotIdFromParamId(ParamMappingMgr::kSlotCount, id, slot);
}

// A test value of -1 is a test that is not given.
bool IsTestGiven(float test)
{
    return test != -1.0f;
}

} // namespace

void ParamMappingMgr::WriteMappingParam(int32_t id, float value)
{
    if (id != -1)
        mParams.SetParamValueFromSource(ParamSource::kMapping, static_cast<uint32_t>(id), ParamValue(value));
}

bool ParamMappingMgr::IsListenedInCurrentSlot(uint32_t id) const
{
    return mCurrentSlot < kSlotCount &&
           mSlotStates[mCurrentSlot].listenedParamIds.count(static_cast<int32_t>(id)) != 0;
}

bool ParamMappingMgr::ReachesSource(uint32_t from, uint32_t source, uint32_t depth) const
{
    if (from == source || depth >= kMaxChainDepth)
        return true;
    for (uint32_t s = 0; s < kSlotCount; ++s)
    {
        const auto found = mSlotStates[s].sources.find(from);
        if (found == mSlotStates[s].sources.end())
            continue;
        for (uint64_t n = 0; n < found->second.nbMapping; ++n)
        {
            int32_t next = -1;
            if (GetMappedTarget(from, found->second, next, n) &&
                ReachesSource(static_cast<uint32_t>(next), source, depth + 1))
                return true;
        }
        return false;
    }
    return false;
}

bool ParamMappingMgr::GetMappingAt(uint32_t sourceId, uint64_t n, int32_t& holderId, TargetMapping& mapping,
                                   MappingPositionRef& ref)
{
    uint32_t slot = 0;
    if (mWorkingSlot >= kSlotCount || !MappingSlotOf(sourceId, slot))
        return false;
    const auto found = mSlotStates[slot].sources.find(sourceId);
    if (found == mSlotStates[slot].sources.end() || n >= found->second.nbMapping ||
        found->second.mappedParamDef == nullptr)
        return false;
    auto& families = mSlotStates[mWorkingSlot].families;
    const auto family = families.find(found->second.mappedParamDef->name);
    if (family == families.end())
        return false;
    MappingEntry& entry = family->second;
    uint64_t seen = 0;
    for (size_t p = 0; p < entry.sourceIds.size(); ++p)
    {
        if (entry.sourceIds[p] != static_cast<int32_t>(sourceId) || seen++ != n)
            continue;
        holderId = entry.holderParamIds.at(p);
        if (p < entry.amountParamIds.size())
            MappingDetail::FillTargetMapping(entry, p, mapping);
        else
        {
            mapping.sourceId = entry.sourceIds[p];
            mapping.amountParamId = -1;
        }
        ref = {&entry, p};
        return true;
    }
    return false;
}

std::vector<uint32_t> ParamMappingMgr::GetParamsMappedTo(uint32_t paramId) const
{
    std::vector<uint32_t> sources;
    uint32_t slot = 0;
    if (!MappingSlotOf(paramId, slot))
        return sources;
    for (const auto& [source, info] : mSlotStates[slot].sources)
    {
        for (uint64_t i = 0; i < info.nbMapping; ++i)
        {
            int32_t target = -1;
            if (GetMappedParamIdAt(source, target, i) && target == static_cast<int32_t>(paramId))
                sources.push_back(source);
        }
    }
    return sources;
}

void ParamMappingMgr::BuildMappedParamName(uint32_t paramId, std::string& name, std::string& prefix,
                                           uint32_t depth)
{
    const ParamDescriptor& descriptor = mParams.GetParamDescriptorById(paramId);
    // Without a name from the mapping data, the title the host shows.
    const std::string& title = descriptor.mDisplayName.empty() ? descriptor.mName : descriptor.mDisplayName;
    name = title;
    uint32_t slot = 0;
    if (!MappingSlotOf(paramId, slot))
        return;
    int32_t instrument = mSlotStates[slot].instrumentId;
    if (instrument < 0 || instrument >= static_cast<int32_t>(kMappingInstrumentCount))
    {
        BRENVIK_LOG_AT("parameters", kLogError, "no mapping data for instrument ", instrument);
        instrument = 0;
    }
    const ParamMappingInstrumentData& data =
        mConfig.GetInstrumentDefaultParams()[static_cast<size_t>(instrument)];
    const auto resolve = [&](const std::string& text) -> std::optional<uint32_t>
    {
        const std::optional<uint32_t> index =
            ParameterDescriptors::FindParamIdByName(static_cast<uint32_t>(instrument), text);
        if (!index)
            return std::nullopt;
        return MakeParamId(slot, *index);
    };

    const DisplayNameDef* display = nullptr;
    for (const DisplayNameDef& candidate : data.displays)
    {
        if (candidate.param != descriptor.mName)
            continue;
        bool holds = candidate.condParam.empty();
        if (const std::optional<uint32_t> condition = holds ? std::nullopt : resolve(candidate.condParam))
        {
            const ParamInterface& param = mParams.GetConstParamInterface(*condition);
            const auto items = static_cast<int32_t>(param.GetItemCount());
            holds =
                param.IsDiscrete() && items > 0 &&
                MappingDetail::ItemIndex(param.GetValue().GetFloat(), items) == candidate.condDiscreteValue;
        }
        if (holds)
        {
            display = &candidate;
            break;
        }
    }
    bool fromDisplay = true;
    for (const ParamNameDef& definition : data.paramNames)
    {
        if (resolve(definition.name) != paramId)
            continue;
        const std::optional<uint32_t> text = resolve(definition.displayParamName);
        if (!text)
        {
            fromDisplay = false;
            break;
        }
        const std::string shown =
            MappingDetail::ReadTextValue(mParams.GetConstParamInterface(*text).GetValue());
        if (!shown.empty())
            name = shown;
        return;
    }
    if (fromDisplay && display != nullptr)
    {
        name = display->displayName;
        return;
    }

    if (!descriptor.HasMappingRole(MappingRole::kMappable))
        return;
    const auto source = mSlotStates[slot].sources.find(paramId);
    if (source == mSlotStates[slot].sources.end())
        return;
    if (source->second.nbMapping < 2)
    {
        int32_t target = -1;
        if (depth >= kMaxChainDepth || !GetMappedParamIdAt(paramId, target, 0))
        {
            name.clear();
            return;
        }
        uint32_t targetSlot = 0;
        if (source->second.mappedParamDef != nullptr &&
            MappingSlotOf(static_cast<uint32_t>(target), targetSlot))
            prefix += source->second.mappedParamDef->slotPrefixes[targetSlot];
        BuildMappedParamName(static_cast<uint32_t>(target), name, prefix, depth + 1);
        return;
    }
    if (mWorkingSlot >= kSlotCount)
        return;
    const SlotMappingState& working = mSlotStates[mWorkingSlot];
    const auto macro =
        std::find(working.macroParamIds.begin(), working.macroParamIds.end(), static_cast<int32_t>(paramId));
    if (macro != working.macroParamIds.end())
    {
        const auto position = static_cast<size_t>(macro - working.macroParamIds.begin());
        name = position < working.macroNames.size() ? working.macroNames[position] : std::string();
        if (name.empty())
            name = title;
    }
}

std::string ParamMappingMgr::GetMappedParamDisplayName(uint32_t paramId, bool withPrefix)
{
    if (paramId == kInvalidParamId)
        return {};
    std::string name;
    std::string prefix;
    BuildMappedParamName(paramId, name, prefix);
    if (!withPrefix)
        return name;
    return name.empty() ? std::string() : prefix + name;
}

void ParamMappingMgr::UpdateMappedParamName(uint32_t id, uint32_t depth)
{
    if (id == kInvalidParamId || depth >= kMaxChainDepth)
        return;
    mParams.SetParamTitle(id, GetMappedParamDisplayName(id, true));
    TargetMappingList mappings;
    GetMappingsForParam(id, mappings);
    for (const TargetMapping& mapping : mappings)
    {
        if (mapping.sourceId != -1 && mapping.amountParamId == -1)
            UpdateMappedParamName(static_cast<uint32_t>(mapping.sourceId), depth + 1);
    }
}

void ParamMappingMgr::ResetMappingParams(const TargetMapping& mapping)
{
    if (mapping.amountParamId == -1)
        return;
    WriteMappingParam(mapping.amountParamId, 1.0f);
    WriteMappingParam(mapping.baseValueParamId, 0.0f);
    WriteMappingParam(mapping.totalValueParamId, 0.0f);
    WriteMappingParam(mapping.minValueParamId, 0.0f);
    WriteMappingParam(mapping.maxValueParamId, 1.0f);
    const MappingEnvelope& envelope = mapping.envelope;
    // An envelope of fewer than two points has no identity line to draw.
    if (envelope.positionParamIds.count < 2 || envelope.levelParamIds.count < 2)
        return;
    WriteMappingParam(envelope.positionParamIds.items[0], 0.0f);
    WriteMappingParam(envelope.levelParamIds.items[0], 0.0f);
    WriteMappingParam(envelope.positionParamIds.items[1], 1.0f);
    WriteMappingParam(envelope.levelParamIds.items[1], 1.0f);
    WriteMappingParam(envelope.stepsParamId, 1.0f / static_cast<float>(envelope.positionParamIds.count));
}

void ParamMappingMgr::SetMappedParameterModel(uint32_t sourceId, uint32_t destinationId, int32_t index)
{
    uint32_t slot = 0;
    MappingSlotOf(sourceId, slot);
    if (slot >= kSlotCount)
        return;
    const auto found = mSlotStates[slot].sources.find(sourceId);
    if (found == mSlotStates[slot].sources.end())
        return;
    const SourceInfo info = found->second;
    const uint64_t count = info.nbMapping;
    if (index >= 0 ? count <= static_cast<uint64_t>(index) : count != 1)
        return;
    const uint64_t position = index < 0 ? 0 : static_cast<uint64_t>(index);
    int32_t offset = info.slot < 0 ? static_cast<int32_t>(mWorkingSlot) : info.slot;
    if (info.mappedParamDef != nullptr && info.mappedParamDef->destSlot != -1)
        offset = info.mappedParamDef->destSlot;

    const auto destination = static_cast<int32_t>(destinationId);
    // Preset data or a user's pick must not close a loop of mappings.
    if (destination != -1 && ReachesSource(destinationId, sourceId))
    {
        BRENVIK_LOG("macro", kLogWarning, "Mapping of ", sourceId, " to ", destinationId,
                    " refused: it leads back to its source");
        return;
    }

    int32_t holder = -1;
    TargetMapping mapping;
    MappingPositionRef ref;
    if (!GetMappingAt(sourceId, position, holder, mapping, ref))
        return;
    const PublishScope publish(*this);
    mSlotStateChanged = true;
    int32_t old = MappingDetail::ReadHolderValue(
        mParams.GetConstParamInterface(static_cast<uint32_t>(holder)).GetValue());
    if (old != -1 && offset != kAnySlot)
        old += offset * static_cast<int32_t>(kParamIdsPerSlot);

    JuceBrenvikLib::IUndoSystem* undo = mPresetManager != nullptr ? mPresetManager->GetUndoSystem() : nullptr;
    if (undo != nullptr && !undo->IsBusy() && old != destination)
    {
        const std::string description = mParams.GetParamDescriptorById(sourceId).mDisplayName + " : " +
                                        GetMappedParamDisplayName(static_cast<uint32_t>(old), true) +
                                        " --> " + GetMappedParamDisplayName(destinationId, true);
        // Replaying a step selects its source again, as assigning it did.
        const auto apply = [this, sourceId, position](int32_t target)
        {
            SetMappedParameterModel(sourceId, static_cast<uint32_t>(target), static_cast<int32_t>(position));
            SelectAssignTarget(static_cast<int32_t>(sourceId), /*publish=*/true);
            return true;
        };
        undo->AddLambdaChange([apply, destination] { return apply(destination); },
                              [apply, old] { return apply(old); }, description);
    }

    SetMapping(static_cast<uint32_t>(holder), offset, destination, *ref.entry, ref.position);

    if (old != -1)
    {
        const auto oldId = static_cast<uint32_t>(old);
        const float current = mParams.GetConstParamInterface(oldId).GetValue().GetFloat();
        if (count < 2)
            mParams.SetParamValueFromSource(ParamSource::kMappedTarget, oldId,
                                            ParamValue(GetOrAddBaseValue(oldId, mBaseValues, current)));
        else
        {
            ResetMappingParams(mapping);
            SetMappedParamBaseValue(ParamSource::kController, oldId, ParamValue(current));
        }
    }

    if (destination != -1)
    {
        if (mWorkingSlot < kSlotCount &&
            mSlotStates[mWorkingSlot].listenedParamIds.insert(destination).second)
            mParams.RegisterParamListener(destinationId, this);
        const float current = mParams.GetConstParamInterface(destinationId).GetValue().GetFloat();
        if (count < 2)
            mParams.SetParamValueFromSource(
                ParamSource::kMappedTarget, destinationId,
                ParamValue(GetOrAddBaseValue(destinationId, mBaseValues, current)));
        else
        {
            // One destination, one mapping slot: the others that point at it let go.
            const ParamInterface* edited = mParams.GetConstInternalParamInterface(kInternalMacroEdited, 0);
            const uint64_t macros = edited != nullptr ? edited->GetItemCount() : 0;
            for (uint32_t s = 0; s < kSlotCount; ++s)
            {
                for (uint64_t m = 0; m < macros; ++m)
                {
                    const MappingEntry* entry = &FindOrAddMacroEntry(mSlotStates[s], m);
                    for (size_t j = 0; j < entry->holderParamIds.size(); ++j)
                    {
                        if (j < entry->sourceIds.size() &&
                            entry->sourceIds[j] == static_cast<int32_t>(sourceId) && j == position)
                            continue;
                        int32_t held = MappingDetail::ReadHolderValue(
                            mParams.GetConstParamInterface(static_cast<uint32_t>(entry->holderParamIds[j]))
                                .GetValue());
                        if (held != -1 && mSlotStates[s].slot != kAnySlot)
                            held += mSlotStates[s].slot * static_cast<int32_t>(kParamIdsPerSlot);
                        if (held == destination && j < entry->sourceIds.size())
                        {
                            SetMappedParameterModel(static_cast<uint32_t>(entry->sourceIds[j]),
                                                    kInvalidParamId, static_cast<int32_t>(j));
                        }
                    }
                }
            }
            ResetMappingParams(mapping);
            WriteMappingParam(mapping.totalValueParamId, current);
            WriteMappingParam(mapping.amountParamId, 1.0f);
            WriteMappingParam(mapping.baseValueParamId, 0.0f);
            WriteMappingParam(mapping.minValueParamId, 0.0f);
            WriteMappingParam(mapping.maxValueParamId, 1.0f);
            SetBaseValue(destinationId, mBaseValues, 0.0f);
            // The macro moves so that its new destination keeps its value: the
            // fit of this macro's own family, which need not be the edited one.
            const std::vector<int32_t>& macroIds = mSlotStates[slot].macroParamIds;
            const auto macro = std::find(macroIds.begin(), macroIds.end(), static_cast<int32_t>(sourceId));
            try
            {
                if (macro != macroIds.end())
                    FitMappingToTarget(static_cast<int32_t>(macro - macroIds.begin()), position);
            }
            catch (const std::exception& error)
            {
                // A mapping without its curve's parameters: the mapping stands, unfitted.
                BRENVIK_LOG_AT("macro", kLogError, "mapping of ", sourceId, " to ", destinationId,
                               " not fitted: ", error.what());
            }
        }
    }
    UpdateMappedParamName(sourceId);
    RefreshAfterMappingEdit(sourceId, destination, static_cast<int32_t>(position));
}

void ParamMappingMgr::SetMappedParamBaseValue(ParamSource source, uint32_t id, const ParamValue& value)
{
    if (id == kInvalidParamId)
        return;
    const PublishScope publish(*this);
    mSlotStateChanged = true;
    TargetMappingList mappings;
    GetMappingsForParam(id, mappings);
    float sum = 0.0f;
    const ParamInterface& target = mParams.GetConstParamInterface(id);
    for (const TargetMapping& mapping : mappings)
        sum += ComputeMappingContribution(mapping, target);
    const float base = value.GetFloat() - sum;
    const float clamped = std::clamp(base, 0.0f, 1.0f);
    SetBaseValue(id, mBaseValues, base);
    UpdateLinkedParams(mappings, id, ParamValue(clamped), value);
    UpdateRangeParams(mappings, id, ParamValue(base), value);

    if (!mSlotUpdateSuspended && !mSlotUpdateInProgress && !mLoadingSlots && !IsListenedInCurrentSlot(id))
        return;
    const auto code = static_cast<uint32_t>(source);
    if (mappings.count == 0 || (code >= 1 && code <= 10))
        return;
    for (const TargetMapping& mapping : mappings)
    {
        if (mapping.sourceId != -1 && mapping.amountParamId == -1)
            mParams.SetParamValueFromSource(ParamSource::kMappedTarget,
                                            static_cast<uint32_t>(mapping.sourceId), ParamValue(clamped));
    }
    if (code <= 10)
        return;
    const ParamDescriptor& descriptor = mParams.GetParamDescriptorById(id);
    for (const TargetMapping& mapping : mappings)
    {
        const auto sourceIndex = static_cast<uint32_t>(mapping.sourceId) & ~kInternalParamFlag;
        if (mapping.sourceId == -1 || sourceIndex < kParamIdsPerSlot || mapping.amountParamId == -1)
            continue;
        const MappingEnvelope& envelope = mapping.envelope;
        if (descriptor.mIsDiscrete && MappingDetail::ItemCount(descriptor) > 0 &&
            envelope.positionParamIds.count >= 2 && envelope.levelParamIds.count >= 2)
        {
            // A part's discrete target follows its value without a curve.
            for (size_t k = 0; k < 2; ++k)
            {
                WriteMappingParam(envelope.positionParamIds.items[k], 0.0f);
                WriteMappingParam(envelope.levelParamIds.items[k], 0.0f);
            }
            WriteMappingParam(envelope.stepsParamId,
                              1.0f / static_cast<float>(envelope.positionParamIds.count));
        }
        mParams.SetParamValueFromSource(ParamSource::kMappedTarget, id, value);
    }
}

void ParamMappingMgr::UpdateLinkedParams(const TargetMappingList& mappings, uint32_t targetId,
                                         const ParamValue& baseValue, const ParamValue& totalValue)
{
    if (!mSlotUpdateSuspended && !mSlotUpdateInProgress && !mLoadingSlots &&
        !IsListenedInCurrentSlot(targetId))
        return;
    for (const TargetMapping& mapping : mappings)
    {
        if (mapping.sourceId == -1 || mapping.amountParamId != -1)
            continue;
        const auto source = static_cast<uint32_t>(mapping.sourceId);
        mParams.SetParamValueFromSource(ParamSource::kMapping, source, baseValue);
        for (const uint32_t linked : GetParamsMappedTo(source))
        {
            mParams.SetParamValueFromSource(ParamSource::kMapping, linked, baseValue);
            uint32_t linkedSlot = 0;
            if (mWorkingSlot >= kSlotCount || !MappingSlotOf(linked, linkedSlot))
                continue;
            const auto info = mSlotStates[linkedSlot].sources.find(linked);
            if (info == mSlotStates[linkedSlot].sources.end() || info->second.mappedParamDef == nullptr)
                continue;
            const int32_t familySlot =
                info->second.slot < 0 ? static_cast<int32_t>(mWorkingSlot) : info->second.slot;
            if (familySlot >= static_cast<int32_t>(kSlotCount))
                continue;
            const auto& families = mSlotStates[static_cast<size_t>(familySlot)].families;
            const auto family = families.find(info->second.mappedParamDef->name);
            if (family == families.end())
                continue;
            const MappingEntry& entry = family->second;
            const auto at =
                std::find(entry.sourceIds.begin(), entry.sourceIds.end(), static_cast<int32_t>(linked));
            const auto p = static_cast<size_t>(at - entry.sourceIds.begin());
            if (at != entry.sourceIds.end() && p < entry.totalValueParamIds.size() &&
                entry.totalValueParamIds[p] != -1)
                mParams.SetParamValueFromSource(
                    ParamSource::kMapping, static_cast<uint32_t>(entry.totalValueParamIds[p]), totalValue);
        }
        RefreshMappedParamLabels(mapping.sourceId, static_cast<int32_t>(targetId), 0);
        UpdateMappedParamName(source);
    }
    mParams.SetParamValueFromSource(ParamSource::kMapping, targetId, totalValue);
}

void ParamMappingMgr::UpdateRangeParams(const TargetMappingList& mappings, uint32_t targetId,
                                        const ParamValue& baseValue, const ParamValue& totalValue)
{
    for (const TargetMapping& mapping : mappings)
    {
        if (mapping.sourceId == -1 || mapping.amountParamId == -1)
            continue;
        const float base = baseValue.GetFloat();
        const ParamValue& amount =
            mParams.GetConstParamInterface(static_cast<uint32_t>(mapping.amountParamId)).GetValue();
        const float depth = amount.IsFloat() ? 2.0f * amount.GetFloat() - 1.0f : -1.0f;
        WriteMappingParam(mapping.baseValueParamId, base);
        WriteMappingParam(mapping.totalValueParamId, totalValue.GetFloat());
        mParams.SetParamValueFromSource(ParamSource::kMapping, targetId, totalValue);
        WriteMappingParam(mapping.minValueParamId, base);
        WriteMappingParam(mapping.maxValueParamId, depth + base);
    }
}

bool ParamMappingMgr::AddEnvelopePoint(const MappingEnvelope& envelope, float x, float y)
{
    const auto n = static_cast<int32_t>(envelope.positionParamIds.count);
    // The curve needs two points, three when one is inserted.
    if (n < 2 || envelope.levelParamIds.count < 2)
        return false;
    const float steps = Value(envelope.stepsParamId);
    const int32_t active = MappingDetail::ItemIndex(steps, n);
    const auto position = [&](int32_t k)
    { return Value(envelope.positionParamIds.items[static_cast<size_t>(k)]); };
    const auto level = [&](int32_t k) { return Value(envelope.levelParamIds.items[static_cast<size_t>(k)]); };
    for (int32_t i = 0; i < active; ++i)
    {
        const float xi = position(i);
        const float xj = position(i + 1);
        const float yi = level(i);
        const float yj = level(i + 1);
        if (!(xi <= x && x <= xj))
            continue;
        if ((yi == y && yj == y) || (yj != yi && x == xi + (y - yi) * (xj - xi) / (yj - yi)))
            return false;
    }
    const float x1 = position(1);
    const float y1 = level(1);
    if (active == 1 && x1 != x)
    {
        if (n < 3 || envelope.levelParamIds.count < 3)
            return false;
        WriteMappingParam(envelope.stepsParamId, 2.0f / static_cast<float>(n));
        WriteMappingParam(envelope.positionParamIds.items[2], x1);
        WriteMappingParam(envelope.levelParamIds.items[2], y1);
    }
    WriteMappingParam(envelope.positionParamIds.items[1], x);
    WriteMappingParam(envelope.levelParamIds.items[1], y);
    return true;
}

void ParamMappingMgr::ResolveDestination(ResolvedDestination& out, const MappingDestination& destination,
                                         int32_t instrumentId, int32_t slot)
{
    out.name = destination.name;
    out.envelope = destination.envelope;
    struct Reading
    {
        uint32_t id = 0;
        float value = 0.0f;
        int32_t index = 0;
    };
    const auto read = [&](const std::string& name) -> std::optional<Reading>
    {
        const std::optional<uint32_t> index =
            ParameterDescriptors::FindParamIdByName(static_cast<uint32_t>(instrumentId), name);
        if (!index)
        {
            BRENVIK_LOG("parameters", kLogError, "ParamMappingMgr: Can't find parameter '", name,
                        "' in slot ", slot);
            return std::nullopt;
        }
        Reading reading;
        reading.id = MakeParamId(static_cast<uint32_t>(slot), *index);
        const ParamInterface& param = mParams.GetConstParamInterface(reading.id);
        const ParamValue& value = param.GetValue();
        reading.value = value.IsFloat() ? value.GetFloat() : 0.0f;
        const auto items = static_cast<int32_t>(param.GetItemCount());
        reading.index = items > 0 ? MappingDetail::ItemIndex(reading.value, items) : 0;
        return reading;
    };
    const auto sampleActive = [&](uint32_t id)
    {
        if (!mParams.GetParamDescriptorById(id).HasStorageFlag(kAudioSampleObject))
            return false;
        const ParamValue& value = mParams.GetConstParamInterface(id).GetValue();
        if (value.IsFloat() || value.GetData() == nullptr)
            return false;
        try
        {
            return !DeserializeAudioSampleFromBuffer(value.GetData(),
                                                     static_cast<uint32_t>(value.GetDataSize()))
                        .GetPath()
                        .empty();
        }
        catch (const std::exception&)
        {
            return false;
        }
    };

    for (const MappingCondition& condition : destination.conditions)
    {
        bool holds = true;
        if (condition.ifParam != "1")
        {
            const std::optional<Reading> first = read(condition.ifParam);
            if (!first)
                return;
            const float v = first->value;
            const auto index = static_cast<float>(first->index);
            if (condition.sampleActive)
                holds = sampleActive(first->id);
            else if (IsTestGiven(condition.discreteValue))
                holds = index == condition.discreteValue;
            else if (IsTestGiven(condition.notDiscreteValue))
                holds = index != condition.notDiscreteValue;
            else if (IsTestGiven(condition.value))
                holds = v == condition.value;
            else if (IsTestGiven(condition.greaterThan))
                holds = v >= condition.greaterThan;
            else if (IsTestGiven(condition.lessThan))
                holds = v <= condition.lessThan;
        }
        if (!condition.andIf.empty())
        {
            if (const std::optional<Reading> second = read(condition.andIf))
            {
                const float w = second->value;
                const auto index = static_cast<float>(second->index);
                if (IsTestGiven(condition.andGreaterThan))
                    holds = holds && w >= condition.andGreaterThan;
                else if (IsTestGiven(condition.andLessThan))
                    holds = holds && w <= condition.andLessThan;
                else if (IsTestGiven(condition.andDiscreteValue))
                    holds = holds && index == condition.andDiscreteValue;
                else if (IsTestGiven(condition.andNotDiscreteValue))
                    holds = holds && index != condition.andNotDiscreteValue;
                else if (IsTestGiven(condition.andValue))
                    holds = holds && w == condition.andValue;
                else if (IsTestGiven(condition.andNotValue))
                    holds = holds && w != condition.andNotValue;
            }
        }
        if (!condition.and2If.empty())
        {
            if (const std::optional<Reading> third = read(condition.and2If))
            {
                const float u = third->value;
                const auto index = static_cast<float>(third->index);
                if (IsTestGiven(condition.and2DiscreteValue))
                    holds = holds && index == condition.and2DiscreteValue;
                else if (IsTestGiven(condition.and2NotDiscreteValue))
                    holds = holds && index != condition.and2NotDiscreteValue;
                else if (IsTestGiven(condition.and2Value))
                    holds = holds && u == condition.and2Value;
                else if (IsTestGiven(condition.and2NotValue))
                    holds = holds && u != condition.and2NotValue;
            }
        }
        if (holds)
        {
            out.name = condition.param;
            out.envelope = condition.envelope;
            return;
        }
        if (!condition.elseParam.empty())
        {
            out.name = condition.elseParam;
            out.envelope = condition.envelope;
            return;
        }
    }
}

} // namespace Brenvik::WrapperLib
