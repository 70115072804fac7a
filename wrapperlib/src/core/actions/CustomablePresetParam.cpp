/*
 * Builds and runs a selector that applies fixed value sets to a group of parameters and falls back
 * to remembered values on its last item. Create reads the element, checks it and registers the
 * action as listener; from then on OnParamChanged receives the changes of the selector, the group
 * and the optional lock. A selector change is turned into writes to the group, and a group change
 * into a write to the selector. The two directions do not chase each other because Write marks its
 * changes with the behaviour's own source, which OnParamChanged drops first.
 */
#include "wrapperlib/src/core/actions/CustomablePresetParam.h"

#include <algorithm>
#include <cmath>

#include "basictools/CException.h"
#include "wrapperlib/src/core/VST3/BaseController.h"

namespace Brenvik::WrapperLib
{

namespace
{

constexpr const char* kTag = "customablepresetparam";

// Constants are expanded before the expression is evaluated, and the range applies to the result,
// so an expression may pass through values outside 0..1.
float ReadPresetValue(const ActionReader& reader, std::string_view text)
{
    const double value = reader.Evaluate(reader.Expand(text));
    // Written as a negated range test so that NaN, for which both comparisons are false, is
    // refused too.
    if (!(value >= 0.0 && value <= 1.0))
        BRENVIK_THROW("[CustomablePresetParam] preset value out of range 0..1: " + std::string(text));
    return static_cast<float>(value);
}

// "values": comma-separated expressions; empty items are skipped.
std::vector<float> ReadValuesText(const ActionReader& reader, const std::string& text)
{
    std::vector<float> values;
    size_t start = 0;
    while (start <= text.size())
    {
        // For "0.1,,0.2" the ranges are 0 to 3, 4 to 4 (empty, skipped) and 5 to 8; start then
        // becomes 9, past the size of 8, and the loop ends.
        size_t end = text.find(',', start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start)
            values.push_back(ReadPresetValue(reader, std::string_view(text).substr(start, end - start)));
        start = end + 1;
    }
    return values;
}

} // namespace

std::unique_ptr<IParamAction> CustomablePresetParam::Create(const XmlNode& element,
                                                            const std::string& /*tag*/,
                                                            const ParamNameToId& nameToId,
                                                            BaseController* controller,
                                                            ActionsContext& context)
{
    if (controller == nullptr)
        BRENVIK_THROW("[CustomablePresetParam] Controller not initialized");
    ActionReader reader(context, nameToId);
    // Held from here on: a throw below unregisters what was registered.
    std::unique_ptr<CustomablePresetParam> action(new CustomablePresetParam(controller));

    if (const XmlAttribute* noRecall = ActionReader::Find(element, "no-recall"))
        action->mNoRecall = reader.ReadBool(ValueOf(noRecall), "no-recall", kTag);

    uint32_t presetId = kInvalidParamId;
    reader.ForEachChild(element, "preset_param", true,
                        [&](const XmlNode& child)
                        { presetId = reader.ExpandAndResolve(ActionReader::Required(child, "name")); });
    // With several nodes the last one decides, so a last name that resolves to kInvalidParamId is
    // refused even after a good one.
    if (presetId == kInvalidParamId)
        BRENVIK_THROW("[CustomablePresetParam] should declare one preset_param node");
    action->mPresetId = presetId;

    // The group must be complete before the presets are read, as each preset's value count is
    // checked against it. The order here also fixes which value goes to which parameter.
    reader.ForEachChild(
        element, "param", true,
        [&](const XmlNode& child)
        { action->mAffectedIds.push_back(reader.ExpandAndResolve(ActionReader::Required(child, "name"))); });
    reader.ForEachChild(element, "lock_param", true,
                        [&](const XmlNode& child) {
                            action->mLockId = reader.ExpandAndResolve(ActionReader::Required(child, "name"));
                        });

    reader.ForEachChild(
        element, "preset", true,
        [&](const XmlNode& child)
        {
            std::vector<float> values;
            if (const XmlAttribute* text = ActionReader::Find(child, "values"))
            {
                values = ReadValuesText(reader, std::string(ValueOf(text)));
            }
            else
            {
                reader.ForEachChild(
                    child, "value", true,
                    [&](const XmlNode& item)
                    { values.push_back(ReadPresetValue(reader, ActionReader::Required(item, "value"))); });
            }
            // OnParamChanged indexes a preset by position in mAffectedIds without a bounds check,
            // and relies on this equality.
            if (values.size() != action->mAffectedIds.size())
                BRENVIK_THROW("[CustomablePresetParam] not enough or too many values given in preset node "
                              "according to the number of affected parameter given");
            action->mPresets.push_back(std::move(values));
        });

    for (const uint32_t id : action->mAffectedIds)
        ListenToParam(*controller, id, *action);
    ListenToParam(*controller, action->mPresetId, *action);
    if (action->mLockId != kInvalidParamId)
        ListenToParam(*controller, action->mLockId, *action);

    const ParamDescriptor& preset = controller->GetParamDescriptorById(action->mPresetId);
    if (!preset.mIsDiscrete)
        BRENVIK_THROW("[CustomablePresetParam] preset param must be discrete");
    action->mItemCount =
        static_cast<int32_t>(preset.mItemList != nullptr ? preset.mItemList->mNames.size() : 0);
    // The last item needs no preset: four items need three. The signed comparison matters for an
    // empty item list, where the right side is -1 and would wrap as an unsigned number.
    if (static_cast<int64_t>(action->mPresets.size()) < static_cast<int64_t>(action->mItemCount) - 1)
        BRENVIK_THROW("[CustomablePresetParam] not enough preset nodes were given");
    // Same length as mAffectedIds from here on. Until a hand edit or a quiet change refreshes
    // them, choosing the last item recalls zeros.
    action->mCustomValues.assign(action->mAffectedIds.size(), 0.0f);

    if (const XmlAttribute* clear = ActionReader::Find(element, "clear-recall-values-on-preset-loading"))
        action->mClearOnPresetLoading =
            reader.ReadBool(ValueOf(clear), "clear-recall-values-on-preset-loading", kTag);
    action->mBehaviourId = TakeBehaviourId(*controller);
    return action;
}

void CustomablePresetParam::OnParamChanged(uint32_t id, const ParamValue& /*value*/, ParamSource source)
{
    // Its own writes, whether they come back at once or posted later: a
    // preset being applied must not turn the selector to "custom".
    if (source == mBehaviourId)
        return;
    // Done before the returns below, so a lock switched by a preset load or an undo still counts
    // afterwards. The cast truncates: 0.5 gives 1 and locks, 0.49 gives 0.98, hence 0, and
    // unlocks.
    if (id == mLockId)
        mLocked = static_cast<int32_t>(2.0f * mController->GetParameters().GetParamFloatValue(mLockId)) > 0;

    // Quiet changes belong to a preset or an instrument being loaded.
    if (mController->GetParameters().IsBusy() || source == ParamSource::kSilent ||
        source == ParamSource::kInstrumentChange)
    {
        if (mClearOnPresetLoading)
            std::fill(mCustomValues.begin(), mCustomValues.end(), 0.0f);
        else
            TakeCustomValues();
        return;
    }
    // Values put back by an undo are not hand edits: neither the selector nor the remembered
    // values follow them.
    if (mController->GetUndo().GetUndoSystem().IsBusy())
        return;

    const ActionNestingScope scope(id);
    if (!scope.Entered())
        return;
    if (id == mPresetId)
    {
        // The lock stops only the selector from writing to the group; edits of the group itself go
        // on to the code below.
        if (mLocked)
            return;
        const int32_t item = CurrentItem();
        if (item == mItemCount - 1)
        {
            if (!mNoRecall)
            {
                for (size_t k = 0; k < mAffectedIds.size(); ++k)
                    Write(mAffectedIds[k], mCustomValues[k]);
            }
        }
        else if (item >= 0 && static_cast<size_t>(item) < mPresets.size())
        {
            const std::vector<float>& preset = mPresets[static_cast<size_t>(item)];
            for (size_t k = 0; k < mAffectedIds.size(); ++k)
                Write(mAffectedIds[k], preset[k]);
        }
        return;
    }
    // Of the parameters listened to, only the lock can end here; its state was taken above.
    if (std::find(mAffectedIds.begin(), mAffectedIds.end(), id) == mAffectedIds.end())
        return;
    // The whole group is remembered, not just the edited parameter: with 0.1 and 0.2 in place,
    // moving the first to 0.9 stores 0.9 and 0.2.
    if (!mNoRecall)
        TakeCustomValues();
    // 1.0 is the top of the normalised range, hence the last item. Since the write carries the
    // behaviour's own source, it does not trigger a recall when it comes back.
    if (CurrentItem() != mItemCount - 1)
        Write(mPresetId, 1.0f);
}

void CustomablePresetParam::TakeCustomValues()
{
    for (size_t k = 0; k < mAffectedIds.size(); ++k)
        mCustomValues[k] = mController->GetParameters().GetParamFloatValue(mAffectedIds[k]);
}

void CustomablePresetParam::Write(uint32_t id, float value)
{
    mController->SetParamValueFromSource(mBehaviourId, id, ParamValue(value));
}

// Works from the stored value of the selector, not from the one notified, so the store must be up
// to date before OnParamChanged is called.
int32_t CustomablePresetParam::CurrentItem()
{
    return mController->GetParameters().GetItemIndex(
        mPresetId, mController->GetParameters().GetParamFloatValue(mPresetId));
}

} // namespace Brenvik::WrapperLib
