#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "wrapperlib/src/core/actions/ParamActionFactory.h"
#include "wrapperlib/src/model/Params/ParamSource.h"

namespace Brenvik::WrapperLib
{

// One parameter of a link.
struct LinkedParamEntry
{
    uint32_t mId = 0;
    bool mReversed = false;
    bool mMaster = false;
};

// "param_linked": keeps its parameters on one normalised value (1 - value
// between a reversed and a normal one). An optional link parameter switches
// the linking; when it switches on, every parameter takes the first one's
// value. Unidirectional links are driven by their masters only. A reversed
// host parameter of another slot stands for its master inverted: the audio
// side forwards host changes of it to the master. The slot's linked list
// owns it; the preset apply step resynchronises it.
class ParamLinked : public IParamAction
{
public:
    // Null when "halvec" switches the element off.
    static std::unique_ptr<IParamAction> Create(const XmlNode& element, const std::string& tag,
                                                const ParamNameToId& nameToId, BaseController* controller,
                                                ActionsContext& context);

    void OnParamChanged(uint32_t id, const ParamValue& value, ParamSource source) override;
    // Replays the current values after a preset load: during the load the
    // masters' values spread, otherwise the first entry's.
    void Resynchronize();

    bool IsLinkActive() const { return mLinkActive; }
    const std::vector<LinkedParamEntry>& GetEntries() const { return mEntries; }

private:
    ParamLinked(uint32_t linkParam, std::vector<LinkedParamEntry> entries, BaseController* controller,
                bool unidirectional)
        : mLinkParam(linkParam), mEntries(std::move(entries)), mController(controller),
          mLinkActive(linkParam == kNoLinkParam), mUnidirectional(unidirectional)
    {
    }

    static constexpr uint32_t kNoLinkParam = 0xFFFFFFFFu;

    bool IsPresetLoading() const;
    bool HasMasterEntry(uint32_t id) const;
    void SwitchLink(const ParamValue& value, ParamSource source);
    void Propagate(uint32_t id, const ParamValue& value, ParamSource source);

    uint32_t mLinkParam;
    std::vector<LinkedParamEntry> mEntries;
    BaseController* mController;
    bool mLinkActive;
    // The parameter whose change is being spread; its echoes pass, others'
    // are dropped. Any id may be a parameter, so none means idle.
    std::optional<uint32_t> mPropagating;
    bool mUnidirectional;
};

} // namespace Brenvik::WrapperLib
