#include "jucebrenviklib/src/toolkit/widgets/keyboards/VelocityRollWithFloatParams.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>

#include "basictools/CException.h"
#include "basictools/xml/XMLAttributes.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/model/Utils/XMLConstants.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/AttributesMap.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/ISlider.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

constexpr int kVelocityRollRows = 128;

void SetBarAttribute(ISlider& bar, const char* name, const DeclarativeUI::AttributeValue& value)
{
    const DeclarativeUI::AttributesMap::Entry* entry = bar.GetAttributesMap().FindEntry(name);
    if (entry != nullptr && entry->setter)
        entry->setter(bar, value);
    bar.repaint();
}

} // namespace

VelocityRollWithFloatParams::VelocityRollWithFloatParams(
    const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
    const std::vector<uint32_t>& ids, uint32_t rowCount, uint32_t stepCount, uint32_t notesPerColumn,
    const SOptions& options, const ParamsIdx& paramsIdx)
    : PianoRoll(name, generator, ids, rowCount, stepCount, options), mParamsIdx(paramsIdx)
{
    RegisterSlot<void(int, int)>("SetEditedNote", e_void_int_int,
                                 [this](int step, int slot)
                                 {
                                     if (step == -1 && slot == -1)
                                         ClearHighlights();
                                     else
                                         HighlightNote(step, slot);
                                 });
    mNoteLengths.Reset(rowCount, stepCount, 0.0f);
    mParam1Values.Reset(rowCount, stepCount, 1.0f);
    mParam2Values.Reset(rowCount, stepCount, 0.8f);
    RegisterSignal<void(int, int)>("CurentNoteChanged", e_void_int_int, &mCurrentNoteChangedSignal);
    mNotesPerColumn = notesPerColumn;
}

VelocityRollWithFloatParams::~VelocityRollWithFloatParams()
{
    for (ISlider* bar : mSliders)
        if (bar != nullptr)
            bar->RemoveListener(this);
}

VelocityRollWithFloatParams* VelocityRollWithFloatParams::Create(const XmlNode* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared)
{
    const XmlNode* style = DeclarativeUI::UIBuilderUtils::GetStyleNode(
        shared, XMLUtils::GetAttribute("predefined-style", node, nullptr));
    const FloatNoteElement element =
        FloatNoteElement::Read(node, style, name, shared, "Velocity Roll", false);
    // Everything the lane reads: a slot without its parameters could not show.
    for (size_t i = 0; i < element.idx.stepStateIdx; ++i)
        if (element.ids[i] == kNoParamId)
            BRENVIK_THROW(
                "Velocity Roll : unable to find mandatory parameter : IsRunning, "
                "PositionPointerCurrentStep, PositionPointerInStep, Pitch_Sx, Length_Sx, and Velocity_Sx");
    auto roll = std::make_unique<VelocityRollWithFloatParams>(
        name, shared.mGenerator, element.ids, kVelocityRollRows, element.steps, element.perColumn,
        element.options, element.idx);
    roll->ReadOptionsFromXml(node, style, shared);
    roll->mNotesPerColumn = element.perColumn;
    return roll.release();
}

void VelocityRollWithFloatParams::UpdateAfterChildrenLoading()
{
    const std::string name = getName().toStdString();
    mSliders.assign(static_cast<size_t>(mStepCount) * mNotesPerColumn, nullptr);
    for (uint32_t s = 0; s < mStepCount; ++s)
        for (uint32_t i = 0; i < mNotesPerColumn; ++i)
            mSliders[s * mNotesPerColumn + i] = dynamic_cast<ISlider*>(
                GetChild(name + "_Slider_S" + std::to_string(s) + "_I" + std::to_string(i), true));
    if (std::find(mSliders.begin(), mSliders.end(), nullptr) != mSliders.end())
        BRENVIK_THROW("Missing sliders");
    for (ISlider* bar : mSliders)
        bar->AddListener(this);
    RefreshAllParameters();
}

void VelocityRollWithFloatParams::UpdateSlider(size_t index)
{
    if (index >= mSliders.size() || mSliders[index] == nullptr)
        return;
    ISlider& bar = *mSliders[index];
    const IParameterController* pitch = FindControllerAt(mParamsIdx.pitchIdx + index);
    const IParameterController* length = FindControllerAt(mParamsIdx.lengthIdx + index);
    const IParameterController* velocity = FindControllerAt(mParamsIdx.velocityIdx + index);
    const IParameterController* state = FindControllerAt(mParamsIdx.stepStateIdx + index / mNotesPerColumn);
    if (pitch == nullptr || pitch->GetDiscreteIndex() > kVelocityRollRows - 1 ||
        (state != nullptr && state->GetValue() == 0.0f))
    {
        bar.setVisible(false);
        return;
    }
    bar.setVisible(true);
    SetBarAttribute(bar, "fader-color", GetNoteColour(velocity != nullptr ? velocity->GetValue() : 0.0f));
    const int d = length != nullptr ? std::max(length->GetDiscreteIndex(), 0) : 0;
    const double width = static_cast<double>(getWidth()) * 0.5 * (d + 1) / static_cast<double>(mStepCount);
    bar.setSize(static_cast<int>(std::min(width, static_cast<double>(INT_MAX))), bar.getHeight());
}

void VelocityRollWithFloatParams::UpdateChildrenBounds()
{
    PianoRoll::UpdateChildrenBounds();
    for (size_t i = 0; i < mSliders.size(); ++i)
        UpdateSlider(i);
}

void VelocityRollWithFloatParams::ParamChanged(uint32_t paramId)
{
    DeclarativeUI::GuardCallback("VelocityRollWithFloatParams::ParamChanged",
                                 [&] { FollowParameter(paramId); });
}

void VelocityRollWithFloatParams::FollowParameter(uint32_t paramId)
{
    const int32_t found = PositionOf(paramId);
    if (found < 0)
        return;
    const auto p = static_cast<size_t>(found);
    if (p <= mParamsIdx.inStepIdx)
    {
        PianoRoll::ParamChanged(paramId);
        return;
    }
    if (p >= mParamsIdx.stepStateIdx && p < mParamsIdx.trackLengthIdx)
    {
        const size_t step = p - mParamsIdx.stepStateIdx;
        for (size_t i = 0; i < mNotesPerColumn; ++i)
            UpdateSlider(step * mNotesPerColumn + i);
    }
    else if (!FollowFloatSwitch(p, mParamsIdx.onOffIdx, mParamsIdx.trackLengthIdx))
        UpdateSlider(p - mParamsIdx.GroupOf(p));
    repaint();
}

void VelocityRollWithFloatParams::WriteStateToParameters()
{
    IParameterController* track = FindControllerAt(mParamsIdx.trackLengthIdx);
    if (track == nullptr || mTrackLengths.empty())
        return;
    const auto id = static_cast<int32_t>(track->GetInterfaceParamId());
    if (track->IsDataParam())
        SetParamData(id, mTrackLengths.data(), static_cast<uint32_t>(mTrackLengths.size() * 4), false);
    else
        SetParamValue(id, false,
                      mStepCount > 1 ? (mTrackLengths[0] - 1.0f) / static_cast<float>(mStepCount - 1) : 0.0f);
}

juce::Colour VelocityRollWithFloatParams::GetNoteColour(float param2) const
{
    return VelocityShade(mSteps, param2);
}

int32_t VelocityRollWithFloatParams::IndexOfBar(const DeclarativeUI::SmartComponent* component) const
{
    const auto found = std::find(mSliders.begin(), mSliders.end(), component);
    return found != mSliders.end() && component != nullptr ? static_cast<int32_t>(found - mSliders.begin())
                                                           : -1;
}

ISlider* VelocityRollWithFloatParams::BarAt(NoteSlot note) const
{
    if (note.step < 0 || note.slot < 0 || note.step >= static_cast<int>(mStepCount) ||
        note.slot >= static_cast<int>(mNotesPerColumn))
        return nullptr;
    return mSliders.empty()
               ? nullptr
               : mSliders[static_cast<size_t>(note.step) * mNotesPerColumn + static_cast<size_t>(note.slot)];
}

void VelocityRollWithFloatParams::HighlightNote(int step, int slot)
{
    ISlider* bar = BarAt({step, slot});
    // A bar outlined twice would take every group drag twice.
    if (bar == nullptr || std::find(mHighlightedNotes.begin(), mHighlightedNotes.end(),
                                    NoteSlot{step, slot}) != mHighlightedNotes.end())
        return;
    SetBarAttribute(*bar, "fader-border-color", mEditedNote);
    SetBarAttribute(*bar, "fader-border-thickness", 2.0f);
    bar->toFront(false);
    mHighlightedNotes.push_back({step, slot});
}

void VelocityRollWithFloatParams::ClearHighlights()
{
    for (const NoteSlot& note : mHighlightedNotes)
        if (ISlider* bar = BarAt(note))
            SetBarAttribute(*bar, "fader-border-thickness", 0.0f);
    mHighlightedNotes.clear();
}

void VelocityRollWithFloatParams::onSmartComponentClicked(DeclarativeUI::SmartComponent* component,
                                                          const juce::MouseEvent&)
{
    DeclarativeUI::GuardCallback("VelocityRollWithFloatParams::onSmartComponentClicked",
                                 [&]
                                 {
                                     const int32_t index = IndexOfBar(component);
                                     if (index < 0)
                                         return;
                                     const NoteSlot note{index / static_cast<int32_t>(mNotesPerColumn),
                                                         index % static_cast<int32_t>(mNotesPerColumn)};
                                     if (std::find(mHighlightedNotes.begin(), mHighlightedNotes.end(),
                                                   note) != mHighlightedNotes.end())
                                         return;
                                     mCurrentNoteChangedSignal(-1, -1);
                                     mCurrentNoteChangedSignal(note.step, note.slot);
                                     ClearHighlights();
                                     HighlightNote(note.step, note.slot);
                                 });
}

void VelocityRollWithFloatParams::ForwardToOthers(DeclarativeUI::SmartComponent* component,
                                                  const juce::MouseEvent& e, int kind)
{
    const int32_t index = IndexOfBar(component);
    if (index < 0)
        return;
    const NoteSlot pressed{index / static_cast<int32_t>(mNotesPerColumn),
                           index % static_cast<int32_t>(mNotesPerColumn)};
    // Only a drag of a selected bar moves the selection.
    if (std::find(mHighlightedNotes.begin(), mHighlightedNotes.end(), pressed) == mHighlightedNotes.end())
        return;
    if (kind == ISlider::kPointerPress)
        mPressPoints.clear();
    const juce::Point<float> offset((e.position - e.mouseDownPosition).x,
                                    (e.position - e.mouseDownPosition).y);
    const juce::Point<float> moved(std::round(offset.x), std::round(offset.y));
    size_t j = 0;
    for (const NoteSlot& note : mHighlightedNotes)
    {
        ISlider* bar = BarAt(note);
        if (bar == nullptr || bar == component)
            continue;
        juce::Point<float> press;
        if (kind == ISlider::kPointerPress)
        {
            float v = bar->GetParameterController().GetValue();
            if (bar->IsValueReversed())
                v = 1.0f - v;
            press = bar->GetValueArea(v, 2.0f).getCentre();
            mPressPoints.push_back(press);
        }
        else if (j < mPressPoints.size())
            press = mPressPoints[j];
        else
            continue;
        ++j;
        const juce::Point<float> press2(std::round(press.x), std::round(press.y));
        const juce::Point<float> at = kind == ISlider::kPointerPress ? press2 : press2 + moved;
        const juce::MouseEvent forwarded(e.source, at, e.mods, e.pressure, e.orientation, e.rotation, e.tiltX,
                                         e.tiltY, bar, bar, e.eventTime, press2, e.mouseDownTime,
                                         e.getNumberOfClicks(), e.mouseWasDraggedSinceMouseDown());
        if (kind == ISlider::kPointerPress)
            bar->mouseDown(forwarded);
        else if (kind == ISlider::kPointerDrag)
            bar->mouseDrag(forwarded);
        else
            bar->mouseUp(forwarded);
    }
}

void VelocityRollWithFloatParams::onSmartComponentMouseDown(DeclarativeUI::SmartComponent* component,
                                                            const juce::MouseEvent& e)
{
    if (mForwardingEvents || dynamic_cast<ISlider*>(component) == nullptr)
        return;
    mForwardingEvents = true;
    DeclarativeUI::GuardCallback("VelocityRollWithFloatParams::onSmartComponentMouseDown",
                                 [&] { ForwardToOthers(component, e, ISlider::kPointerPress); });
    mForwardingEvents = false;
}

void VelocityRollWithFloatParams::onSmartComponentMouseDrag(DeclarativeUI::SmartComponent* component,
                                                            const juce::MouseEvent& e)
{
    if (mForwardingEvents)
        return;
    mForwardingEvents = true;
    DeclarativeUI::GuardCallback("VelocityRollWithFloatParams::onSmartComponentMouseDrag",
                                 [&] { ForwardToOthers(component, e, ISlider::kPointerDrag); });
    mForwardingEvents = false;
}

void VelocityRollWithFloatParams::onSmartComponentMouseUp(DeclarativeUI::SmartComponent* component,
                                                          const juce::MouseEvent& e)
{
    if (mForwardingEvents)
        return;
    mForwardingEvents = true;
    DeclarativeUI::GuardCallback("VelocityRollWithFloatParams::onSmartComponentMouseUp",
                                 [&] { ForwardToOthers(component, e, ISlider::kPointerRelease); });
    mForwardingEvents = false;
}

} // namespace Brenvik::JuceBrenvikLib
