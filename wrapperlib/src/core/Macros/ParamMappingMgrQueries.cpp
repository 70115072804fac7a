/*
 * Answers questions about which parameter drives which, without changing the manager's state. A
 * parameter id is first turned into its slot, and the slot's tables then tell whether it is a
 * source or a macro. FirstTargetOfSource is the base for the two checks on the kind of target,
 * while GetMacroNumber and DumpParamMapping follow the mapping onwards from one parameter to the
 * next.
 */
#include <algorithm>
#include <iostream>
#include <set>
#include <string>

#include "basictools/log/CLog.h"
#include "wrapperlib/src/core/GUI/IGuiParamManager.h"
#include "wrapperlib/src/core/Macros/ParamMappingMgr.h"
#include "wrapperlib/src/model/Params/ParamIds.h"
#include "wrapperlib/src/model/Params/ParameterDescriptors.h"

namespace Brenvik::WrapperLib
{
namespace
{

bool QuerySlotOf(uint32_t id, uint32_t& slot)
{
    return ParameterDescriptors::GetSlotIdFromParamId(ParamMappingMgr::kSlotCount, id, slot);
}

} // namespace

bool ParamMappingMgr::IsSource(uint32_t paramId) const
{
    uint32_t slot = 0;
    // The slot is valid only if the lookup succeeds, so that test has to come first.
    return QuerySlotOf(paramId, slot) && mSlotStates[slot].sources.count(paramId) != 0;
}

// The return value says whether the parameter is a source at all. A source without a target gives
// true with target -1.
bool ParamMappingMgr::FirstTargetOfSource(uint32_t paramId, int32_t& target) const
{
    target = -1;
    if (!IsSource(paramId))
        return false;
    if (!GetMappedParamIdAt(paramId, target, 0))
        target = -1;
    return true;
}

bool ParamMappingMgr::MappedTargetIsMacro(uint32_t paramId) const
{
    int32_t target = -1;
    if (!FirstTargetOfSource(paramId, target) || target == -1)
        return false;
    // A target with exactly one mapping does not count as a macro here.
    return mParams.GetParamDescriptorById(static_cast<uint32_t>(target)).mMappingCount > 1;
}

bool ParamMappingMgr::MappedTargetIsPlainParam(uint32_t paramId) const
{
    int32_t target = -1;
    if (!FirstTargetOfSource(paramId, target))
        return false;
    // A source that drives nothing yet counts as plain only while slot 0 is the current one.
    if (target == -1)
        return mCurrentSlot == 0;
    return !mParams.GetParamDescriptorById(static_cast<uint32_t>(target))
                .HasMappingRole(MappingRole::kMappable);
}

bool ParamMappingMgr::GetMacroNumber(uint32_t paramId, uint32_t& out, uint32_t depth) const
{
    uint32_t slot = 0;
    // The depth limit ends the recursion when mappings lead back to themselves.
    if (depth >= kMaxChainDepth || !QuerySlotOf(paramId, slot))
        return false;
    const std::vector<int32_t>& macros = mSlotStates[slot].macroParamIds;
    const auto found = std::find(macros.begin(), macros.end(), static_cast<int32_t>(paramId));
    if (found != macros.end())
    {
        // Numbers start at 1: a knob driving the third entry of macroParamIds gets 3. On failure
        // out keeps its old value.
        out = static_cast<uint32_t>(found - macros.begin()) + 1;
        return true;
    }
    int32_t next = -1;
    if (!GetMappedParamId(paramId, next) || next == -1)
        return false;
    return GetMacroNumber(static_cast<uint32_t>(next), out, depth + 1);
}

void ParamMappingMgr::CollectMappedSourceIds(std::set<uint32_t>& out) const
{
    out.clear();
    for (uint32_t s = 0; s < kSlotCount; ++s)
    {
        for (const auto& family : mSlotStates[s].families)
        {
            // A position without source goes in as -1, as the callers expect.
            for (const int32_t source : family.second.sourceIds)
                out.insert(static_cast<uint32_t>(source));
        }
    }
}

void ParamMappingMgr::DumpParamMapping(uint32_t paramId) const
{
    const ParamDescriptor& descriptor = mParams.GetParamDescriptorById(paramId);
    std::cout << "ParamName: " << descriptor.mName
              << " mappable : " << descriptor.HasMappingRole(MappingRole::kMappable) << std::endl;
    int32_t mapped = -1;
    if (!GetMappedParamId(paramId, mapped) || mapped == -1)
        return;
    const ParamDescriptor& target = mParams.GetParamDescriptorById(static_cast<uint32_t>(mapped));
    std::cout << "Mapped: " << target.mName << std::endl;
    std::cout << "Mapped - NbMapping: " << target.mMappingCount << std::endl;
    std::cout << "Mapped - Mappable:" << target.HasMappingRole(MappingRole::kMappable) << std::endl;
    if (!target.HasMappingRole(MappingRole::kMappable))
        return;
    // Follows one more hop and then stops, so a loop in the mappings cannot keep it running.
    int32_t next = -1;
    const bool found = GetMappedParamId(static_cast<uint32_t>(mapped), next) && next != -1;
    std::cout << "MappedMapped: "
              << (found ? mParams.GetParamDescriptorById(static_cast<uint32_t>(next)).mName
                        : std::string("NONE"))
              << std::endl;
}

} // namespace Brenvik::WrapperLib
