#include "morv/src/controller/PolyConstrainer.h"

#include <algorithm>
#include <cmath>

#include "basictools/CException.h"
#include "wrapperlib/src/core/VST3/BaseController.h"
#include "wrapperlib/src/core/actions/PolyphonySteps.h"
#include "wrapperlib/src/model/Params/ParamIds.h"

namespace Brenvik::WrapperLib::Morv
{

namespace
{

constexpr int32_t kDefaultMaxUnisonVoices = 8;
const std::vector<int32_t> kDefaultPolyphonyValues = {1, 2, 3, 4, 5, 6, 7, 8, 12, 16};
// A step written as k / (n - 1) may read back a hair below k.
constexpr float kStepTolerance = 1e-4f;

// The controller hands a change with the host's source neither back to the
// host nor to the engine, which hears host parameters through the host.
WrapperLib::ParamSource SourceOfOwnChange(WrapperLib::ParamSource cause)
{
    return cause == ParamSource::kHost ? ParamSource::kController : cause;
}

} // namespace

PolyConstrainer::PolyConstrainer(BaseController* controller, std::vector<uint32_t> ids,
                                 int32_t maxUnisonVoices, std::vector<int32_t> polyphonyValues)
    : mController(controller), mIds(std::move(ids)), mMaxUnisonVoices(maxUnisonVoices),
      mPolyphonyValues(std::move(polyphonyValues))
{
}

std::unique_ptr<IParamAction> PolyConstrainer::Create(const XmlNode& element, const std::string& /*tag*/,
                                                      const ParamNameToId& nameToId,
                                                      BaseController* controller, ActionsContext& context)
{
    ActionReader reader(context, nameToId);
    std::vector<uint32_t> ids;
    reader.ForEachChild(element, "param", false,
                        [&](const XmlNode& child)
                        {
                            const XmlAttribute* name = ActionReader::Find(child, "name");
                            if (name == nullptr)
                                BRENVIK_THROW("[PolyConstrainer] param node without name");
                            const std::string expanded = reader.Expand(ValueOf(name));
                            const uint32_t id = reader.Resolve(expanded);
                            if (id == kInvalidParamId)
                                BRENVIK_THROW("[PolyConstrainer] unknown param " + expanded);
                            ids.push_back(id);
                        });
    // Positions 0 to 2 are the rules' parameters: a shorter list would let
    // them read past its end.
    if (ids.size() < 3)
        BRENVIK_THROW("[PolyConstrainer] needs three param nodes (unison voices, polyphony, switch), found " +
                      std::to_string(ids.size()));

    int32_t maxUnisonVoices = kDefaultMaxUnisonVoices;
    if (const XmlAttribute* max = ActionReader::Find(element, "max-unison-voices"))
        maxUnisonVoices =
            ParseVoiceCount(std::string(ValueOf(max)), "[PolyConstrainer]", "max-unison-voices");

    std::vector<int32_t> polyphonyValues = kDefaultPolyphonyValues;
    if (const XmlAttribute* voices = ActionReader::Find(element, "poly-voices"))
        polyphonyValues = ParsePolyphonySteps(ValueOf(voices), "[PolyConstrainer]");

    std::unique_ptr<PolyConstrainer> constrainer(
        new PolyConstrainer(controller, std::move(ids), maxUnisonVoices, std::move(polyphonyValues)));
    if (controller != nullptr)
    {
        for (size_t k = 0; k < 3; ++k)
            ListenToParam(*controller, constrainer->mIds[k], *constrainer);
        // The counts start from the slot's values: the slot sends no change
        // of its starting value, so skipping the first change would let the
        // user's first unison change through unchecked.
        constrainer->mUnisonVoices = constrainer->mPolyphonyValues[constrainer->StepOf(
            controller->GetParameters().GetParamFloatValue(constrainer->mIds[0]),
            constrainer->UnisonStepCount())];
        constrainer->mPolyphony = constrainer->mPolyphonyValues[constrainer->StepOf(
            controller->GetParameters().GetParamFloatValue(constrainer->mIds[1]),
            constrainer->mPolyphonyValues.size())];
        constrainer->mSkipFirstUnisonChange = false;
    }
    return constrainer;
}

size_t PolyConstrainer::StepOf(float value, size_t steps) const
{
    const size_t listed = std::min(steps, mPolyphonyValues.size());
    if (steps <= 1 || listed == 0 || !(value > 0.0f))
        return 0;
    const float scaled = std::floor(value * static_cast<float>(steps - 1) + kStepTolerance);
    // Steps beyond the voice list stand for its last count.
    return std::min(static_cast<size_t>(std::min(scaled, 65536.0f)), listed - 1);
}

size_t PolyConstrainer::StepAtOrAbove(int32_t voices, size_t steps) const
{
    const size_t listed = std::min(steps, mPolyphonyValues.size());
    for (size_t k = 0; k < listed; ++k)
    {
        if (mPolyphonyValues[k] >= voices)
            return k;
    }
    return listed - 1;
}

size_t PolyConstrainer::UnisonStepCount() const
{
    return static_cast<size_t>(mMaxUnisonVoices);
}

bool PolyConstrainer::RulesSuspended() const
{
    return mController == nullptr || mController->GetPresetManager() == nullptr ||
           mController->GetHostState().IsPresetLoading() || mController->GetHostState().IsStateRestoring();
}

void PolyConstrainer::RaisePolyphonyToUnison(ParamSource source)
{
    if (mController == nullptr || mPolyphony >= mUnisonVoices)
        return;
    const size_t steps = mPolyphonyValues.size();
    const size_t step = StepAtOrAbove(mUnisonVoices, steps);
    mPolyphony = mPolyphonyValues[step];
    mController->SetParamValueFromSource(SourceOfOwnChange(source), mIds[1],
                                         ParamValue(ValueOfStep(step, steps)));
}

void PolyConstrainer::OnParamChanged(uint32_t id, const ParamValue& value, ParamSource source)
{
    const ActionNestingScope scope(id);
    if (!scope.Entered())
        return;
    // The switch applies the rule during a load too: a count the load
    // writes after it is stored as it comes.
    if (id == mIds[2] && !(value.GetFloat() > 0.5f))
        RaisePolyphonyToUnison(source);
    if (id == mIds[0])
    {
        mUnisonVoices = mPolyphonyValues[StepOf(value.GetFloat(), UnisonStepCount())];
        // The first change after creation is the value the slot starts with.
        if (mSkipFirstUnisonChange)
        {
            mSkipFirstUnisonChange = false;
            return;
        }
        if (!RulesSuspended())
            RaisePolyphonyToUnison(source);
        return;
    }
    if (id != mIds[1])
        return;
    const size_t steps = mPolyphonyValues.size();
    mPolyphony = mPolyphonyValues[StepOf(value.GetFloat(), steps)];
    if (RulesSuspended() || mPolyphony >= mUnisonVoices)
        return;
    const size_t step = StepAtOrBelow(mPolyphonyValues, mPolyphony, UnisonStepCount());
    mUnisonVoices = mPolyphonyValues[step];
    mController->SetParamValueFromSource(SourceOfOwnChange(source), mIds[0],
                                         ParamValue(ValueOfStep(step, UnisonStepCount())));
}

} // namespace Brenvik::WrapperLib::Morv
