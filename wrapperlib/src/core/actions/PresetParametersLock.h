#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "wrapperlib/src/core/actions/ParamActionFactory.h"
#include "wrapperlib/src/model/Params/ParamSource.h"

namespace Brenvik::WrapperLib
{

// "preset_parameters_lock": while its lock parameter is on, the listed
// parameters keep across preset loads the values they had before. It
// remembers their latest values, outside preset loads, and the loader asks
// it to put them back once a preset is applied.
class PresetParametersLock : public IParamAction
{
public:
    static std::unique_ptr<IParamAction> Create(const XmlNode& element, const std::string& tag,
                                                const ParamNameToId& nameToId, BaseController* controller,
                                                ActionsContext& context);

    void OnParamChanged(uint32_t id, const ParamValue& value, ParamSource source) override;

    // Puts back every locked parameter that differs from its remembered
    // value, when the lock is above 0.5; true when one was written.
    bool RestoreLockedValues();

    // The source of its restoring writes, which it ignores.
    ParamSource GetBehaviourId() const { return mBehaviourId; }

private:
    PresetParametersLock(uint32_t lockId, BaseController* controller)
        : mLockId(lockId), mController(controller)
    {
    }

    void TakeSnapshot();

    uint32_t mLockId;
    // Ordered, so restores run in a fixed order.
    std::map<uint32_t, float> mFloatValues;
    std::map<uint32_t, std::vector<uint8_t>> mDataValues;
    BaseController* mController;
    ParamSource mBehaviourId{};
};

} // namespace Brenvik::WrapperLib
