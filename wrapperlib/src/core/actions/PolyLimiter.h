#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "wrapperlib/src/core/actions/ParamActionFactory.h"
#include "wrapperlib/src/model/Params/ParamSource.h"

namespace Brenvik::WrapperLib
{

struct ParamDescriptor;

// "poly_limiter": caps the voices the engine of one processor slot plays,
// by the instrument loaded there and by whether slots 1 and 2 are both in
// use. The user's polyphony and unison settings stay as they are; the
// controller sends the engine the limited values instead.
class PolyLimiter : public IParamAction
{
public:
    struct ParamPreset
    {
        std::string name;
        float scaledValue = 0.0f;
    };
    struct LimitSet
    {
        std::string polyParam;
        std::string polyOnParam;
        std::string unisonParam;
        std::string unisonOnParam;
        std::string outputPolyParam;
        int32_t maxVoices = 0;      // 0: no cap
        int32_t budget = 0;         // 0 or less: not sent
        float maxAllowedCpu = 0.0f; // percent; 0 or less: not sent
        bool switchIsOff = false;   // the switch was given as "poly_off_param"
        std::vector<ParamPreset> presets;
    };
    // Index 0 while slots 1 and 2 are not both in use, 1 while they are.
    using InstrumentLimits = std::array<LimitSet, 2>;

    static constexpr uint32_t kInstrumentNone = 0;

    // fileSlot is the slot of the actions file, the default "slot_id".
    static std::unique_ptr<PolyLimiter> Create(const XmlNode& element, uint32_t fileSlot,
                                               BaseController* controller, ActionsContext& context);

    // Selects the set of instrument (multi: slots 1 and 2 both in use) and
    // applies it; instrument 0 only drops the bindings.
    void ApplyConfiguration(uint32_t instrument, bool multi);
    void OnParamChanged(uint32_t id, const ParamValue& value, ParamSource source) override;

    // The value the engine takes for a bound polyphony, unison or unison
    // switch parameter; none for any other id.
    std::optional<float> GetLimitedValue(uint32_t id) const;
    // Those of the bound ones, in that order.
    std::vector<std::pair<uint32_t, float>> GetLimitedValues() const;

    uint32_t GetSlot() const { return mSlot; }
    ParamSource GetBehaviourId() const { return mBehaviourId; }

    // Voices per item of a discrete parameter, from the item texts.
    static std::vector<int32_t> VoiceList(const ParamDescriptor& descriptor);

private:
    struct ParamBinding
    {
        uint32_t id = 0;
        bool bound = false;
    };

    PolyLimiter(uint32_t slot, BaseController* controller, std::map<uint32_t, InstrumentLimits> configuration)
        : mSlot(slot), mController(controller), mConfiguration(std::move(configuration))
    {
    }

    uint32_t FindParam(uint32_t slot, const std::string& name) const;
    // mustBeInternal refuses a host parameter of the first slot; listen
    // follows the parameter's changes.
    struct Binding
    {
        bool mustBeInternal = false;
        bool listen = false;
    };
    void BindParameter(uint32_t slot, const std::string& name, ParamBinding& binding,
                       std::vector<int32_t>& voices, Binding how);
    void BindSwitch(const std::string& name, ParamBinding& binding);
    void Unbind(ParamBinding& binding);
    void UpdateLimits();
    void UpdateDisplay(int32_t voices);
    void Write(uint32_t id, float value);
    void Resend(uint32_t id);
    void WriteReservedInternal(uint32_t index, float value);

    uint32_t mSlot;
    ParamBinding mDisplay;
    std::vector<int32_t> mDisplayVoices;
    ParamSource mBehaviourId{};
    BaseController* mController;
    std::map<uint32_t, InstrumentLimits> mConfiguration;
    uint32_t mCurrentInstrument = kInstrumentNone;
    ParamBinding mPoly;
    ParamBinding mPolySwitch;
    std::vector<int32_t> mPolyVoices;
    float mEffectivePoly = 0.0f;
    float mEffectiveUnison = 0.0f;
    float mEffectiveUnisonSwitch = 0.0f;
    bool mSwitchIsOff = false;
    ParamBinding mUnison;
    ParamBinding mUnisonSwitch;
    ParamBinding mOutputPoly;
    std::vector<int32_t> mOutputVoices;
    std::vector<int32_t> mUnisonVoices;
    int32_t mMaxVoices = 0;
};

} // namespace Brenvik::WrapperLib
