#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <base/source/fobject.h>
#include <public.sdk/source/vst/vstparameters.h>

#include "wrapperlib/src/core/VST3/Parameters/SlotReadGate.h"
#include "wrapperlib/src/core/actions/IParamAction.h"
#include "wrapperlib/src/model/Params/BaseParameter.h"
#include "wrapperlib/src/model/Params/Preferences.h"
#include "wrapperlib/src/model/Params/VstParam.h"

namespace Brenvik::WrapperLib
{

class EngineCache;
class ParamListenerRegistry;
class PolyLimiter;

// What the controller keeps per processor slot; there is one set for the
// normal parameters and one for the live-preset parameters. Message thread,
// except the processing and swap states, which the audio thread reads, and
// the instrument and parameter objects, which it reads through the gate.
struct ControllerSlot
{
    // Out of line: the behaviour records are incomplete here.
    ControllerSlot();
    ~ControllerSlot();
    ControllerSlot(const ControllerSlot&) = delete;
    ControllerSlot& operator=(const ControllerSlot&) = delete;

    // Shut while the instrument and the parameter objects are rebuilt.
    SlotReadGate mAudioReads;

    // The instrument loaded in the slot, 0 for none.
    int32_t mInstrumentId = 0;
    std::string mInstrumentUI;
    // By identifier less the slot's offset; reserved before filling, so
    // pointers to them stay valid until the slot's parameters are remade.
    std::vector<InternalParam> mInternalParameters;
    // Host-visible parameters of slots 1 and 2; slot 0's live in the host
    // parameter container (or the live container).
    std::vector<Steinberg::IPtr<VstParam>> mVstParameters;
    // The slot's parameter behaviours and their support objects, deleted
    // last first, in document order per list.
    enum BehaviourList : size_t
    {
        kBehaviourList = 0,
        kPresetLockList = 1,
        kLinkedList = 2,
    };
    std::array<std::vector<std::unique_ptr<IParamAction>>, 3> mOwnedObjects;
    std::unique_ptr<IParamAction> mSupportObject;
    // Every behaviour and the support object, last first.
    void ClearBehaviours();
    // The slot's voice cap (the first "poly_limiter" that names the slot).
    std::unique_ptr<PolyLimiter> mPolyLimiter;
    // The engine cache settings of the slot's actions file (the last
    // "engine_cache"); only slot 0's reach the engine host.
    std::unique_ptr<EngineCache> mEngineCache;
    Preferences mPreferences;
    // A refresh of the slot's parameters is requested.
    bool mResetPending = false;
    // A reload left an engine or a mapping to exchange.
    bool mEngineExchangePending = false;
    bool mMappingExchangePending = false;
    // The slot's editor part is being built.
    bool mBuildingUI = false;
    // Set by the last parameter reload: it was asked to redo the slot, and
    // it gave the slot another instrument.
    bool mReloadRequested = false;
    bool mInstrumentChanged = false;
    std::atomic<int32_t> mProcessingState{0};
    // 3: the audio side has swapped the slot's engine and the message thread
    // must finish the swap.
    std::atomic<int32_t> mEngineSwapState{0};
    // A preset load asks whether the slot's engine is ready (1); the audio
    // thread answers 2 while the engine still loads, 0 once it is ready.
    std::atomic<int32_t> mEngineRequest{0};
    // When the controller changed a value: the mixer's block count then and
    // the count of changes sent to the slot's engine by then.
    struct ChangeStamp
    {
        uint32_t block = 0;
        uint32_t sent = 0;
    };
    // The controller's last change of any value of the slot, and per
    // parameter id the last change of each value the engine side may still
    // report from before (message thread).
    ChangeStamp mLastChange;
    std::unordered_map<uint32_t, ChangeStamp> mValueChanges;
    int32_t mEngineSwapData[2] = {0, 0};
    // The slot's engine is switched through the engine cache.
    bool mUsesEngineCache = false;
    // Written by the message thread before a request and by the audio thread
    // when it serves one.
    std::atomic<int32_t> mPreviousEngineId{0};
    std::atomic<int32_t> mCurrentEngineId{0};
    std::atomic<int32_t> mRequestedEngineId{0};
};

// The context of one parameter lookup, built on the stack: the slot record
// and host container of the chosen parameter set (normal or live-preset).
struct SlotData
{
    // Null for a slot number that names no slot.
    ControllerSlot* mSlot = nullptr;
    Steinberg::Vst::ParameterContainer* mVstParameters = nullptr;
    ParamListenerRegistry* mListenerRegistry = nullptr;
    int32_t mSlotId = 0;
    bool mLive = false;
};

} // namespace Brenvik::WrapperLib
