#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "wrapperlib/src/core/actions/ParamActionFactory.h"
#include "wrapperlib/src/model/Params/ParamSource.h"

namespace Brenvik::WrapperLib
{

// "discrete_param_swapper": internal proxy parameters, one per item of a
// discrete selector, stand in one at a time for the target parameter the
// engine uses. The selected proxy and the target mirror each other; a newly
// selected proxy takes the target's value, so switching leaves the sound as
// it is.
class DiscreteParamSwapper : public IParamAction
{
public:
    static std::unique_ptr<IParamAction> Create(const XmlNode& element, const std::string& tag,
                                                const ParamNameToId& nameToId, BaseController* controller,
                                                ActionsContext& context);

    void OnParamChanged(uint32_t id, const ParamValue& value, ParamSource source) override;

    uint32_t GetCurrentItem() const { return mCurrentItem; }
    ParamSource GetBehaviourId() const { return mBehaviourId; }

private:
    DiscreteParamSwapper(uint32_t selectorId, uint32_t targetId, std::vector<uint32_t> proxyIds,
                         BaseController* controller)
        : mSelectorId(selectorId), mTargetId(targetId), mProxyIds(std::move(proxyIds)),
          mController(controller)
    {
    }

    uint32_t mCurrentItem = 0;
    uint32_t mSelectorId;
    uint32_t mTargetId;
    std::vector<uint32_t> mProxyIds;
    BaseController* mController;
    ParamSource mBehaviourId{};
};

} // namespace Brenvik::WrapperLib
