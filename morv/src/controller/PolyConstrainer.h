#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "wrapperlib/src/core/actions/ParamActionFactory.h"
#include "wrapperlib/src/model/Params/ParamSource.h"

namespace Brenvik::WrapperLib::Morv
{

// "polyconstrainer": keeps the polyphony at or above the unison voice
// count. Raising the unison voices above the polyphony raises the
// polyphony; lowering the polyphony below the unison voices lowers them.
// The third parameter, a switch, applies the first rule again whenever it
// goes to its middle or below, also while a preset is applied or a state
// restored, when the two counts only follow. Its own changes carry the source
// of the change that caused them, except that a host's change makes
// changes of the controller's own: written with the host's source they
// would reach neither the host nor the engine. Message thread.
class PolyConstrainer : public IParamAction
{
public:
    // Needs three "param" children naming the unison voices, the polyphony
    // and the switch, in that order; counts and voice lists must be
    // positive.
    static std::unique_ptr<IParamAction> Create(const XmlNode& element, const std::string& tag,
                                                const ParamNameToId& nameToId, BaseController* controller,
                                                ActionsContext& context);

    void OnParamChanged(uint32_t id, const ParamValue& value, ParamSource source) override;
    // Polyphony below the unison voices is raised to the lowest step that
    // holds them (the last step when none does).
    void RaisePolyphonyToUnison(ParamSource source);

    // The steps' voice counts, ascending: those of the polyphony parameter,
    // whose first steps the unison parameter uses too.
    const std::vector<int32_t>& GetPolyphonyValues() const { return mPolyphonyValues; }
    int32_t GetMaxUnisonVoices() const { return mMaxUnisonVoices; }
    int32_t GetUnisonVoices() const { return mUnisonVoices; }
    int32_t GetPolyphony() const { return mPolyphony; }

private:
    PolyConstrainer(BaseController* controller, std::vector<uint32_t> ids, int32_t maxUnisonVoices,
                    std::vector<int32_t> polyphonyValues);

    // Steps of a normalised value; the steps a parameter has are bounded by
    // the voice list.
    size_t UnisonStepCount() const;
    size_t StepOf(float value, size_t steps) const;
    // A voice count as the step of the first listed count at or above it.
    size_t StepAtOrAbove(int32_t voices, size_t steps) const;
    bool RulesSuspended() const;

    BaseController* mController;
    std::vector<uint32_t> mIds;
    int32_t mMaxUnisonVoices;
    std::vector<int32_t> mPolyphonyValues;
    int32_t mUnisonVoices = 1;
    int32_t mPolyphony = 1;
    bool mSkipFirstUnisonChange = true;
};

} // namespace Brenvik::WrapperLib::Morv
