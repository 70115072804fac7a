#pragma once

#include <array>
#include <cstdint>
#include <utility>

#include <public.sdk/source/vst/vstparameters.h>

#include "wrapperlib/src/core/VST3/Parameters/ControllerSlot.h"
#include "wrapperlib/src/core/VST3/Parameters/IEngineParts.h"
#include "wrapperlib/src/core/VST3/Parameters/InternalParamIds.h"
#include "wrapperlib/src/core/VST3/Presets/ILiveExchangeOwner.h"

namespace Brenvik::WrapperLib
{

class BaseParameter;
class PlugInsManager;
class ProcessDataManager;

// Live presets: the twin parameter set a preset loads into in the
// background, taken over without a gap. The exchange joins the controller's
// normal and live sets; it owns neither.
class LivePresetExchange
{
public:
    // One parameter set: the slots' records, slot 0's host container and the
    // id tables.
    struct ParameterSet
    {
        std::array<ControllerSlot, InternalParamIds::kSlotCount>& mSlots;
        Steinberg::Vst::ParameterContainer& mHostParameters;
        InternalParamIds& mIds;
    };
    // engine gives the engine host and its queues (null before processing
    // exists); both outlive the exchange.
    LivePresetExchange(ParameterSet normal, ParameterSet live, IEngineParts& engine,
                       ILiveExchangeOwner& owner)
        : mNormal(normal), mLive(live), mEngine(engine), mOwner(owner)
    {
    }

    // Before a live load into a slot whose instrument stays: the values a
    // preset does not carry are copied from the normal set into the twin,
    // so that only preset values differ.
    void SyncLivePresetSlot(int32_t slot);
    // The normal and live parameters of an instrument-relative id; a host
    // index beyond slot 0's containers throws std::out_of_range.
    std::pair<BaseParameter*, BaseParameter*> GetSlotParamPair(int32_t slot, uint32_t relativeId);
    // The loaded live preset is taken over: the slot's normal and live data
    // are exchanged, and with them the engine, preferences and mapping state.
    void SwapLiveSlot(int32_t slot, bool exchangeParameters);

private:
    ParameterSet mNormal;
    ParameterSet mLive;
    IEngineParts& mEngine;
    ILiveExchangeOwner& mOwner;
};

} // namespace Brenvik::WrapperLib
