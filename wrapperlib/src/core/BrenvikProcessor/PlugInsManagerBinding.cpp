/*
 * Connects the parameter descriptors of a slot to the engine it holds and brings that engine to
 * its starting values. BindParameters drives the sequence: raise the preset-loading parameter,
 * pulse all-sounds-off, bind names to engine ids once per engine, build the read-back lists, send
 * the listed values, lower the preset-loading parameter and run a silent block. The ids are
 * written into the shared registry and the listed send skips descriptors without one, so binding
 * has to come first. If the owner provides current values, they replace the descriptors' defaults.
 */
#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "basictools/log/CLog.h"
#include "wrapperlib/src/core/BrenvikProcessor/MultiPlugInHandler.h"
#include "wrapperlib/src/core/BrenvikProcessor/PlugInsManager.h"
#include "wrapperlib/src/model/Params/ParamIds.h"

namespace Brenvik::WrapperLib
{
namespace
{

PlugInHandler* PreProcessorHandlerOf(PlugInHandler& handler)
{
    auto* multi = dynamic_cast<MultiPlugInHandler*>(&handler);
    return multi != nullptr ? multi->GetPreProcessorHandler() : nullptr;
}

std::optional<uint32_t> FindProcessorParamId(const PlugInHandler& handler, const std::string& name)
{
    const auto found = handler.GetParamIds().find(name);
    if (found == handler.GetParamIds().end())
        return std::nullopt;
    return found->second;
}

// Whether the descriptor is bound to the record's engine and sent to it.
bool IsSentToEngine(const SlotEngine& record, const ParamDescriptor& descriptor)
{
    // The processor index must match because the registry can hold descriptors for other
    // processors. An engine index of -1 marks a parameter that was not bound, while 0 is a valid
    // id.
    return descriptor.mTransmission != kNotTransmitted && descriptor.mProcessorIndex == record.processorId &&
           descriptor.mEngineParamIndex >= 0;
}

// Points into the registry, so the callback that runs between collecting and sending must leave
// the registry's descriptors where they are.
struct ListedFloat
{
    const ParamDescriptor* descriptor;
    float value;
};

// Data is copied: the callback between collecting and sending may change it.
struct ListedData
{
    uint32_t engineId;
    std::vector<uint8_t> bytes;
};

} // namespace

// Sends one parameter's starting value during binding. False means that the owner provides current
// values but has none for this id, or that the engine refused the value; InitBindingParamId passes
// it on, so one such parameter fails the slot's binding.
bool PlugInsManager::SendInitialValue(PlugInHandler& handler, PlugInHandler* preHandler,
                                      const ParamDescriptor& descriptor, uint32_t paramId)
{
    const ParamValue& value = descriptor.mDefaultValue;
    const bool current = mOwner != nullptr && mOwner->ProvidesCurrentValues();
    if (value.IsFloat())
    {
        // A parameter of the pre-processor alone has its packet made by the pre-processor's
        // handler, but the resulting value still goes in through the outer handler.
        PlugInHandler& packetMaker =
            descriptor.mTransmission == kToPreProcessor && preHandler != nullptr ? *preHandler : handler;
        float initial = value.GetFloat();
        if (current)
        {
            const std::optional<float> found = mOwner->FindParamFloatValue(paramId);
            if (!found)
                return false;
            initial = *found;
        }
        Processor::ParamChange change;
        // The order matters: CreateParameterPacket fills in change.value, and the short circuit
        // keeps it from being sent when that failed.
        if (!packetMaker.CreateParameterPacket(descriptor, change, initial) ||
            !handler.SetParameter(descriptor, change.value))
        {
            BRENVIK_LOG("parameters", kLogWarning, "set parameter failed for param ", descriptor.mName,
                        " param id ", paramId);
            return false;
        }
        return true;
    }
    const void* data = value.GetData();
    uint64_t dataSize = value.GetDataSize();
    if (current && !mOwner->FindParamData(paramId, data, dataSize))
        return false;
    bool ok = true;
    auto size = static_cast<uint32_t>(dataSize);
    if (descriptor.mTransmission != kToPreProcessor)
        ok = handler.SetParameterString(static_cast<uint32_t>(descriptor.mEngineParamIndex), data, &size);
    if (ok && descriptor.mTransmission == kToPreProcessorAndProcessor && descriptor.mPreProcessorParamIndex)
    {
        // Set again because the first call got a pointer to size and may have changed it.
        size = static_cast<uint32_t>(dataSize);
        ok = handler.SetParameterString(*descriptor.mPreProcessorParamIndex, data, &size);
    }
    if (!ok)
        BRENVIK_LOG("parameters", kLogWarning, "set parameter data failed for param ", descriptor.mName,
                    " param id ", paramId);
    return ok;
}

// Looks up one descriptor's engine name, writes the ids into the registry, registers the parameter
// with the handler where its flags ask for it and sends its starting value. True also covers
// parameters with nothing to bind here.
bool PlugInsManager::InitBindingParamId(SlotEngine& record, uint32_t paramId, uint32_t slot,
                                        uint32_t paramIndex, ParameterDescriptors& registry)
{
    // Checked before the handler, so a bad slot is reported even for a record without an engine.
    if (slot >= GetSlotCount())
    {
        BRENVIK_LOG("parameters", kLogError, "InitBindingParamId: slot id out of range: ", slot);
        return false;
    }
    const ParamDescriptor& descriptor = registry.GetDescriptor(paramIndex);
    if (record.handler == nullptr || descriptor.mProcessorIndex != record.processorId ||
        descriptor.mTransmission == kNotTransmitted)
        return true;
    // Logged as an error but not counted as a failure: a descriptor never bound keeps the engine
    // index -1 and is skipped when the listed values are sent.
    if (descriptor.mProcessorParamName.empty())
    {
        BRENVIK_LOG("parameters", kLogError, "the parameter ", descriptor.mName,
                    " did not provide processor_paramname informations and can't be connected");
        return true;
    }
    // BindParameters raises and lowers this parameter itself through a separate copy. Sent like
    // the others, its own value could end the loading phase too early.
    if (descriptor.mProcessorParamName == "PresetLoading")
        return registry.SetShouldBeSentToEngine(paramIndex, false);

    PlugInHandler& handler = *record.handler;
    PlugInHandler* preHandler = PreProcessorHandlerOf(handler);
    const std::string& name = descriptor.mProcessorParamName;
    const int32_t kind = descriptor.mTransmission;
    std::optional<uint32_t> processorId;
    std::optional<uint32_t> preProcessorId;
    if (kind == kToPreProcessor)
    {
        if (preHandler == nullptr)
        {
            BRENVIK_LOG("internal", kLogError, "could not set bindinginfo of the descriptor ");
            return false;
        }
        preProcessorId = handler.FindPreProcessorParamId(name);
        processorId = preProcessorId;
    }
    else
    {
        processorId = FindProcessorParamId(handler, name);
        if (kind == kToPreProcessorAndProcessor && preHandler != nullptr)
        {
            preProcessorId = handler.FindPreProcessorParamId(name);
            if (preProcessorId && processorId)
                handler.LinkSharedParam(*preProcessorId, *processorId);
        }
    }

    // Without a pre-processor the shared parameter is looked up in the processor only.
    const bool sharedMissing =
        kind == kToPreProcessorAndProcessor && (!processorId || (preHandler != nullptr && !preProcessorId));
    // For example, a shared name with processor id 5 and no pre-processor gives sharedMissing
    // false and binds to 5; with a pre-processor that lacks the name it is true, and the binding
    // fails although 5 was found.
    if (!processorId || sharedMissing)
    {
        const bool helper = (descriptor.mVstFlags & kVstMidiCCHelper) == kVstMidiCCHelper;
        // Parameters the contents loader adds for every product are not
        // necessarily taken by this engine.
        if (!sharedMissing && (helper || registry.IsAutomaticParam(paramIndex)))
            return registry.SetShouldBeSentToEngine(paramIndex, false);
        if (!sharedMissing)
        {
            BRENVIK_LOG("parameters", kLogError, "param `", name, "` not found in the engine `",
                        handler.GetName(), "`. Meaning VST not recognized");
        }
        else
        {
            BRENVIK_LOG("parameters", kLogError, "param `", name,
                        "` with flag `SharedByPreAndProcessor` not found in the engine `", handler.GetName(),
                        "`. PreProcessorParamId is: `",
                        preProcessorId ? std::to_string(*preProcessorId) : std::string("nullop"),
                        "`. ProcessorParamId is: `", processorId ? static_cast<int64_t>(*processorId) : -1,
                        "`");
        }
        return false;
    }

    const std::optional<uint32_t> preForBinding =
        kind == kToPreProcessorAndProcessor ? preProcessorId : std::optional<uint32_t>();
    if (!registry.SetDescriptorPlugInsBinding(paramIndex, static_cast<int32_t>(*processorId), preForBinding))
    {
        BRENVIK_LOG("internal", kLogError, "could not set bindinginfo of the descriptor ");
        return false;
    }
    const ParamDescriptor& bound = registry.GetDescriptor(paramIndex);
    // Takes the pre-processor's id: the second index of a shared parameter, or the engine index
    // when there is no second one.
    if (bound.mSendToPreProcessorDuringTransition)
        handler.AddImmediatePreParam(bound.mPreProcessorParamIndex
                                         ? *bound.mPreProcessorParamIndex
                                         : static_cast<uint32_t>(bound.mEngineParamIndex));
    if (bound.mTriggersTransition)
    {
        handler.AddReportedParam(static_cast<uint32_t>(bound.mEngineParamIndex));
        if (bound.mPreProcessorParamIndex)
            handler.AddReportedParam(*bound.mPreProcessorParamIndex);
    }
    // Such a parameter is bound, so later changes can reach the engine, but its value is not sent
    // now.
    if (bound.HasStorageFlag(kIgnoredOnLoad))
        return true;
    return SendInitialValue(handler, preHandler, bound, paramId);
}

// The flag is cleared before the loops, so a binding with failures is not repeated: a second call
// returns true at once, and the caller has to act on the first result.
bool PlugInsManager::SyncSlotParameters(SlotEngine& record, ParameterDescriptors& registry, uint32_t slot)
{
    if (!record.needsBinding)
        return true;
    record.needsBinding = false;
    bool result = true;
    const uint32_t base = slot * kParamIdsPerSlot;
    const auto internalCount = static_cast<uint32_t>(registry.GetInternalParamDescriptors().size());
    // The call stands left of && so that parameters are still bound after an earlier one failed;
    // turned round, the first failure would leave the rest unbound.
    for (uint32_t i = 0; i < internalCount; ++i)
        result = InitBindingParamId(record, base + kInternalParamFlag + i, slot, kInternalParamFlag | i,
                                    registry) &&
                 result;
    const auto vstCount = static_cast<uint32_t>(registry.GetVstParamDescriptors().size());
    for (uint32_t i = 0; i < vstCount; ++i)
        result = InitBindingParamId(record, base + i, slot, i, registry) && result;
    return result;
}

// A record without an engine counts as bound, and the callback does not run. Otherwise the steps
// run to the end even after a failed binding, which the result only reports.
bool PlugInsManager::BindParameters(SlotEngine& record, ParameterDescriptors& registry, uint32_t slot,
                                    ParameterDescriptors::SendListSet sendListSet,
                                    const std::function<void()>& callback)
{
    if (record.handler == nullptr)
        return true;
    // Taken before the binding, which marks the registry's own preset-loading descriptor as not
    // transmitted; this copy still works for the closing 0 below.
    const std::optional<ParamDescriptor> presetLoading =
        BindSlotPresetLoading(*record.handler, registry, slot);
    if (presetLoading)
        record.handler->SetParameter(*presetLoading, 1.0f);
    bool allSoundsOff = true;
    const std::optional<uint32_t> allSoundsOffIndex = registry.FindParamIndex("VST3_CtrlAllSoundsOff");
    if (allSoundsOffIndex && !IsInternalParamId(*allSoundsOffIndex))
    {
        const ParamDescriptor& descriptor = registry.GetDescriptor(*allSoundsOffIndex);
        if (FindProcessorParamId(*record.handler, descriptor.mProcessorParamName))
        {
            // The pulse comes before the general binding and needs an engine id, so an unbound
            // descriptor is bound here ahead of the others.
            if (descriptor.mEngineParamIndex == -1)
                allSoundsOff = InitBindingParamId(record, slot * kParamIdsPerSlot + *allSoundsOffIndex, slot,
                                                  *allSoundsOffIndex, registry);
            const ParamDescriptor& bound = registry.GetDescriptor(*allSoundsOffIndex);
            // Goes to 1 and straight back to 0, also when the engine is bound already and
            // SyncSlotParameters has nothing to do.
            record.handler->SetParameter(bound, 1.0f);
            record.handler->SetParameter(bound, 0.0f);
        }
    }
    const bool result = SyncSlotParameters(record, registry, slot) && allSoundsOff;
    BuildReadBackLists(record, registry, slot);
    SendListedValues(record, registry, slot, sendListSet, callback);
    if (presetLoading)
        record.handler->SetParameter(*presetLoading, 0.0f);
    record.handler->ClearBuffers();
    if (result)
        BRENVIK_LOG("parameters", kLogNotice, "[XML] Binding between vst3 and engine parameters OK");
    else
        BRENVIK_LOG("parameters", kLogError,
                    "[XML] Binding between vst3 and engine parameters FAILED for slot ", slot);
    if (record.handler->IsInitialized())
        WarmUp(*record.handler);
    return result;
}

// Works in two passes: values are first collected, with the floats scaled, and then sent, so the
// engine receives them between the callback's second and third run. record.handler must not be
// null; BindParameters has checked it.
void PlugInsManager::SendListedValues(SlotEngine& record, ParameterDescriptors& registry, uint32_t slot,
                                      ParameterDescriptors::SendListSet sendListSet,
                                      const std::function<void()>& callback)
{
    if (callback)
        callback();
    PlugInHandler& handler = *record.handler;
    const bool current = mOwner != nullptr && mOwner->ProvidesCurrentValues();
    const uint32_t base = slot * kParamIdsPerSlot;
    std::vector<ListedFloat> floats;
    std::vector<ListedData> data;

    auto addFloat = [&](uint32_t inSlotIndex)
    {
        const ParamDescriptor& descriptor = registry.GetDescriptor(inSlotIndex);
        if (!IsSentToEngine(record, descriptor))
            return;
        const uint32_t id = base + inSlotIndex;
        // Optimised-load parameters go only when there is something new to
        // send, or when an engine change may cross-fade to this engine.
        if (descriptor.HasStorageFlag(kOptimizedLoad) && mTransitionPolicy == 0 &&
            (mOwner == nullptr || !mOwner->HasUnsentChange(id)))
            return;
        float value = 0.0f;
        if (current)
        {
            const std::optional<float> found = mOwner->FindParamFloatValue(id);
            // Skipped without an error, whereas SendInitialValue treats the same gap as a failure.
            if (!found)
                return;
            value = *found;
        }
        else
        {
            value = descriptor.mDefaultValue.GetFloat();
        }
        // Changes value in place. A three-item list on item 2, with an engine parameter of five
        // steps, becomes 2 / 4 = 0.5.
        handler.ScaleParamValueForProcessor(descriptor, value);
        floats.push_back({&descriptor, value});
    };
    auto addData = [&](uint32_t inSlotIndex)
    {
        const ParamDescriptor& descriptor = registry.GetDescriptor(inSlotIndex);
        if (!IsSentToEngine(record, descriptor))
            return;
        const void* bytes = descriptor.mDefaultValue.GetData();
        uint64_t size = descriptor.mDefaultValue.GetDataSize();
        if (current && !mOwner->FindParamData(base + inSlotIndex, bytes, size))
            return;
        // SetParameterString takes a 32-bit size, so larger data is left out instead of being cut.
        if (size > std::numeric_limits<uint32_t>::max())
            return;
        const auto* first = static_cast<const uint8_t*>(bytes);
        std::vector<uint8_t> copy =
            first != nullptr ? std::vector<uint8_t>(first, first + size) : std::vector<uint8_t>(size);
        // The pre-processor's entry has to copy the bytes before the move below empties them.
        if (descriptor.mTransmission == kToPreProcessorAndProcessor && descriptor.mPreProcessorParamIndex)
            data.push_back({*descriptor.mPreProcessorParamIndex, copy});
        data.push_back({static_cast<uint32_t>(descriptor.mEngineParamIndex), std::move(copy)});
    };

    const ParameterDescriptors::SendLists lists = registry.GetSendLists(sendListSet);
    floats.reserve(lists.mInternalFloat.size() + lists.mVst.size());
    for (uint32_t index : lists.mInternalFloat)
        addFloat(kInternalParamFlag | index);
    for (uint32_t index : lists.mVst)
        addFloat(index);
    for (uint32_t index : lists.mInternalData)
        addData(kInternalParamFlag | index);
    if (mOwner != nullptr)
    {
        // The extras come after the listed floats, so for a parameter in both the owner's extra
        // value is the one that stays. The pair is taken by value because scaling changes it.
        for (auto [id, value] : mOwner->GetExtraParamsToSend(slot))
        {
            if (GetSlotOfParamId(id) != slot)
                continue;
            const ParamDescriptor& descriptor = registry.GetDescriptor(GetInSlotIndex(id));
            if (!IsSentToEngine(record, descriptor))
                continue;
            handler.ScaleParamValueForProcessor(descriptor, value);
            floats.push_back({&descriptor, value});
        }
    }

    if (callback)
        callback();
    for (ListedData& item : data)
    {
        auto size = static_cast<uint32_t>(item.bytes.size());
        handler.SetParameterString(item.engineId, item.bytes.data(), &size);
    }
    for (const ListedFloat& item : floats)
        handler.SetParameter(*item.descriptor, item.value);
    if (callback)
        callback();
}

// Builds a private copy bound to this one engine and leaves the registry untouched, whose own
// descriptor may already be marked as not transmitted. Empty when there is no owner, no such
// parameter or no engine id for its name.
std::optional<ParamDescriptor>
PlugInsManager::BindSlotPresetLoading(PlugInHandler& handler, ParameterDescriptors& registry, uint32_t slot)
{
    // The slot's internal parameter 4 frames the initial values.
    constexpr int32_t kPresetLoadingIndex = 4;
    if (mOwner == nullptr || slot >= kMaxSlots)
        return std::nullopt;
    const std::optional<uint32_t> id = mOwner->FindSlotInternalParamId(kPresetLoadingIndex, slot);
    if (!id)
        return std::nullopt;
    const uint32_t idSlot = GetSlotOfParamId(*id);
    ParamDescriptor copy = registry.GetDefaultDescriptor();
    if (idSlot >= GetSlotCount())
        BRENVIK_LOG("internal", kLogError, "out of range param id ", *id, ". Deduced slot id :", idSlot);
    else
        copy = registry.GetDescriptor(GetInSlotIndex(*id));
    const std::optional<uint32_t> processorId = FindProcessorParamId(handler, copy.mProcessorParamName);
    const std::optional<uint32_t> preProcessorId =
        PreProcessorHandlerOf(handler) != nullptr ? handler.FindPreProcessorParamId(copy.mProcessorParamName)
                                                  : std::nullopt;
    if (copy.mProcessorParamName.empty() || (!processorId && !preProcessorId))
        return std::nullopt;
    if (processorId && preProcessorId)
        copy.mTransmission = kToPreProcessorAndProcessor;
    else if (processorId)
        copy.mTransmission = kToProcessor;
    else
        copy.mTransmission = kToPreProcessor;
    // With 6 in the processor and 9 in the pre-processor the indexes are 6 and 9; with only the
    // pre-processor's 9, both become 9.
    copy.mEngineParamIndex = static_cast<int32_t>(processorId ? *processorId : *preProcessorId);
    copy.mPreProcessorParamIndex = preProcessorId;
    return copy;
}

// The buffers are members reused from call to call, so two warm-ups must not overlap.
void PlugInsManager::WarmUp(PlugInHandler& handler)
{
    const Processor::Info_V6& info = handler.GetInfo();
    // Negative counts become 0 before the cast, which would otherwise turn them into huge sizes; a
    // block has at least one frame.
    const auto inputs = static_cast<size_t>(std::max(info.mInputNumber, 0));
    const auto outputs = static_cast<size_t>(std::max(info.mOutputNumber, 0));
    const auto feedback = static_cast<size_t>(std::max(info.mAuxOutputNumber, 0));
    const auto block = static_cast<size_t>(std::max(info.mBlockSize, 1));
    // One zeroed array holds the channels end to end: 2 inputs, 2 outputs and 1 auxiliary output
    // of 64 frames need 5 x 64 = 320 samples. It may move when it grows, so the pointers are set
    // anew.
    mWarmUpSamples.assign((inputs + outputs + feedback) * block, 0.0f);
    float* next = mWarmUpSamples.data();
    // next is captured by reference, so each call goes on where the last one stopped: in that
    // example inputs start at 0 and 64, outputs at 128 and 192, the auxiliary output at 256.
    auto carve = [&next, block](std::vector<float*>& pointers, size_t count)
    {
        pointers.resize(count);
        for (float*& pointer : pointers)
        {
            pointer = next;
            next += block;
        }
    };
    carve(mWarmUpInputs, inputs);
    carve(mWarmUpOutputs, outputs);
    carve(mWarmUpFeedback, feedback);

    if (mWarmUpData == nullptr)
        mWarmUpData = std::make_unique<ProcessDataWithBuffers>();
    ProcessDataWithBuffers& data = *mWarmUpData;
    // data() of an empty vector need not be null, so a missing bus is given as null explicitly.
    data.inputs = inputs != 0 ? mWarmUpInputs.data() : nullptr;
    data.inputCount = static_cast<uint32_t>(inputs);
    data.outputs = outputs != 0 ? mWarmUpOutputs.data() : nullptr;
    data.outputCount = static_cast<uint32_t>(outputs);
    data.auxOutputs = feedback != 0 ? mWarmUpFeedback.data() : nullptr;
    data.auxOutputCount = static_cast<uint32_t>(feedback);
    data.frameCount = static_cast<uint32_t>(block);
    data.midiEventCount = 0;
    data.paramChangeCount = 0;
    data.sampleRate = mSampleRate;
    data.tempo = 120.0f;
    data.Header().offline = 1;
    data.Header().sampleRate = mSampleRate;
    data.Header().tempo = 120.0f;
    handler.ProcessWarmUp(data);
}

} // namespace Brenvik::WrapperLib
