#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "wrapperlib/src/core/actions/ParamActionFactory.h"
#include "wrapperlib/src/model/Params/ParamIds.h"
#include "wrapperlib/src/model/Params/ParamSource.h"

namespace Brenvik::WrapperLib
{

// "customablepresetparam": a discrete selector whose items 0 to n - 2 set a
// group of parameters to fixed values, and whose last item, "custom", gives
// them back the values the user last set by hand. Editing one of them by
// hand moves the selector to "custom".
class CustomablePresetParam : public IParamAction
{
public:
    static std::unique_ptr<IParamAction> Create(const XmlNode& element, const std::string& tag,
                                                const ParamNameToId& nameToId, BaseController* controller,
                                                ActionsContext& context);

    void OnParamChanged(uint32_t id, const ParamValue& value, ParamSource source) override;

    const std::vector<float>& GetCustomValues() const { return mCustomValues; }
    ParamSource GetBehaviourId() const { return mBehaviourId; }

private:
    explicit CustomablePresetParam(BaseController* controller) : mController(controller) {}
    void TakeCustomValues();
    void Write(uint32_t id, float value);
    int32_t CurrentItem();

    uint32_t mPresetId = kInvalidParamId;
    std::vector<uint32_t> mAffectedIds;
    int32_t mItemCount = 1;
    BaseController* mController;
    std::vector<float> mCustomValues;
    std::vector<std::vector<float>> mPresets;
    bool mNoRecall = false;
    uint32_t mLockId = kInvalidParamId;
    bool mLocked = false;
    bool mClearOnPresetLoading = false;
    // Its own writes come back with this source and are not the user's.
    ParamSource mBehaviourId{};
};

} // namespace Brenvik::WrapperLib
