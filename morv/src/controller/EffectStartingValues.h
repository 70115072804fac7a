#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "wrapperlib/src/core/actions/ParamActionFactory.h"
#include "wrapperlib/src/model/Params/ParamSource.h"

namespace Brenvik::Morv
{

// "effectstartingvalues": a type chosen for an effect slot in the editor
// starts from musical values instead of the engine's range minimums, in the
// same undo step as the choice, and turns the effects on. The values are
// the file's, per type name, for parameter names below each slot's prefix.
// A type set by the host, a preset, a state, undo or MIDI keeps the slot's
// values as they are. Message thread.
class EffectStartingValues : public WrapperLib::IParamAction
{
public:
    struct Start
    {
        uint32_t id;
        float value;
    };

    // Needs "slot" children (a "type" parameter and a name "prefix") and
    // "type" children named after the type parameter's items, whose "param"
    // children give values as a parameter resetter's do; unknown names
    // throw.
    static std::unique_ptr<WrapperLib::IParamAction> Create(const XmlNode& element, const std::string& tag,
                                                            const WrapperLib::ParamNameToId& nameToId,
                                                            WrapperLib::BaseController* controller,
                                                            WrapperLib::ActionsContext& context);

    void OnParamChanged(uint32_t id, const WrapperLib::ParamValue& value,
                        WrapperLib::ParamSource source) override;

    // The values a type's choice sets in slot (0 up); none for a type the
    // file leaves out.
    const std::vector<Start>& GetStarts(size_t slot, size_t type) const;

private:
    struct Slot
    {
        uint32_t typeId = 0;
        // The item shown last: a choice of the same item again starts nothing.
        size_t lastType = 0;
        // Per item of the type parameter.
        std::vector<std::vector<Start>> starts;
    };

    explicit EffectStartingValues(WrapperLib::BaseController* controller) : mController(controller) {}

    bool Suspended(WrapperLib::ParamSource source) const;
    void Apply(const Slot& slot, size_t type);

    WrapperLib::BaseController* mController;
    uint32_t mEnableId = 0xFFFFFFFFu;
    std::vector<Slot> mSlots;
};

} // namespace Brenvik::Morv
