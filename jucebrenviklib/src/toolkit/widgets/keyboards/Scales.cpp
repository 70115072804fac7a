/*
 * Turns clicks and drags on twelve note buttons into a 12-bit mask parameter, and shows that mask,
 * or a named scale from the table, back on the buttons. Create checks the parameters and resolves
 * the offered scales; UpdateAfterChildrenLoading then finds the buttons and sliders, which is why
 * it has to run after the children exist. From there ParamChanged carries parameter values to the
 * buttons, while the mouse callbacks go the other way through WriteUserMask. mUserMask and
 * mUserWeights keep the user's scale while a preset is on show, so that the custom item can bring
 * it back.
 */
#include "jucebrenviklib/src/toolkit/widgets/keyboards/Scales.h"

#include <algorithm>
#include <exception>
#include <memory>

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/ButtonBase.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/ISlider.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/views/SoftBar.h"

namespace Brenvik::JuceBrenvikLib
{

// The order must match kUserScaleDataIdx and kScalePresetIdx, because the ids made from these
// names are read by those indexes.
const std::vector<std::string>& Scales::GetParamNames()
{
    static const std::vector<std::string> names{"user-scale-data", "scale-preset"};
    return names;
}

// Runs f and logs a std::exception instead of letting it reach whoever reported the change.
// Anything thrown that is not a std::exception still passes through.
template <typename F> void Scales::GuardScales(const char* where, F&& f)
{
    try
    {
        f();
    }
    catch (const std::exception& error)
    {
        BRENVIK_LOG("gui", kLogError, getName().toStdString(), " [", where, "] ", error.what());
    }
}

Scales::Scales(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
               const std::vector<uint32_t>& ids)
    : SmartComponent(name), IViewControlledWithParamList(generator, ids, this), ISmartComponentListener(name)
{
    // The chromatic scale until the parameter says otherwise.
    mUserMask.fill(1);
    // Index 0 stands for weight 1, the lowest.
    mUserWeights.fill(0);
}

Scales::~Scales() = default;

Scales* Scales::Create(const XmlNode* element, const std::string& name, DeclarativeUI::SShared& shared)
{
    const ParametersAttributes parameters = GetParametersAttributes(element, name, shared, "param");
    const std::vector<std::string>& roles = GetParamNames();
    // Held by a unique_ptr until the end, so that a throw from one of the checks below frees the
    // half-made widget.
    auto scales = std::make_unique<Scales>(
        name, shared.mGenerator,
        GetParamIdsFromNames(nullptr, roles.size(), roles, parameters.ids, parameters.names));
    scales->CheckRequiredParam(name, kUserScaleDataIdx);
    // Twelve notes of one bit each need 2^12 = 4096 values; with another count an index would no
    // longer be a mask.
    if (scales->GetParameterController(static_cast<int32_t>(scales->UserScaleParamId())).GetItemCount() !=
        kScaleMaskValues)
        BRENVIK_THROW("[Scales] : ScaleData parameter has not a valid size.");

    if (scales->HasPresetParam())
    {
        scales->mScalesToUse =
            DeclarativeUI::UIBuilderUtils::GetAttributeList(shared, "scales-to-use", element, nullptr, ",");
        // Without the attribute the preset items themselves name the scales. "Custom" is left out
        // because it stands for the user's mask and not for an entry of the table.
        if (scales->mScalesToUse.empty())
            for (const std::string& item :
                 scales->GetParameterController(static_cast<int32_t>(scales->PresetParamId()))
                     .GetItems()
                     .mNames)
                if (item != kCustomItemName)
                    scales->mScalesToUse.push_back(item);
        const auto& table = ScaleTable();
        for (const std::string& scaleName : scales->mScalesToUse)
        {
            // The name must match the table's key exactly: "Major" is found, "major" is refused.
            const auto found = table.find(scaleName);
            if (found == table.end())
                BRENVIK_THROW("[Scales] : Scale " + scaleName + " does not exist");
            scales->mScaleList.push_back(found->second);
        }
        // Needs the finished mScaleList, whose size decides which items get a scale.
        scales->MapPresetItems();
    }
    return scales.release();
}

// Items Major, Custom, Dorian with the scales Major and Dorian give the targets 0, -1, 1 and the
// custom index 1. An item left over once the scales run out gets -1 and so shows the user's scale
// too.
void Scales::MapPresetItems()
{
    // An item named "Custom" shows the user's scale wherever it stands: the
    // other items take the offered scales in order, so that a "Custom" in
    // the middle of the list shifts nothing.
    const std::vector<std::string>& items =
        GetParameterController(static_cast<int32_t>(PresetParamId())).GetItems().mNames;
    mPresetTargets.clear();
    int32_t next = 0;
    int32_t custom = -1;
    for (size_t i = 0; i < items.size(); ++i)
    {
        if (items[i] == kCustomItemName)
        {
            mPresetTargets.push_back(-1);
            // The first "Custom" is the item written on an edit; a later one still shows the
            // user's scale.
            if (custom < 0)
                custom = static_cast<int32_t>(i);
            continue;
        }
        mPresetTargets.push_back(next < static_cast<int32_t>(mScaleList.size()) ? next : -1);
        ++next;
    }
    // Without a "Custom" item the last item stands for the user's scale.
    mCustomPresetIndex = custom >= 0 ? custom : std::max(0, static_cast<int32_t>(items.size()) - 1);
}

// The length is tested first because PresetParamId indexes the list without a check.
bool Scales::HasPresetParam() const
{
    return mParamIds.size() > kScalePresetIdx && PresetParamId() != kNoParamId;
}

// The pointer leads into mScaleList, which Create fills once, so it holds as long as that list is
// left alone. Null covers a selector without presets, an index outside the items and an item whose
// target is -1.
const ScaleData* Scales::GetShownPreset()
{
    if (!HasPresetParam())
        return nullptr;
    const int32_t item = GetParameterController(static_cast<int32_t>(PresetParamId())).GetDiscreteIndex();
    if (item < 0 || static_cast<size_t>(item) >= mPresetTargets.size() || mPresetTargets[item] < 0)
        return nullptr;
    return &mScaleList[static_cast<size_t>(mPresetTargets[item])];
}

// Buttons and sliders are gathered in locals and stored after the last check, so a throw leaves
// the members unchanged and no listener added.
void Scales::UpdateAfterChildrenLoading()
{
    std::array<ButtonBase*, kScaleNotes> buttons{};
    for (size_t note = 0; note < kScaleNotes; ++note)
    {
        const std::string childName = getName().toStdString() + "_" + NoteNames()[note];
        buttons[note] = dynamic_cast<ButtonBase*>(GetChild(childName, true));
        if (buttons[note] == nullptr)
            BRENVIK_THROW("[Scales] : component " + childName + " is not a button.");
    }
    std::vector<ISlider*> sliders;
    // Slider i is taken as the weight of note i, so the order of this list decides the pairing.
    DeclarativeUI::CollectRecordedDescendants<SoftBar>(*this, sliders);
    if (!sliders.empty() && sliders.size() != kScaleNotes)
        BRENVIK_THROW("[Scales] : if using weights, 12 weight sliders must be defined");
    // GetWeightIndex and the 0.2 steps of ShowPreset both count on six values.
    for (ISlider* slider : sliders)
        if (!slider->IsParamDiscrete() || slider->GetParamNbDiscreteValues() != kScaleWeightValues)
            BRENVIK_THROW("[Scales] : weights sliders must use a discrete parameter with " +
                          std::to_string(kScaleWeightValues) + " values");

    mNoteButtons = buttons;
    for (ButtonBase* button : mNoteButtons)
        button->AddListener(this);
    mWeightSliders = std::move(sliders);
    for (ISlider* slider : mWeightSliders)
        slider->AddListener(this);

    // Comes first, so that mUserMask holds the parameter's scale even when a preset then takes
    // over the buttons.
    ShowUserScale();
    // A preset chosen before the editor opened shows on the buttons; its
    // weights are already in the sliders' parameters.
    if (const ScaleData* preset = GetShownPreset())
        ShowMask(preset->mask);
}

void Scales::ParamChanged(uint32_t paramId)
{
    GuardScales("ParamChanged",
                [&]
                {
                    if (paramId == kNoParamId)
                        return;
                    if (paramId == UserScaleParamId())
                        ShowUserScale();
                    else if (HasPresetParam() && paramId == PresetParamId())
                        ShowPreset();
                });
}

// Bit n of the index is note n, counted from C: 0x091 has bits 0, 4 and 7 and lights C, E and G.
// Bit 0 is not read, since the root is forced on.
void Scales::ShowUserScale()
{
    const int32_t mask = GetParameterController(static_cast<int32_t>(UserScaleParamId())).GetDiscreteIndex();
    // The root always belongs to the scale.
    mUserMask[0] = 1;
    if (mNoteButtons[0] != nullptr)
        mNoteButtons[0]->SetToggleState(true);
    for (size_t note = 1; note < kScaleNotes; ++note)
        mUserMask[note] = static_cast<uint8_t>((mask >> note) & 1);
    // A preset on show keeps its buttons: only the user's copy changed.
    if (GetShownPreset() == nullptr)
        for (size_t note = 1; note < kScaleNotes; ++note)
            if (mNoteButtons[note] != nullptr)
                mNoteButtons[note]->SetToggleState(mUserMask[note] != 0);
    repaint();
}

void Scales::ShowPreset()
{
    if (const ScaleData* preset = GetShownPreset())
    {
        ShowMask(preset->mask);
        // The six weights lie 0.2 apart on the slider's range: weight 3 is index 2 and gives 0.4,
        // weight 6 gives 1.0. A deleted slider is null and skipped.
        for (size_t note = 0; note < mWeightSliders.size(); ++note)
            if (ISlider* slider = mWeightSliders[note])
                slider->ApplyWheelDelta(static_cast<float>(preset->weights[note] - 1) * 0.2f);
    }
    else
    {
        // Packs the kept copy into the bit order ShowMask reads.
        uint32_t mask = 0;
        for (size_t note = 0; note < kScaleNotes; ++note)
            mask |= static_cast<uint32_t>(mUserMask[note] != 0) << note;
        ShowMask(mask);
        // A state or preset being loaded brings the weights with it.
        if (!GetParameterControllerAt(kUserScaleDataIdx).IsBusy())
        {
            for (size_t note = 0; note < mWeightSliders.size(); ++note)
                if (ISlider* slider = mWeightSliders[note])
                    slider->ApplyWheelDelta(static_cast<float>(mUserWeights[note]) * 0.2f);
        }
    }
    repaint();
}

// Touches the buttons and leaves mUserMask alone, which is what lets a preset be shown without
// losing the user's scale.
void Scales::ShowMask(uint32_t mask)
{
    for (size_t note = 0; note < kScaleNotes; ++note)
        if (mNoteButtons[note] != nullptr)
            mNoteButtons[note]->SetToggleState(((mask >> note) & 1u) != 0);
}

// Writes with the echo on: the change returns through ParamChanged to ShowUserScale, which updates
// the buttons and lights the root again.
void Scales::WriteUserMask()
{
    int32_t mask = 0;
    for (size_t note = 0; note < kScaleNotes; ++note)
        if (mUserMask[note] != 0)
            mask |= 1 << note;
    SetParamDiscreteIndex(static_cast<int32_t>(UserScaleParamId()), mask, true);
}

// Truncates value times 6: 0.4 gives 2.4 and so index 2. The value 1.0 gives 6, which the clamp
// brings back to 5.
int32_t Scales::GetWeightIndex(ISlider& slider)
{
    const float value = slider.GetSliderValue(slider.GetCurrentParamId());
    return std::clamp(static_cast<int32_t>(value * static_cast<float>(kScaleWeightValues)), 0,
                      kScaleWeightValues - 1);
}

// The custom item is selected first, so that GetShownPreset is already null when the mask's echo
// arrives and ShowUserScale may update the buttons. The buttons still show the preset with the
// click applied: Major, 0xAB5, with D# added becomes 0xABD.
void Scales::CaptureUserScale()
{
    // No echo: it would show the old user's scale over the edit just made.
    SetParamDiscreteIndex(static_cast<int32_t>(PresetParamId()), mCustomPresetIndex, false);
    for (size_t note = 0; note < kScaleNotes; ++note)
        if (mNoteButtons[note] != nullptr)
            mUserMask[note] = mNoteButtons[note]->GetToggleState() ? 1 : 0;
    for (size_t note = 0; note < mWeightSliders.size(); ++note)
        if (mWeightSliders[note] != nullptr)
            mUserWeights[note] = static_cast<uint8_t>(GetWeightIndex(*mWeightSliders[note]));
    WriteUserMask();
}

int32_t Scales::IndexOfButton(const juce::Component* component) const
{
    // Dropped entries are null, so a null component would otherwise match one of them.
    if (component == nullptr)
        return -1;
    for (size_t note = 0; note < kScaleNotes; ++note)
        if (mNoteButtons[note] == component)
            return static_cast<int32_t>(note);
    return -1;
}

int32_t Scales::IndexOfSlider(const juce::Component* component) const
{
    // A deleted slider leaves a null slot that a null component would match.
    if (component == nullptr)
        return -1;
    for (size_t note = 0; note < mWeightSliders.size(); ++note)
        if (mWeightSliders[note] == component)
            return static_cast<int32_t>(note);
    return -1;
}

void Scales::onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent&)
{
    if (auto* button = dynamic_cast<ButtonBase*>(component))
    {
        const int32_t note = IndexOfButton(button);
        if (note < 0)
            return;
        // Without presets the buttons already show the user's scale, so one bit is enough. With
        // presets the whole shown scale has to be taken over.
        if (!HasPresetParam())
        {
            mUserMask[static_cast<size_t>(note)] = button->GetToggleState() ? 1 : 0;
            WriteUserMask();
            return;
        }
        CaptureUserScale();
        return;
    }
    if (HasPresetParam() && IndexOfSlider(component) >= 0)
        CaptureUserScale();
}

void Scales::onSmartComponentMouseDrag(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& e)
{
    auto* dragged = dynamic_cast<ButtonBase*>(component);
    if (dragged == nullptr)
    {
        const int32_t note = IndexOfSlider(component);
        if (note >= 0)
            mUserWeights[static_cast<size_t>(note)] =
                static_cast<uint8_t>(GetWeightIndex(*mWeightSliders[static_cast<size_t>(note)]));
        return;
    }
    // Painting over the buttons only works on the user's own scale.
    if (HasPresetParam() || IndexOfButton(dragged) < 0)
        return;
    // The position is relative to the dragged button, while getComponentAt expects this widget's
    // coordinates.
    const juce::Point<int> point = getLocalPoint(dragged, e.getEventRelativeTo(dragged).getPosition());
    int32_t target = -1;
    // The hit may be a child inside a button, so the search climbs through the parents until a
    // note button matches or this widget is reached.
    for (juce::Component* under = getComponentAt(point); under != nullptr && under != this;
         under = under->getParentComponent())
        if ((target = IndexOfButton(under)) >= 0)
            break;
    if (target < 0 || mNoteButtons[static_cast<size_t>(target)] == dragged)
        return;
    ButtonBase* passed = mNoteButtons[static_cast<size_t>(target)];
    // Equal states end here, so staying on a button that has already been painted writes nothing
    // more.
    if (passed->GetToggleState() == dragged->GetToggleState())
        return;
    // The passed button is not toggled directly; the echo of the write does that.
    mUserMask[static_cast<size_t>(target)] = dragged->GetToggleState() ? 1 : 0;
    WriteUserMask();
}

void Scales::onSmartComponentDeleted(DeclarativeUI::SmartComponent* component)
{
    // A note button going means the buttons are being torn down: the
    // others are dropped with it.
    if (IndexOfButton(component) >= 0)
        mNoteButtons.fill(nullptr);
    // The slot is nulled and not erased, so that the remaining sliders keep the index of their
    // note.
    const int32_t note = IndexOfSlider(component);
    if (note >= 0)
        mWeightSliders[static_cast<size_t>(note)] = nullptr;
}

} // namespace Brenvik::JuceBrenvikLib
