#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "wrapperlib/src/core/Macros/IValueMapping.h"
#include "wrapperlib/src/core/VST3/BaseController.h"
#include "wrapperlib/src/core/VST3/IParameterStore.h"
#include "wrapperlib/src/core/VST3/PresetManager.h"

namespace Brenvik::WrapperLib
{

// The controller's collaborators as the value pipeline and the edit
// gestures see them, through the narrow interfaces they take: built before
// any collaborator, they only forward, and hold nothing of their own.
struct BaseController::Faces
{
    class Store final : public IParameterStore
    {
    public:
        explicit Store(BaseController& controller) : mController(controller) {}

        const ParamDescriptor& GetParamDescriptorById(uint32_t id) override
        {
            return mController.mParameters.GetParamDescriptorById(id);
        }
        BaseParameter* GetParameter(uint32_t id) override { return mController.mParameters.GetParameter(id); }
        ParamInterface& GetParamInterface(uint32_t id) override
        {
            return mController.mParameters.GetParamInterface(id);
        }
        float GetParamFloatValue(uint32_t id) override
        {
            return mController.mParameters.GetParamFloatValue(id);
        }
        int32_t GetSlotInstrument(uint32_t slot) const override
        {
            return slot < mController.mSlots.size() ? mController.mSlots[slot].mInstrumentId : 0;
        }
        std::optional<uint32_t> GetInternalParamId(int32_t index, int32_t slot) override
        {
            return mController.mParameters.GetInternalParamId(index, slot);
        }
        std::optional<uint32_t> GetReservedInternalParamId(int32_t index, int32_t slot) override
        {
            return mController.mParameters.GetReservedInternalParamId(index, slot);
        }
        const InternalParamIds& GetNormalInternalIds() const override { return mController.mInternalIds; }
        size_t GetInternalParamCount(uint32_t slot) const override
        {
            return slot < mController.mSlots.size() ? mController.mSlots[slot].mInternalParameters.size() : 0;
        }
        bool IsBuildingSlotEditor() const override
        {
            bool building = false;
            for (const ControllerSlot& record : mController.mSlots)
                building = building || record.mBuildingUI;
            return building;
        }
        bool SetParamValueFromSource(ParamSource source, uint32_t id, const ParamValue& value) override
        {
            return mController.SetParamValueFromSource(source, id, value);
        }
        void RecordParameterUndoableChange(ParamSource source, uint32_t id, const ParamValue& value,
                                           bool force) override
        {
            mController.mGestures.RecordParameterUndoableChange(source, id, value, force);
        }
        void MarkPresetModified(uint32_t id) override
        {
            if (mController.mPresetManager == nullptr)
                return;
            mController.mGestures.MarkCurrentPresetModified();
            mController.mPresetManager->OnParamEdited(id);
        }
        void CollectLinkedChanges(int32_t slot, uint32_t id, std::vector<std::pair<uint32_t, float>>& out,
                                  float value) override
        {
            mController.CollectLinkedChanges(slot, id, out, value);
        }
        std::optional<float> FindLimitedValue(uint32_t id) const override
        {
            return mController.mParameters.FindLimitedValue(id);
        }
        void SavePreferenceParam(uint32_t slot, uint32_t id) override
        {
            mController.mInstruments.SavePreferenceParams(slot, id);
        }
        void NoteRemoteValue(uint32_t id, const ParamValue& value) override
        {
            if (mController.mShellLink.GetRemoteController() != nullptr)
                mController.mShellLink.UpdateRemoteNotesPlayed(id, value);
        }
        void SelectProgram(uint32_t id, int32_t globalChannel, float value) override
        {
            mController.mHostEdits.HandleProgramChange(id, globalChannel, value);
        }

    private:
        BaseController& mController;
    };

    // The mapping manager, and the hardware's part transfer.
    class Mapping final : public IValueMapping
    {
    public:
        explicit Mapping(BaseController& controller) : mController(controller) {}

        bool IsPartTransferOn(uint32_t part) const override
        {
            return mController.mParamMappingMgr.IsPartTransferOn(part);
        }
        bool IsExcludedFromTransfer(uint32_t id) const override
        {
            return mController.mParamMappingMgr.IsExcludedFromTransfer(id);
        }
        bool ToggleSlotTransfer(uint32_t part, const ParamDescriptor& edited, uint32_t editedId,
                                float& newValue) override
        {
            return mController.mHardwareControls.ToggleSlotTransfer(part, edited, editedId, newValue);
        }
        void OnMappedParamChanged(ParamSource source, uint32_t id, const ParamValue& value) override
        {
            mController.mParamMappingMgr.OnMappedParamChanged(source, id, value);
        }
        void OnMacroValueChanged(ParamSource source, uint32_t id, const ParamValue& value) override
        {
            mController.mParamMappingMgr.OnMacroValueChanged(source, id, value);
        }
        void OnMappingParamChanged(ParamSource source, uint32_t id, const ParamValue& value) override
        {
            mController.mParamMappingMgr.OnMappingParamChanged(source, id, value);
        }
        void OnMacroNameChanged(uint32_t id) override { mController.mParamMappingMgr.OnMacroNameChanged(id); }
        void PropagateMappedValue(ParamSource source, uint32_t targetId, const ParamValue& baseValue) override
        {
            mController.mParamMappingMgr.PropagateMappedValue(source, targetId, baseValue);
        }
        int32_t FindMappedParamByName(const std::string& family, uint32_t slot, int32_t index) const override
        {
            return mController.mParamMappingMgr.FindMappedParamByName(family, slot, index);
        }
        bool HasMappingFromSource(uint32_t sourceId) const override
        {
            return mController.mParamMappingMgr.HasMappingFromSource(sourceId);
        }

    private:
        BaseController& mController;
    };

    explicit Faces(BaseController& controller) : store(controller), mapping(controller) {}

    Store store;
    Mapping mapping;
};

} // namespace Brenvik::WrapperLib
