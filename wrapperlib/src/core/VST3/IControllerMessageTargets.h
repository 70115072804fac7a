#pragma once

#include <cstdint>
#include <string>

#include "wrapperlib/src/model/Params/HostApplication.h"
#include "wrapperlib/src/model/Params/ParamSource.h"

namespace Brenvik::JuceBrenvikLib
{
class StandaloneHostNotifier;
}

namespace Brenvik::WrapperLib
{

class BaseParameter;
class EditorLink;
class HostState;
class ParamValue;

// What the controller's messages drive once they reach the message thread:
// the slots' values and resets, the state restore and the default presets,
// and the editor and the shell told about the sample rate and the store
// preview.
class IControllerMessageTargets
{
public:
    virtual ~IControllerMessageTargets() = default;

    // The parameter model's own entries, without the controller's.
    virtual bool SetParamValueFromSource(ParamSource source, uint32_t id, ParamValue& value) = 0;
    virtual bool SetParamValue(ParamSource source, uint32_t id, ParamValue& value) = 0;
    virtual BaseParameter* GetParameter(uint32_t id) = 0;
    // Every slot waits for the reset a message carries.
    virtual void MarkSlotsResetPending() = 0;
    virtual void ResetSlots(int32_t slot, ParamSource source) = 0;

    virtual HostState& GetHostState() = 0;
    virtual void ApplyRestoredState() = 0;
    // The default preset named bank, held by the host state; false when
    // there is none.
    virtual bool InitDefaultPreset(const std::string& bank) = 0;
    // Applies the held default preset, unmodified.
    virtual void ApplyDefaultPreset() = 0;

    virtual const std::string& GetHostName() const = 0;
    virtual HostFamily GetHostKind() const = 0;
    virtual EditorLink& GetEditorLink() = 0;
    virtual JuceBrenvikLib::StandaloneHostNotifier& GetStandaloneHostNotifier() = 0;
    // Runs the store preview's reaction later on the message thread,
    // unless the controller is gone by then.
    virtual void PostStorePreviewReaction() = 0;
};

} // namespace Brenvik::WrapperLib
