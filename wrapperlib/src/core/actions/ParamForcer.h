#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "wrapperlib/src/core/actions/ParamActionFactory.h"
#include "wrapperlib/src/model/Params/ParamSource.h"

namespace Brenvik::WrapperLib
{

// "param_forcer": holds every parameter of its "multiple_params" group at
// one normalised value; any change made by someone else is set straight back.
class ParamForcer : public IParamAction
{
public:
    static std::unique_ptr<IParamAction> Create(const XmlNode& element, const std::string& tag,
                                                const ParamNameToId& nameToId, BaseController* controller,
                                                ActionsContext& context);

    void OnParamChanged(uint32_t id, const ParamValue& value, ParamSource source) override;

    float GetForcedValue() const { return mValue; }
    ParamSource GetBehaviourId() const { return mBehaviourId; }

private:
    ParamForcer(float value, std::vector<uint32_t> ids, BaseController* controller)
        : mValue(value), mIds(std::move(ids)), mController(controller)
    {
    }

    float mValue;
    std::vector<uint32_t> mIds;
    BaseController* mController;
    ParamSource mBehaviourId{};
};

// "proxy_param": a change of any parameter of its group is copied to the
// others. At most one of them is host-visible.
class ProxyParam : public IParamAction
{
public:
    static std::unique_ptr<IParamAction> Create(const XmlNode& element, const std::string& tag,
                                                const ParamNameToId& nameToId, BaseController* controller,
                                                ActionsContext& context);

    void OnParamChanged(uint32_t id, const ParamValue& value, ParamSource source) override;

    ParamSource GetBehaviourId() const { return mBehaviourId; }

private:
    ProxyParam(std::vector<uint32_t> ids, BaseController* controller)
        : mIds(std::move(ids)), mController(controller)
    {
    }

    std::vector<uint32_t> mIds;
    BaseController* mController;
    ParamSource mBehaviourId{};
};

} // namespace Brenvik::WrapperLib
