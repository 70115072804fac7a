/*
 * Turns parameter changes into a limit on the polyphony. Create reads the element and the
 * constructor checks the four bound parameters, so that later lookups can rely on lists of
 * matching length. From then on ParamChanged drives it: it updates the stored mode, voices and
 * polyphony, gives back a lowered polyphony when unison ends, and calls ApplyLimit unless a load
 * or the mode rules that out. Both write through WritePolyphony, whose mWriting flag marks the
 * change as the object's own.
 */
#include "jucebrenviklib/src/toolkit/actions/UnisonPolyConstrainer.h"

#include <algorithm>
#include <stdexcept>

#include "basictools/CException.h"
#include "basictools/xml/XMLUtils.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/model/Preset/IPresetManager.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/model/Utils/XMLConstants.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/actions/SignalDispatcherLookup.h"
#include "wrapperlib/src/core/actions/PolyphonySteps.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

constexpr const char* kUnisonPolyTag = "[UnisonPolyConstrainer]";
// Ascending order matters: ApplyLimit takes the last entry as the budget and a higher step as a
// larger polyphony.
const std::vector<int32_t> kDefaultUnisonPolyphonySteps{1, 2, 3, 4, 5, 6, 7, 8, 16, 32};

} // namespace

UnisonPolyConstrainer::UnisonPolyConstrainer(const std::string& name, IProductStates* states,
                                             DeclarativeUI::IParameterControllerGenerator* generator,
                                             const std::vector<uint32_t>& paramIds,
                                             std::vector<int32_t> polyphonySteps, bool invertPolyMode)
    : ISmartComponentListener(name), IViewControlled(generator, paramIds, nullptr), mStates(states),
      mInvertPolyMode(invertPolyMode), mPolyphonySteps(std::move(polyphonySteps))
{
    const std::string head = std::string(kUnisonPolyTag) + " ";
    // Has to come before the first use of Controller, which indexes mControllers by Param.
    if (mControllers.size() != 4)
        BRENVIK_THROW(head + name +
                      ": needs four parameters (voice mode, unison voices, polyphony, unison switch), "
                      "not " +
                      std::to_string(mControllers.size()));
    // The signal is registered by its address, so the object must stay where it is while others
    // can reach the signal.
    RegisterSignal<void(int, int)>("DisableItem", e_void_int_int, &mDisableItemSignal);

    IParameterController& unison = Controller(UnisonVoices);
    if (!unison.IsDiscrete())
        BRENVIK_THROW(head + "Unison voices parameter must be discrete.");
    const WrapperLib::ItemList& items = unison.GetItems();
    // ParamChanged uses the parameter's discrete index as an index into mUnisonValues, so each
    // value needs its own name.
    if (static_cast<int32_t>(items.mNames.size()) != unison.GetItemCount())
        BRENVIK_THROW(head +
                      "Unison voices list must have as many elements as unison voices parameters discrete "
                      "values.");
    for (const std::string& item : items.mNames)
    {
        int32_t voices = 0;
        try
        {
            // stoi reads leading digits, so "8 voices" would give 8. Text without a number and a
            // number too large for int both throw and end in the same message.
            voices = std::stoi(item);
        }
        catch (const std::exception&)
        {
            BRENVIK_THROW(head +
                          "Error converting unison voices parameter list to number, ensure strings can be "
                          "cast to integers.");
        }
        // The budget is divided by it.
        if (voices < 1)
            BRENVIK_THROW(head + "Unison voices must be at least 1, not " + item);
        mUnisonValues.push_back(voices);
    }
    // Likewise one step for each value of the parameter, as the discrete index selects the step.
    const int32_t choices = Controller(Polyphony).GetItemCount();
    if (choices != static_cast<int32_t>(mPolyphonySteps.size()))
        BRENVIK_THROW(head + name + ": the polyphony parameter has " + std::to_string(choices) +
                      " values for " + std::to_string(mPolyphonySteps.size()) + " poly-voices");
}

// The caller owns the returned object. The order in which the element names its parameters decides
// their roles, see Param.
UnisonPolyConstrainer* UnisonPolyConstrainer::Create(const XmlNode* node, const std::string& name,
                                                     IPresetManager* presetManager,
                                                     DeclarativeUI::SShared& shared)
{
    std::vector<uint32_t> ids = ReadActionParamIds(node, name, shared);
    bool invert = false;
    if (const XmlAttribute* attribute = XMLUtils::GetAttribute("invert-poly-mode", node, nullptr))
        invert =
            XMLUtils::StringToBoolWithConstants(shared.ReplaceConstants(ValueOf(attribute)),
                                                "invert-poly-mode", NameOf(node), shared.mNumericConstants);
    std::vector<int32_t> steps = kDefaultUnisonPolyphonySteps;
    if (const XmlAttribute* attribute = XMLUtils::GetAttribute("poly-voices", node, nullptr))
        steps = WrapperLib::ParsePolyphonySteps(ValueOf(attribute), kUnisonPolyTag);
    return new UnisonPolyConstrainer(name, presetManager, shared.mGenerator, ids, std::move(steps), invert);
}

bool UnisonPolyConstrainer::IsLoading() const
{
    return mStates != nullptr && mStates->IsLoadingPreset();
}

void UnisonPolyConstrainer::WritePolyphony(size_t step)
{
    mWriting = true;
    // The destructor clears the flag even if SetValue throws. Were it to stay set, ParamChanged
    // would ignore every later change.
    struct Done
    {
        bool& flag;
        ~Done() { flag = false; }
    } done{mWriting};
    Controller(Polyphony).SetValue(false, WrapperLib::ValueOfStep(step, mPolyphonySteps.size()));
}

void UnisonPolyConstrainer::ParamChanged(uint32_t paramId)
{
    // A write of ours told back by the model would take the lowered
    // polyphony for the user's choice.
    if (mWriting)
        return;
    bool unisonChanged = false;
    if (paramId == IdOf(VoiceMode))
    {
        const float value = Controller(VoiceMode).GetValue();
        // Without inversion any value above 0 means poly mode; with it, values below 0.5 do, so
        // 0.2 is poly and 0.7 is not.
        mPolyMode = mInvertPolyMode ? value < 0.5f : value > 0.0f;
    }
    if (paramId == IdOf(Polyphony))
    {
        const auto step = static_cast<size_t>(std::clamp(Controller(Polyphony).GetDiscreteIndex(), 0,
                                                         static_cast<int32_t>(mPolyphonySteps.size()) - 1));
        // A polyphony set from outside is both current and wanted, so nothing is left to restore.
        mCurrentPolyphony = mWantedPolyphony = mPolyphonySteps[step];
        mWaitingForPolyphony = false;
    }
    if (paramId == IdOf(UnisonVoices) || paramId == IdOf(UnisonSwitch))
    {
        const bool loading = IsLoading();
        if (paramId == IdOf(UnisonVoices))
        {
            const auto step = static_cast<size_t>(std::clamp(Controller(UnisonVoices).GetDiscreteIndex(), 0,
                                                             static_cast<int32_t>(mUnisonValues.size()) - 1));
            mUnisonVoices = mUnisonValues[step];
            // Whichever of the two unison parameters changed last decides whether unison is
            // active; here any count other than 1 turns it on.
            mUnisonActive = mUnisonVoices != 1;
        }
        else
        {
            mUnisonActive = Controller(UnisonSwitch).GetValue() > 0.5f;
        }
        // During a load the new values are stored but not acted on.
        unisonChanged = !loading;
        // Until a first polyphony has arrived, current and wanted hold only their initial 1, which
        // must not be written to the parameter.
        if (!mUnisonActive && !loading && !mWaitingForPolyphony && mCurrentPolyphony != mWantedPolyphony)
        {
            // Back to what the user chose before unison lowered it.
            mCurrentPolyphony = mWantedPolyphony;
            const auto found = std::find(mPolyphonySteps.begin(), mPolyphonySteps.end(), mWantedPolyphony);
            const size_t step = found != mPolyphonySteps.end()
                                    ? static_cast<size_t>(found - mPolyphonySteps.begin())
                                    : mPolyphonySteps.size() - 1;
            WritePolyphony(step);
        }
    }
    // Outside a load, a unison change always goes on to the limit, while a polyphony or mode
    // change does so only in poly mode. During a load unisonChanged stays false, so the method
    // ends here.
    if (IsLoading() ? !unisonChanged : !(unisonChanged || mPolyMode))
        return;
    ApplyLimit();
}

void UnisonPolyConstrainer::ApplyLimit()
{
    // With 32 as the largest step, three voices leave 32 / 3 = 10, and the highest step not above
    // that is 8. With 64 voices the budget is 0 and the smallest step is used.
    const int32_t budget = mPolyphonySteps.back() / std::max(mUnisonVoices, 1);
    const size_t limit = WrapperLib::StepAtOrBelow(mPolyphonySteps, budget, mPolyphonySteps.size());
    if (mUnisonActive && mCurrentPolyphony > mPolyphonySteps[limit])
    {
        // Kept before the lowering: when 16 becomes 8, this is what lets the end of unison bring
        // 16 back.
        mWantedPolyphony = mCurrentPolyphony;
        mCurrentPolyphony = mPolyphonySteps[limit];
        WritePolyphony(limit);
    }
    // Reports each step every time, also with 0, so that choices refused earlier become available
    // again.
    for (size_t step = 0; step < mPolyphonySteps.size(); ++step)
        mDisableItemSignal(static_cast<int>(step), mUnisonActive && step > limit ? 1 : 0);
}

} // namespace Brenvik::JuceBrenvikLib
