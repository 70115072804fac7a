#include <algorithm>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>

#include "basictools/CException.h"
#include "basictools/CSingleton.h"
#include "basictools/files/Resources.h"
#include "basictools/log/CLog.h"
#include "basictools/stlutils/utils.h"
#include "basictools/xml/ExpansionBudget.h"
#include "basictools/xml/XMLAttributes.h"
#include "basictools/xml/XMLFile.h"
#include "basictools/xml/XMLUtils.h"
#include "jucebrenviklib/src/model/basics/InstrumentTable.h"
#include "wrapperlib/src/core/GUI/IGuiParamManager.h"
#include "wrapperlib/src/core/Macros/ParamMappingMgr.h"
#include "wrapperlib/src/core/Macros/ParamMappingMgrInternal.h"
#include "wrapperlib/src/model/Params/BaseParameter.h"
#include "wrapperlib/src/model/Params/ParamIds.h"
#include "wrapperlib/src/model/Params/ParameterDescriptors.h"

namespace Brenvik::WrapperLib
{
namespace
{

using MappingDetail::ForEachInstrumentParam;
using MappingDetail::SlotParamId;

} // namespace

bool ParamMappingMgr::InitMapping(PresetManager* presetManager, int32_t instrumentId)
{
    if (mPresetManager != nullptr)
        return true;
    mPresetManager = presetManager;
    // After a terminate the configuration is read again (LoadConfig drops
    // what the previous run loaded), with every source that points into it.
    for (SlotMappingState& state : mSlotStates)
        state.sources.clear();
    mSlotStates[0].instrumentId = instrumentId;
    mSlotStates[kSlotCount].instrumentId = instrumentId;
    for (uint32_t slot = 0; slot < kSlotCount; ++slot)
    {
        mSlotStates[slot].slot = static_cast<int32_t>(slot);
        mSlotStates[slot + kSlotCount].slot = static_cast<int32_t>(slot);
    }

    const ParamInterface* macroEdited = mParams.GetConstInternalParamInterface(kInternalMacroEdited, 0);
    const uint64_t expected = macroEdited != nullptr ? macroEdited->GetItemCount() : 0;
    SlotMappingState& staging = mSlotStates[kSlotCount];
    ValidateMacroParams(staging, 0, instrumentId, expected);
    const bool loaded = LoadConfig();
    InitMappableParameters(staging, 0, instrumentId, mConfig.GetMappedParamDefs());

    mParams.AddReservedInternalListener(kReservedMidiAssign, 0, this);
    mParams.AddReservedInternalListener(kReservedMidiControllerName, 0, this);
    for (int32_t index = kInternalMapAssignModeOn; index <= kInternalCurrentMapAssignTarget; ++index)
        mParams.AddInternalListener(index, 0, this);
    if (const std::optional<uint32_t> first = mParams.GetInternalParamId(kInternalControllerTabSelect1, 0))
    {
        for (uint32_t k = 0; k < 3; ++k)
            mParams.RegisterParamListener(*first + k, this);
    }
    return loaded;
}

bool ParamMappingMgr::ValidateMacroParams(SlotMappingState& state, uint32_t slot, int32_t instrumentId,
                                          uint64_t expected)
{
    state.macroParamIds.clear();
    state.macroNameParamIds.clear();
    state.macroNames.clear();
    ForEachInstrumentParam(instrumentId,
                           [&](uint32_t index, const ParamDescriptor& descriptor)
                           {
                               if (descriptor.HasMappingRole(MappingRole::kMappable) &&
                                   descriptor.mMappingCount >= 2)
                                   state.macroParamIds.push_back(SlotParamId(slot, index));
                           });
    ForEachInstrumentParam(instrumentId,
                           [&](uint32_t index, const ParamDescriptor& descriptor)
                           {
                               if (descriptor.HasMappingRole(MappingRole::kMacroName))
                                   state.macroNameParamIds.push_back(SlotParamId(slot, index));
                           });
    const size_t macroCount = state.macroParamIds.size();
    if (state.macroNameParamIds.empty())
        state.macroNameParamIds.assign(macroCount, -1);
    bool consistent = true;
    if (state.macroNameParamIds.size() != macroCount)
    {
        BRENVIK_LOG("parameters", kLogError, "There is ", static_cast<uint64_t>(macroCount),
                    " macro parameters, but there is ", static_cast<uint64_t>(state.macroNameParamIds.size()),
                    " parameters to give the name of these macros. These numbers should be equal.");
        state.macroNameParamIds.resize(macroCount, -1);
        consistent = false;
    }
    state.macroNames.assign(macroCount, std::string());
    if (macroCount != expected)
    {
        BRENVIK_LOG(
            "parameters", kLogError, "The parameter ", "Macro Edited", " has ", expected,
            " macros, but there are actually ", static_cast<uint64_t>(macroCount),
            " macro parameters defined in the XML.\n[LOG] ## (A macro is a param with mappable=\"1\" and "
            "nb_mapping=\"X\", X > 1)");
        return false;
    }
    return consistent;
}

void ParamMappingMgr::InitMappableParameters(SlotMappingState& state, uint32_t slot, int32_t instrumentId,
                                             const std::deque<MappedParamDef>& mappedParamDefs)
{
    state.sources.clear();
    state.paramSelectors.clear();
    // The first definition of each name, found at once for every parameter.
    std::unordered_map<std::string_view, const MappedParamDef*> byName;
    for (const MappedParamDef& candidate : mappedParamDefs)
        byName.try_emplace(candidate.name, &candidate);
    ForEachInstrumentParam(
        instrumentId,
        [&](uint32_t index, const ParamDescriptor& descriptor)
        {
            if (!descriptor.HasMappingRole(MappingRole::kMappable))
                return;
            const int32_t id = SlotParamId(slot, index);
            const auto found = byName.find(descriptor.mMappingParamName);
            const MappedParamDef* definition = found != byName.end() ? found->second : nullptr;
            if (definition == nullptr)
            {
                BRENVIK_LOG("parameters", kLogError, "Couldn't find parameter ", descriptor.mMappingParamName,
                            " in the list of mapped parameters for instrument ",
                            JuceBrenvikLib::GetInstrumentBaseName(instrumentId), ".");
                return;
            }
            SourceInfo& info = state.sources[static_cast<uint32_t>(id)];
            info.mappedParamDef = definition;
            info.name = descriptor.mName;
            info.mappingParam = descriptor.mMappingParamName;
            info.nbMapping = descriptor.mMappingCount;
            info.slot = slot != 0 ? static_cast<int32_t>(slot) : descriptor.mMappedSlot;
            state.paramSelectors.try_emplace(id);
        });
    const bool effect = JuceBrenvikLib::IsEffectInstrument(instrumentId);
    if (state.sources.empty() && !effect)
        BRENVIK_LOG("parameters", kLogError,
                    "InitMappableParameters : Couldn't find any mappable parameters.");
}

bool ParamMappingMgr::LoadConfig()
{
    return mConfig.Load(mSlotStates[kSlotCount].instrumentId,
                        mSlotStates[kSlotCount + mWorkingSlot].macroParamIds.size());
}

} // namespace Brenvik::WrapperLib
