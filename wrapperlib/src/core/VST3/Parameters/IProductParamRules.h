#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "wrapperlib/src/model/Params/ParamSource.h"

namespace Brenvik::WrapperLib
{

struct ParamDescriptor;

// What a product decides of its parameters beyond their descriptors: its
// edit gestures, each one's place in the host's list and whether the host
// may automate it, and the changes that go with a change. The controller's
// parameter model asks it; a product without rules of its own keeps the
// neutral answers: host order by id, every parameter offered (at most
// HostParameterOrder::kMaxAutomatable are), no linked changes. Message
// thread.
class IProductParamRules
{
public:
    virtual ~IProductParamRules() = default;

    // The gestures of widgets and behaviours.
    virtual void BeginEdit(ParamSource source, uint32_t id) = 0;
    virtual void EndEdit(ParamSource source, uint32_t id) = 0;
    // Where a visible parameter of slot 0 stands in the host's list: lower
    // ranks first, equal ranks in id order; hidden parameters come last.
    virtual int64_t HostOrderRank(const ParamDescriptor& /*descriptor*/) const { return 0; }
    // Whether a slot-0 parameter that can be automated is offered to the
    // host's automation.
    virtual bool OffersForHostAutomation(const ParamDescriptor& /*descriptor*/) const { return true; }
    // Further changes that go with a float change of a slot's parameter.
    virtual void CollectLinkedChanges(int32_t /*slot*/, uint32_t /*id*/,
                                      std::vector<std::pair<uint32_t, float>>& /*out*/, float /*value*/)
    {
    }
};

} // namespace Brenvik::WrapperLib
