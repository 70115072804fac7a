#pragma once

#include <cstdint>
#include <string>

namespace Brenvik::JuceBrenvikLib
{

// What the product's preset manager tells of its modes, its parameters'
// roles, a load in progress and the connected keyboard, and the hardware
// values it is handed; the base answers neutrally. Message thread unless a
// method says otherwise.
class IProductStates
{
public:
    virtual ~IProductStates() = default;

    virtual bool IsPresetAvailable() { return true; }
    virtual bool IsReservedFlagSet() { return false; }
    virtual bool IsParameterRole1(uint32_t /*parameterId*/) { return false; }
    virtual bool IsParameterRole2(uint32_t /*parameterId*/) { return false; }
    virtual bool IsParameterRole3(uint32_t /*parameterId*/) { return false; }
    virtual bool IsParameterRole4(uint32_t /*parameterId*/) { return false; }
    virtual bool IsParameterRole5(uint32_t /*parameterId*/) { return false; }
    virtual bool IsSoundDesignMode() { return false; }
    // True when the current preset failed its signature check; no preset of
    // this product carries a signature.
    virtual bool IsCurrentPresetLocked() { return false; }
    // Whether similar-preset recommendations exist; this product has none.
    virtual bool HasRecommendations() { return false; }
    // The connected keyboard's display, for the texts shaped to it; none in
    // the base.
    virtual bool IsKeyboardDisplayZiderivid3() { return false; }
    virtual bool IsKeyboardDisplaySabrel3() { return false; }
    virtual void SetSoundDesignMode(bool /*on*/) {}
    virtual bool IsDesignerModeA() { return false; }
    virtual bool IsDesignerModeB() { return false; }
    virtual void ReservedHook() {}
    virtual void SetControlParameterA(float /*value*/) {}
    virtual void SetControlParameterB(float /*value*/) {}
    virtual void SendHardwareText(const std::string& /*text*/) {}
    virtual void SetControlParameterC(float /*value*/) {}
    virtual float GetControlParameterC() { return 0.0f; }
    virtual bool IsControllerStateA() { return false; }
    virtual bool IsControllerStateB() { return false; }
    virtual bool IsPresetLoading() const { return false; }
    virtual bool IsPresetLoadingOrBusy() const { return false; }
    virtual void SetControllerStateB(bool /*state*/) {}
    // Brackets parameter writes that belong to one preset change.
    virtual void SetPresetLoading(bool /*loading*/, int32_t /*child*/) {}
    virtual bool IsControllerStateF() { return false; }
    virtual bool IsControllerStateG() { return false; }
    virtual bool IsControllerStateC() { return false; }
    virtual bool IsControllerStateD() { return false; }
    virtual bool IsControllerStateE() { return false; }
    virtual void ResetControlParameterD() {}
    // True while a preset (or its samples) is being loaded.
    virtual bool IsLoadingPreset() const { return IsPresetLoading(); }
    // Kept set while a local preset of part of the instrument is loaded.
    virtual void SetLocalPresetLoading(bool /*loading*/) {}
};

} // namespace Brenvik::JuceBrenvikLib
