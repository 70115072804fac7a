/*
 * Turns a poly_limiter element into two limit sets per instrument and holds the engine's voices to
 * the set in force. Create parses and checks the numbers and throws on bad input;
 * ApplyConfiguration then picks a set, binds the parameters it names and writes its presets. From
 * there a change of a bound parameter arrives in OnParamChanged and runs UpdateLimits, which works
 * out the unison first and the polyphony from it. The results stay in the mEffective fields, which
 * GetLimitedValue hands out, while the parameters keep the user's values. Writes made here carry
 * mBehaviourId, so their own notifications are ignored.
 */
#include "wrapperlib/src/core/actions/PolyLimiter.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/model/basics/InstrumentTable.h"
#include "wrapperlib/src/core/VST3/BaseController.h"
#include "wrapperlib/src/core/VST3/Parameters/InternalParamIds.h"
#include "wrapperlib/src/model/Params/ParamIds.h"

namespace Brenvik::WrapperLib
{

namespace
{

constexpr const char* kPolyLimiterTag = "poly_limiter";
// The "PolyLimiter" parameter's items are "None" and the counts 1 to 512.
constexpr float kPolyLimiterStep = 1.0f / 512.0f;
// A budget of 200 is sent as 0.2; from 1000 on the sum is cut to 1 where it is written.
constexpr float kPolyBudgetStep = 0.001f;

// Lowers the text but not the word, so word must be given in lower case. It matches inside longer
// words too: "Monophonic" contains "mono".
bool ContainsWordNoCase(const std::string& text, const char* word)
{
    std::string lower(text);
    // The unsigned char parameter matters: std::tolower is undefined for the negative values a
    // plain char can hold in non-ASCII text.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower.find(word) != std::string::npos;
}

// The last entry not above limit; 0 when none is.
size_t LastVoicesNotAbove(const std::vector<int32_t>& voices, int64_t limit)
{
    // The scan runs to the end because item lists need not ascend: {1, 1, 2, 8, 4} with limit 4
    // gives index 4. A result of 0 can also mean that nothing fits, so a caller that cares has to
    // look at the first entry itself.
    size_t found = 0;
    for (size_t k = 0; k < voices.size(); ++k)
    {
        if (voices[k] <= limit)
            found = k;
    }
    return found;
}

// A numeric attribute, or its "_single"/"_multi" pair; both sets take the
// plain one (or fallback) without the pair, and half a pair is an error.
std::array<double, 2> ReadSingleMultiPair(const XmlNode& element, const std::string& name,
                                          const ActionReader& reader, const std::string& instrument,
                                          std::optional<double> fallback)
{
    const std::string singleName = name + "_single";
    const std::string multiName = name + "_multi";
    const XmlAttribute* single = ActionReader::Find(element, singleName);
    const XmlAttribute* multi = ActionReader::Find(element, multiName);
    // The two tests differ when exactly one of the pair is present; the message names the missing
    // one first.
    if ((single == nullptr) != (multi == nullptr))
        BRENVIK_THROW("PolyLimiter: " + instrument + ": " + (single == nullptr ? singleName : multiName) +
                      " required if you have " + (single != nullptr ? singleName : multiName));
    auto evaluate = [&](const XmlAttribute* attribute, const std::string& attributeName)
    {
        // Expands the text before evaluating it, and refuses infinities and NaN here so that the
        // range checks later deal with finite numbers.
        const double value = reader.Evaluate(reader.Expand(ValueOf(attribute)));
        if (!std::isfinite(value))
            BRENVIK_THROW("PolyLimiter: " + instrument + ": " + attributeName + " is not a number");
        return value;
    };
    if (single != nullptr)
        return {evaluate(single, singleName), evaluate(multi, multiName)};
    if (const XmlAttribute* plain = ActionReader::Find(element, name))
    {
        const double value = evaluate(plain, name);
        return {value, value};
    }
    // The plain attribute is known to be missing here, so Required throws, and the dereference
    // below is reached with a fallback in hand.
    if (!fallback)
        ActionReader::Required(element, name);
    return {*fallback, *fallback};
}

// Drops the fraction towards zero, so 8.9 becomes 8, and tests the range before the cast, since
// converting an out-of-range double to an integer is undefined. The negated condition also turns a
// NaN into an error.
int32_t LimitToInt32(double value, const std::string& name, const std::string& instrument)
{
    const double truncated = std::trunc(value);
    if (!(truncated >= std::numeric_limits<int32_t>::min() &&
          truncated <= std::numeric_limits<int32_t>::max()))
        BRENVIK_THROW("PolyLimiter: " + instrument + ": " + name + " out of range");
    return static_cast<int32_t>(truncated);
}

// Checks the magnitude first because a double beyond the float range has no defined conversion;
// small values merely lose precision.
float LimitToFloat(double value, const std::string& name, const std::string& instrument)
{
    if (!(std::fabs(value) <= std::numeric_limits<float>::max()))
        BRENVIK_THROW("PolyLimiter: " + instrument + ": " + name + " out of range");
    return static_cast<float>(value);
}

} // namespace

// Gives one entry per item, in item order, so an index from DiscreteItemIndex fits both lists. The
// rules are tried in turn: a mono or legato text, then the first number in the text, then the
// item's value plus one. Without an item list the result is empty, which BindParameter refuses.
std::vector<int32_t> PolyLimiter::VoiceList(const ParamDescriptor& descriptor)
{
    std::vector<int32_t> voices;
    if (descriptor.mItemList == nullptr)
        return voices;
    const ItemList& items = *descriptor.mItemList;
    for (size_t k = 0; k < items.mNames.size(); ++k)
    {
        const std::string& text = items.mNames[k];
        if (ContainsWordNoCase(text, "mono") || ContainsWordNoCase(text, "legato"))
        {
            // Tested before the digits, so a text such as "Legato 2" counts as one voice.
            voices.push_back(1);
            continue;
        }
        const auto digit =
            std::find_if(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
        if (digit != text.end())
        {
            // Reads from the first digit to the next other character: "Poly 16" gives 16. A huge
            // number saturates in strtoll and is then cut to the int32_t maximum instead of
            // wrapping.
            const long long count = std::strtoll(&*digit, nullptr, 10);
            voices.push_back(
                static_cast<int32_t>(std::min<long long>(count, std::numeric_limits<int32_t>::max())));
            continue;
        }
        // Values count from zero, so 3 means four voices. An item without a value uses its index,
        // and the largest int32_t is kept as it is because adding one would overflow.
        const int32_t value = k < items.mValues.size() ? items.mValues[k] : static_cast<int32_t>(k);
        voices.push_back(value < std::numeric_limits<int32_t>::max() ? value + 1 : value);
    }
    return voices;
}

// Parses the whole element before the limiter exists, so a fault throws without leaving a
// half-built object or a taken behaviour id. Nothing is bound here except the display; the rest
// waits for ApplyConfiguration.
std::unique_ptr<PolyLimiter> PolyLimiter::Create(const XmlNode& element, uint32_t fileSlot,
                                                 BaseController* controller, ActionsContext& context)
{
    ActionReader reader(context, nullptr);
    uint32_t slot = fileSlot;
    if (const XmlAttribute* slotId = ActionReader::Find(element, "slot_id"))
    {
        const std::string text(ValueOf(slotId));
        // Evaluated as an expression and truncated, so "1.9" selects slot 1. The negated range
        // test below also refuses a NaN, and it must come before the cast to uint32_t.
        const double value = std::trunc(reader.Evaluate(reader.Expand(text)));
        // The controller keeps one limiter per processor slot.
        if (!(value >= 0.0 && value < static_cast<double>(InternalParamIds::kSlotCount)))
            BRENVIK_THROW(std::string(kPolyLimiterTag) + ": slot_id out of range: " + text);
        slot = static_cast<uint32_t>(value);
    }
    const XmlAttribute* displayAttribute = ActionReader::Find(element, "poly_display_param");
    const std::string displayName =
        displayAttribute != nullptr ? reader.Expand(ValueOf(displayAttribute)) : "";

    // Keyed by the instrument number, the same key ApplyConfiguration looks up.
    std::map<uint32_t, InstrumentLimits> configuration;
    reader.ForEachChild(
        element, "instrument", false,
        [&](const XmlNode& child)
        {
            const std::string name = reader.Expand(ActionReader::Required(child, "name"));
            const int32_t instrument = JuceBrenvikLib::GetInstrumentIdFromName(name);
            if (instrument == 0)
                BRENVIK_THROW(std::string(kPolyLimiterTag) + ": Unknown instrument \"" + name + "\".");
            InstrumentLimits& limits = configuration[static_cast<uint32_t>(instrument)];
            LimitSet& single = limits[0];
            auto text = [&](const char* attribute)
            {
                const XmlAttribute* found = ActionReader::Find(child, attribute);
                return found != nullptr ? reader.Expand(ValueOf(found)) : std::string();
            };
            // A missing attribute gives an empty name, which FindParam later turns into "nothing
            // to bind".
            single.polyParam = text("poly_param");
            single.polyOnParam = text("poly_on_param");
            single.switchIsOff = false;
            // "poly_off_param" is read when "poly_on_param" is missing or empty. Both share one
            // field, and switchIsOff records which sense the switch has.
            if (single.polyOnParam.empty())
            {
                single.polyOnParam = text("poly_off_param");
                single.switchIsOff = !single.polyOnParam.empty();
            }
            single.unisonParam = text("unison_param");
            single.unisonOnParam = text("unison_on_param");
            single.outputPolyParam = text("output_poly_param");
            // Both sets watch the same parameters; only numbers and presets can differ. The copy
            // has to come before the loop below fills in the separate numbers.
            limits[1] = single;

            // The fallback 0 means no cap for the voices and "not sent" for the other two.
            const auto voices = ReadSingleMultiPair(child, "max_voices", reader, name, 0.0);
            const auto budget = ReadSingleMultiPair(child, "budget", reader, name, 0.0);
            const auto cpu = ReadSingleMultiPair(child, "max_allowed_cpu", reader, name, 0.0);
            for (size_t k = 0; k < 2; ++k)
            {
                limits[k].maxVoices = LimitToInt32(voices[k], "max_voices", name);
                limits[k].budget = LimitToInt32(budget[k], "budget", name);
                limits[k].maxAllowedCpu = LimitToFloat(cpu[k], "max_allowed_cpu", name);
            }
            reader.ForEachChild(
                child, "param", false,
                [&](const XmlNode& param)
                {
                    const std::string paramName = reader.Expand(ActionReader::Required(param, "name"));
                    // No fallback: a preset without a value is an error rather than a silent 0.
                    const auto value = ReadSingleMultiPair(param, "scaled_value", reader, name, std::nullopt);
                    for (size_t k = 0; k < 2; ++k)
                        limits[k].presets.push_back(
                            {paramName, LimitToFloat(value[k], "scaled_value", name)});
                });

            // Checked here, not when a preset load applies the set: a throw
            // there would have nowhere to go.
            if (slot == 0 && controller != nullptr && !single.polyParam.empty())
            {
                // Covers slot 0, where host parameters are refused. An unknown name passes, and
                // binding later skips it.
                const uint32_t id = controller->GetParameters().GetFunParamNameToId(0)(single.polyParam);
                if (id != kInvalidParamId && !IsInternalParamId(id))
                    BRENVIK_THROW("PolyLimiter must be used with internal parameters only param:" +
                                  single.polyParam);
            }
        });

    // The constructor is private, so std::make_unique cannot reach it.
    std::unique_ptr<PolyLimiter> limiter(new PolyLimiter(slot, controller, std::move(configuration)));
    if (controller != nullptr)
    {
        // Needed before any write, because OnParamChanged recognises the limiter's own changes by
        // this id.
        limiter->mBehaviourId = TakeBehaviourId(*controller);
        // Always among slot 0's parameters, and never listened to.
        limiter->BindParameter(0, displayName, limiter->mDisplay, limiter->mDisplayVoices, {});
    }
    return limiter;
}

// An empty name and a missing controller both give the invalid id, so callers have one case to
// test.
uint32_t PolyLimiter::FindParam(uint32_t slot, const std::string& name) const
{
    if (name.empty() || mController == nullptr)
        return kInvalidParamId;
    return mController->GetParameters().GetFunParamNameToId(slot)(name);
}

// Clears both outputs first, so each early return leaves the binding unbound and the list empty. A
// bound binding therefore has at least one voice entry, which OnParamChanged relies on when it
// indexes the list. An old listener is not removed here, so call Unbind before binding again.
void PolyLimiter::BindParameter(uint32_t slot, const std::string& name, ParamBinding& binding,
                                std::vector<int32_t>& voices, Binding how)
{
    binding = ParamBinding{};
    voices.clear();
    const uint32_t id = FindParam(slot, name);
    if (id == kInvalidParamId)
        return;
    // Logs and gives up where Create throws, since this can run while an instrument is being
    // applied.
    if (slot == 0 && how.mustBeInternal && !IsInternalParamId(id))
    {
        BRENVIK_LOG("parameters", kLogError,
                    "PolyLimiter must be used with internal parameters only param:", name);
        return;
    }
    const ParamDescriptor& descriptor = mController->GetParamDescriptorById(id);
    if (!descriptor.mIsDiscrete)
    {
        BRENVIK_LOG("parameters", kLogError, "PolyLimiter : parameter ", name, " in slot ", slot,
                    " should be discrete");
        return;
    }
    voices = VoiceList(descriptor);
    // No items, no voice counts to read.
    if (voices.empty())
    {
        BRENVIK_LOG("parameters", kLogError, "PolyLimiter : parameter ", name, " in slot ", slot,
                    " has no items");
        return;
    }
    binding = ParamBinding{id, true};
    if (how.listen)
        ListenToParam(*mController, id, *this);
}

// A switch needs no item list: its value is compared with 0.5. Like BindParameter, it leaves an
// earlier registration alone, so Unbind comes first.
void PolyLimiter::BindSwitch(const std::string& name, ParamBinding& binding)
{
    binding = ParamBinding{};
    const uint32_t id = FindParam(mSlot, name);
    if (id == kInvalidParamId)
        return;
    binding = ParamBinding{id, true};
    ListenToParam(*mController, id, *this);
}

// Removes the listener and resets the binding, so a second call does nothing. A missing registry
// is skipped.
void PolyLimiter::Unbind(ParamBinding& binding)
{
    if (binding.bound)
    {
        if (ParamListenerRegistry* registry = FindListenerRegistry(binding.id))
            registry->RemoveListener(binding.id, this);
    }
    binding = ParamBinding{};
}

// Does not test mController; callers must have one, which a bound parameter implies.
void PolyLimiter::Write(uint32_t id, float value)
{
    mController->SetParamValueFromSource(mBehaviourId, id, ParamValue(value));
}

// Writes back the value the parameter already has, so the user's setting does not move. Store the
// new effective value before calling this, because GetLimitedValue reads it from the field.
void PolyLimiter::Resend(uint32_t id)
{
    // Forwarding the parameter again sends the engine its limited value.
    Write(id, mController->GetParameters().GetParamFloatValue(id));
}

// The lookup takes the limiter's own slot; when it yields no id, nothing is written.
void PolyLimiter::WriteReservedInternal(uint32_t index, float value)
{
    if (const std::optional<uint32_t> id = mController->GetParameters().GetReservedInternalParamId(
            static_cast<int32_t>(index), static_cast<int32_t>(mSlot)))
        Write(*id, value);
}

// Drops the old bindings before anything else, so no listener of the previous instrument remains,
// then binds, writes presets and finally computes the limits. Presets go first because the limits
// depend on the values they leave behind.
void PolyLimiter::ApplyConfiguration(uint32_t instrument, bool multi)
{
    for (ParamBinding* binding : {&mPoly, &mPolySwitch, &mUnison, &mUnisonSwitch, &mOutputPoly})
        Unbind(*binding);
    mPolyVoices.clear();
    mUnisonVoices.clear();
    mOutputVoices.clear();
    mCurrentInstrument = instrument;
    if (instrument == kInstrumentNone || mController == nullptr)
        return;

    const auto found = mConfiguration.find(instrument);
    if (found == mConfiguration.end())
    {
        // No cap for an instrument the element does not list, rather than
        // the last one's.
        mMaxVoices = 0;
    }
    else
    {
        // The multi flag picks the set: with a single value of 8 and a multi value of 4, the cap
        // is 4 while it is true.
        const LimitSet& set = found->second[multi ? 1 : 0];
        mSwitchIsOff = set.switchIsOff;
        BindParameter(mSlot, set.polyParam, mPoly, mPolyVoices, {.mustBeInternal = true, .listen = true});
        BindParameter(mSlot, set.unisonParam, mUnison, mUnisonVoices, {.listen = true});
        BindSwitch(set.polyOnParam, mPolySwitch);
        BindSwitch(set.unisonOnParam, mUnisonSwitch);
        BindParameter(mSlot, set.outputPolyParam, mOutputPoly, mOutputVoices, {.listen = true});
        mMaxVoices = set.maxVoices;
        for (const ParamPreset& preset : set.presets)
        {
            const uint32_t id = FindParam(mSlot, preset.name);
            // Presets may name parameters this instrument lacks; those are skipped.
            if (id == kInvalidParamId)
                continue;
            const ParamDescriptor& descriptor = mController->GetParamDescriptorById(id);
            float value = 0.0f;
            if (descriptor.mIsDiscrete)
            {
                const size_t count =
                    descriptor.mItemList != nullptr ? descriptor.mItemList->mNames.size() : 0;
                // For a discrete parameter the scaled value is an item index: index 1 of 4 items
                // becomes 1/3. With one item or none, the divisor would be zero or wrap around,
                // hence the fixed 0.
                value = count <= 1 ? 0.0f : std::trunc(preset.scaledValue) / static_cast<float>(count - 1);
            }
            else
            {
                value = descriptor.mMapping.ToNormalized(preset.scaledValue);
            }
            // std::clamp lets a NaN through, so it is replaced first.
            Write(id, std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f));
        }
        if (set.budget > 0)
            WriteReservedInternal(InternalParamIds::kPolyBudget,
                                  std::min(1.0f, static_cast<float>(set.budget) * kPolyBudgetStep));
        // A percentage, cut to 100 and sent as a fraction: 150 goes out as 1.0.
        if (set.maxAllowedCpu > 0.0f)
            WriteReservedInternal(InternalParamIds::kPolyMaxAllowedCpu,
                                  std::clamp(set.maxAllowedCpu, 0.0f, 100.0f) * 0.01f);
    }

    // With a polyphony parameter the cap acts through that parameter's limited value, and the
    // reserved cap parameter is left alone.
    if (mPoly.bound)
    {
        // Always differs from the next limited value: it is sent.
        mEffectivePoly = -1.0f;
        UpdateLimits();
        return;
    }
    // Without a polyphony parameter the cap itself is sent: 8 becomes 8/512 = 0.015625, and 0
    // stands for "None".
    WriteReservedInternal(InternalParamIds::kPolyLimiter,
                          std::clamp(static_cast<float>(mMaxVoices) * kPolyLimiterStep, 0.0f, 1.0f));
    if (!mOutputPoly.bound)
        UpdateDisplay(mMaxVoices);
}

// Keeps notes times voices per note within mMaxVoices. Unison is settled first, because the notes
// allowed are the cap divided by the voices per note. Each effective value starts again from the
// user's setting, so the setting returns once the cap allows it.
void PolyLimiter::UpdateLimits()
{
    if (!mPoly.bound || mPolyVoices.empty())
        return;
    const int64_t maxVoices = mMaxVoices;
    const float polyValue = mController->GetParameters().GetParamFloatValue(mPoly.id);
    const size_t polyCount = mPolyVoices.size();
    const int32_t requested = mPolyVoices[DiscreteItemIndex(polyCount, polyValue)];

    const float oldSwitch = mEffectiveUnisonSwitch;
    // An instrument without a unison switch counts as having unison on.
    bool unisonOn = true;
    if (mUnisonSwitch.bound)
    {
        unisonOn = mController->GetParameters().GetParamFloatValue(mUnisonSwitch.id) >= 0.5f;
        mEffectiveUnisonSwitch = unisonOn ? 1.0f : 0.0f;
    }
    int64_t perNote = 1;
    if (mUnison.bound && !mUnisonVoices.empty())
    {
        mEffectiveUnisonSwitch = unisonOn ? 1.0f : 0.0f;
        const float oldUnison = mEffectiveUnison;
        const float unisonValue = mController->GetParameters().GetParamFloatValue(mUnison.id);
        mEffectiveUnison = unisonValue;
        if (unisonOn)
        {
            const size_t unisonCount = mUnisonVoices.size();
            // A count of 0 would divide by zero below.
            perNote = std::max<int64_t>(1, mUnisonVoices[DiscreteItemIndex(unisonCount, unisonValue)]);
            // One note alone would exceed the cap, so unison itself has to give way.
            if (maxVoices > 0 && maxVoices < perNote)
            {
                // Not even the first unison item fits: with {2, 4, 8} and a cap of 1, unison is
                // switched off and a note takes one voice.
                if (mUnisonVoices.front() > maxVoices && mUnisonSwitch.bound)
                {
                    mEffectiveUnisonSwitch = 0.0f;
                    perNote = 1;
                }
                else
                {
                    // With {1, 2, 4, 8}, a cap of 4 and 8 asked, this picks index 2, sent as 2/3.
                    // perNote keeps the 8 asked, so the polyphony below drops to its first item.
                    mEffectiveUnison =
                        DiscreteItemValue(LastVoicesNotAbove(mUnisonVoices, maxVoices), unisonCount);
                }
            }
        }
        // Resent on a real change, to spare the engine repeated values.
        if (mEffectiveUnison != oldUnison)
            Resend(mUnison.id);
    }
    if (mUnisonSwitch.bound && mEffectiveUnisonSwitch != oldSwitch)
        Resend(mUnisonSwitch.id);

    const float oldPoly = mEffectivePoly;
    float newPoly = polyValue;
    int32_t effective = requested;
    if (maxVoices > 0 && perNote < maxVoices)
    {
        // A cap of 8 with 4 voices per note leaves 2 notes. In {1, 2, 4, 8, 16} that is index 1,
        // sent as 0.25.
        const int64_t perNoteLimit = maxVoices / perNote;
        if (requested > perNoteLimit)
        {
            // A limit of 1 takes item 0 directly. With {1, 1, 2} the search would land on index 1,
            // the second one-voice item.
            const size_t k = perNoteLimit >= 2 ? LastVoicesNotAbove(mPolyVoices, perNoteLimit) : 0;
            newPoly = DiscreteItemValue(k, polyCount);
            effective = mPolyVoices[k];
        }
    }
    else if (maxVoices > 0 && requested >= 2)
    {
        newPoly = 0.0f;
        effective = mPolyVoices.front();
    }
    // Stored before the resend, which depends on it.
    mEffectivePoly = newPoly;
    if (newPoly != oldPoly)
        Resend(mPoly.id);
    // With an output count bound, the display follows that count instead of this estimate.
    if (!mOutputPoly.bound)
        UpdateDisplay(effective);
}

// Shows the last display item not above the voice count: 8 in {1, 2, 4, 8, 16} is index 3, written
// as 0.75. The display is written when its value differs, and its list is separate from the
// polyphony's.
void PolyLimiter::UpdateDisplay(int32_t voices)
{
    if (!mDisplay.bound || mDisplayVoices.empty() || mController == nullptr)
        return;
    if (mPolySwitch.bound)
    {
        const bool on = mController->GetParameters().GetParamFloatValue(mPolySwitch.id) >= 0.5f;
        // Polyphony is off when a "poly_on_param" reads low or a "poly_off_param" reads high; both
        // cases make the two sides equal, and one voice is shown.
        if (on == mSwitchIsOff)
            voices = 1;
    }
    const float target = DiscreteItemValue(LastVoicesNotAbove(mDisplayVoices, voices), mDisplayVoices.size());
    if (target != mController->GetParameters().GetParamFloatValue(mDisplay.id))
        Write(mDisplay.id, target);
}

void PolyLimiter::OnParamChanged(uint32_t id, const ParamValue& value, ParamSource source)
{
    // Resend and the presets write parameters this object listens to; without this test a resend
    // would run UpdateLimits again from inside itself.
    if (source == mBehaviourId || mController == nullptr)
        return;
    if (mOutputPoly.bound && id == mOutputPoly.id)
    {
        // A data value reads as 0, logged.
        const float x = value.GetFloat();
        UpdateDisplay(mOutputVoices[DiscreteItemIndex(mOutputVoices.size(), x)]);
        return;
    }
    // Polyphony, unison and both switches depend on one another, so a change of one recomputes
    // them together.
    UpdateLimits();
}

// An empty result means the id is not limited and its own value applies. 0 would not do as a
// marker, since it is a valid limited value.
std::optional<float> PolyLimiter::GetLimitedValue(uint32_t id) const
{
    if (mPoly.bound && id == mPoly.id)
        return mEffectivePoly;
    if (mUnison.bound && id == mUnison.id)
        return mEffectiveUnison;
    if (mUnisonSwitch.bound && id == mUnisonSwitch.id)
        return mEffectiveUnisonSwitch;
    return std::nullopt;
}

std::vector<std::pair<uint32_t, float>> PolyLimiter::GetLimitedValues() const
{
    std::vector<std::pair<uint32_t, float>> values;
    for (const ParamBinding* binding : {&mPoly, &mUnison, &mUnisonSwitch})
    {
        // The dereference holds because GetLimitedValue has an answer for each binding in this
        // list while it is bound.
        if (binding->bound)
            values.emplace_back(binding->id, *GetLimitedValue(binding->id));
    }
    return values;
}

} // namespace Brenvik::WrapperLib
