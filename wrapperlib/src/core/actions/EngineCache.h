#pragma once

#include <cstdint>
#include <memory>

#include "basictools/xml/XMLTypes.h"
#include "wrapperlib/src/core/BrenvikProcessor/PlugInsManager.h"
#include "wrapperlib/src/core/actions/ActionsContext.h"
#include "wrapperlib/src/core/actions/IParamAction.h"
#include "wrapperlib/src/model/Params/ParamSource.h"

namespace Brenvik::WrapperLib
{

class BaseController;

// "engine_cache": the engine cache settings of an actions file. It listens
// to nothing; the controller hands slot 0's to the engine host when
// processing starts.
class EngineCache : public IParamAction
{
public:
    // Transition kinds, as the engine host numbers them.
    static constexpr int32_t kNoTransition = 0;
    static constexpr int32_t kSwitchAtFirstNote = 1;
    static constexpr int32_t kPlayBoth = 2;
    static constexpr int32_t kAutoTransition = 3;

    static std::unique_ptr<EngineCache> Create(const XmlNode& element, BaseController* controller,
                                               ActionsContext& context);

    void OnParamChanged(uint32_t /*id*/, const ParamValue& /*value*/, ParamSource /*source*/) override {}

    // Replaces the host's cache counts and maximum, fills the cache, then
    // sets the transition settings.
    void ApplyTo(PlugInsManager& host) const;

    const PlugInsManager::CacheLimitMap& GetCacheCounts() const { return mCacheCounts; }
    uint32_t GetMaxCount() const { return mMaxCount; }
    int32_t GetTransitionKind() const { return mTransitionKind; }
    bool GetWaitForAsyncLoad() const { return mWaitForAsyncLoad; }

private:
    EngineCache(PlugInsManager::CacheLimitMap counts, uint32_t maxCount)
        : mCacheCounts(std::move(counts)), mMaxCount(maxCount)
    {
    }

    PlugInsManager::CacheLimitMap mCacheCounts;
    uint32_t mMaxCount;
    int32_t mTransitionKind = kNoTransition;
    bool mWaitForAsyncLoad = false;
};

} // namespace Brenvik::WrapperLib
