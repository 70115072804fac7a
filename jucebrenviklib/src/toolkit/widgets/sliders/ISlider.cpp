/*
 * Carries values between a slider's position and its parameters. A position goes through
 * SetParamValue, which undoes the reversal, picks an item or rounds to the shown precision, writes
 * the parameter and then sends signals. Changes come back through ParamChanged, which repaints,
 * and may move the component, for the displayed parameter alone. The current parameter and the one
 * to paint are separate choices, so the code asks for each by its own call. The mapping is either
 * the view's own or a copy taken from a parameter, and the text and tooltip functions read through
 * it.
 */
#include "jucebrenviklib/src/toolkit/widgets/sliders/ISlider.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "basictools/math/mapping/PotardMappingUtils.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/toolkit/Midi/MidiAssignable.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

// The number a value text reads back as.
float SliderReadBack(const std::string& text)
{
    // Text that does not start with a number reads as 0.
    return std::strtof(text.c_str(), nullptr);
}

} // namespace

ISlider::ISlider(const std::string& name, const ISliderAttribute& attributes,
                 DeclarativeUI::IParameterControllerGenerator* generator,
                 const std::vector<uint32_t>& paramIds)
    : SmartComponent(name), IViewControlled(generator, paramIds, this), ISliderAttribute(attributes)
{
    SetTooltipEnabled(true);
    SetClickOnMouseDown(true);
    // The view's own mapping takes precedence; otherwise the one of the current parameter is
    // copied.
    if (!mCustomMapping)
        mMapping = GetParameterController(-1).GetMapping();
    const int32_t current = GetCurrentParamId();
    mGuiOldValueNormalized = GetSliderValue(current);
    // The stored value is a slider position, so ToSlider turns it back before the mapping gets it.
    // SetParamValue adds the residue after coarse rounding.
    mPrecisionResidue = GetPrecisionDelta(mMapping, mMapping.ToPlain(ToSlider(mGuiOldValueNormalized)));

    RegisterSignal<void(double, double)>("ValueScaledChanged", e_void_double_double, &mValueScaledChanged);
    RegisterSignal<void(int)>("MouseWheelMove", e_void_int, &mMouseWheelMove);
    RegisterSlot<void(int)>("SetParamIdxToPaint", e_void_int,
                            [this](int index) { SetParamIdxToPaint(index); });
    // A positive argument turns the wheel off, zero or less turns it on and also forgets the
    // dragged parameter. Either way the wheel offset is dropped.
    RegisterSlot<void(int)>("DisableWheel", e_void_int,
                            [this](int v)
                            {
                                mUseWheel = v <= 0;
                                mWheelOffset = 0.0f;
                                if (v <= 0)
                                    mDragParamId = -1;
                            });
    RegisterSlot<void(const std::string&)>("SetSliderTooltip", e_void_string,
                                           [this](const std::string& text) { mTooltipTemplate = text; });
    RegisterSlot<void(int)>("Reverse", e_void_int, [this](int v) { mReverse = v > 0; });

    // -1 means the view gave no precision. If it gave a main one of 2 and no fine one, both become
    // 2.
    if (mMappingPrecision != -1)
    {
        mMapping.precision = mMappingPrecision;
        mMapping.precisionFineTune =
            mMappingPrecisionFineTune != -1 ? mMappingPrecisionFineTune : mMappingPrecision;
    }
    if (mAutomaticResetMs != -1)
        mResetTimer.SetDurationMs(mAutomaticResetMs);
}

ISlider::~ISlider()
{
    // The host must never be left inside an edit gesture.
    EndOpenGesture();
}

// Prefers a controller already bound to the slider and falls back to GetParameterController for
// other ids.
IParameterController& ISlider::ControllerOf(int32_t paramId)
{
    if (IParameterController* bound = FindBoundController(paramId))
        return *bound;
    return GetParameterController(paramId);
}

int32_t ISlider::GetCurrentParamId()
{
    return static_cast<int32_t>(GetParameterController(-1).GetInterfaceParamId());
}

// NaN is replaced before the conversion, so it counts as parameter value 0 on a reversed slider
// too.
float ISlider::GetSliderValue(int32_t paramId)
{
    float value = ControllerOf(paramId).GetValue();
    if (std::isnan(value))
        value = 0.0f;
    return ToSlider(value);
}

// Writes count even when the answer is false. A parameter with a single item is discrete, so
// callers that divide by count - 1 must handle 0.
bool ISlider::IsDiscreteParam(int32_t paramId, int32_t& count)
{
    count = ControllerOf(paramId).GetItemCount();
    return count >= 1;
}

// Gives the parameter's own value, without the reversal; NaN and infinities become 0, as does the
// lack of a controller.
float ISlider::GetDisplayedNormalisedValue()
{
    const int32_t id = GetDisplayedParamId();
    float value = 0.0f;
    if (id != -1)
        value = ControllerOf(id).GetValue();
    // An index to paint outside the list gives -1: the current parameter.
    else if (const IParameterController* current = FindControllerAt(std::max(GetCurrentIdx(), 0)))
        value = current->GetValue();
    return std::isfinite(value) ? value : 0.0f;
}

int32_t ISlider::GetDisplayedStepCount()
{
    const int32_t id = GetDisplayedParamId();
    int32_t count = 0;
    return id != -1 && IsDiscreteParam(id, count) ? count : 0;
}

juce::Colour ISlider::GetDisplayedMidiOverlayColour()
{
    // The empty list is caught before asking for the current parameter; the colour returned for it
    // is fully transparent.
    if (GetEntries().empty())
        return juce::Colour(0x00ffffffu);
    return GetMidiAssignable(GetCurrentParamId()).GetOverlayColour();
}

int32_t ISlider::GetMainParamId()
{
    return GetEntries().empty() ? -1 : GetParamIdFromIdx(0);
}

// Ignores -1, the parameter already shown and ids that are not in the list.
void ISlider::SetDisplayedParamId(int32_t paramId)
{
    if (paramId == -1 || paramId == GetDisplayedParamId())
        return;
    const int32_t index = GetParamIdxFromId(paramId);
    if (index >= 0)
        SetParamIdxToPaint(index);
}

// A custom mapping serves whichever parameter is asked for. The result is a reference, so a later
// change of the mapping shows through it.
const MappingTools::PotardMapping& ISlider::GetMappingInUse(int32_t paramId)
{
    return mCustomMapping ? mMapping : ControllerOf(paramId).GetMapping();
}

void ISlider::ParamChanged(uint32_t paramId)
{
    const int32_t shown = GetDisplayedParamId();
    if (shown == -1 || shown != static_cast<int32_t>(paramId))
        return;
    float value = GetParameterControllerAt(static_cast<size_t>(mParamIdxToPaint)).GetValue();
    // NaN differs even from itself, so left in place it would pass the equality check below on
    // each call and repaint every time.
    if (std::isnan(value))
        value = 0.0f;
    const float sliderValue = ToSlider(value);
    if (sliderValue == mLastPaintedValue)
        return;
    if (mMoveInParent)
        MoveInParent(sliderValue);
    mLastPaintedValue = sliderValue;
    RepaintDrawnArea();
    if (mParameterValueChangedSignal != nullptr)
        (*mParameterValueChangedSignal)(sliderValue);
}

// Takes a slider position and returns the position after rounding, which can differ from the one
// passed in.
float ISlider::SetParamValue(int32_t paramId, const MappingTools::PotardMapping& mapping, bool finePrecision,
                             float sliderValue)
{
    if (std::isnan(sliderValue))
        sliderValue = 0.0f;
    float v = std::clamp(ToSlider(sliderValue), 0.0f, 1.0f);
    int32_t count = 0;
    if (IsDiscreteParam(paramId, count))
    {
        // With 5 items 0.7 gives index 3, stored as 3 / 4 = 0.75. At 1.0 the product is 5, which
        // the upper limit brings back to 4.
        const int32_t index =
            std::max(0, std::min(count - 1, static_cast<int32_t>(v * static_cast<float>(count))));
        // A single item would divide by zero, so it is stored as 0.
        v = count > 1 ? static_cast<float>(index) / static_cast<float>(count - 1) : 0.0f;
        if (mDiscreteParameterValueChangedSignal != nullptr)
            (*mDiscreteParameterValueChangedSignal)(index);
    }
    else
    {
        // Main rounds the displayed parameter alone, Features the others alone. A precision of -1
        // turns rounding off in either case.
        bool snap = mapping.precision != -1 && mSnapToPrecision != SnapToPrecision::None;
        if (snap && mSnapToPrecision == SnapToPrecision::Main)
            snap = paramId == GetDisplayedParamId();
        else if (snap && mSnapToPrecision == SnapToPrecision::Features)
            snap = paramId != GetDisplayedParamId();
        if (snap)
        {
            // Rounding goes through the formatted text, so the stored value matches what a reader
            // sees: with one decimal, 3.14 is stored as 3.1.
            const float display = mapping.ToPlain(v);
            float rounded = SliderReadBack(MappingTools::FormatFloat(mapping.precision, display));
            // Fine edits round to the fine-tune precision and leave the residue out.
            if (finePrecision)
                rounded = SliderReadBack(MappingTools::FormatFloat(mapping.precisionFineTune, display));
            else if (mPrecisionResidue != 0.0f)
                rounded += mPrecisionResidue;
            v = mapping.ToNormalized(rounded);
        }
    }
    // The parameter is written before the signals below. The first of them carries the mapped
    // value, the other two the normalised one.
    IViewControlled::SetParamValue(paramId, true, v);
    const float display = mapping.ToPlain(v);
    mValueScaledChanged(static_cast<double>(paramId), static_cast<double>(display));
    if (mParameterValueChangedSignal != nullptr)
        (*mParameterValueChangedSignal)(v);
    if (mParameterValueChangedWithParamIdSignal != nullptr)
        (*mParameterValueChangedWithParamIdSignal)(paramId, v);
    return ToSlider(v);
}

void ISlider::SetValueThroughMapping(int32_t paramId, bool useSliderMapping, bool finePrecision,
                                     float sliderValue)
{
    // Asking for the slider's mapping has an effect only when the view gave one; otherwise the
    // parameter's own is used.
    const MappingTools::PotardMapping& mapping =
        useSliderMapping && mCustomMapping ? mMapping : ControllerOf(paramId).GetMapping();
    SetParamValue(paramId, mapping, finePrecision, sliderValue);
}

// Writes the current parameter within an edit gesture, at coarse precision.
void ISlider::ApplyWheelDelta(float sliderValue)
{
    const int32_t id = GetCurrentParamId();
    SetParamValueInGesture(id, GetMappingInUse(id), false, sliderValue);
}

float ISlider::GetDisplayValue(int32_t paramId)
{
    int32_t count = 0;
    if (IsDiscreteParam(paramId, count))
    {
        // Gives back the index that SetParamValue stored: index 3 of 5 is 0.75, and 0.75 * 5 =
        // 3.75 cuts to 3. The last item is 1.0, whose 5 is limited to 4.
        const int32_t index =
            std::min(count - 1,
                     std::max(0, static_cast<int32_t>(static_cast<float>(count) * GetSliderValue(paramId))));
        return static_cast<float>(index + mDiscreteValueOffset);
    }
    return GetMappingInUse(paramId).ToPlain(ControllerOf(paramId).GetValue());
}

// Mode 0 uses the main precision and mode 2 the fine one with needless zeros cut; other modes use
// the fine one as it is.
std::string ISlider::FormatValue(const MappingTools::PotardMapping& mapping, int32_t mode, float value)
{
    if (mode == 0)
        return MappingTools::FormatFloat(mapping.precision, value);
    if (mode != 2)
        return MappingTools::FormatFloat(mapping.precisionFineTune, value);
    // A negative precision is worked out from the size of the value, and both are capped at 9.
    const int32_t normal =
        std::min(9, mapping.precision < 0 ? MappingTools::PrecisionFromMagnitude(value) : mapping.precision);
    const int32_t fine =
        std::min(9, mapping.precisionFineTune < 0 ? MappingTools::PrecisionFromMagnitude(value)
                                                  : mapping.precisionFineTune);
    if (fine <= normal)
        return MappingTools::FormatFloat(normal, value);
    // The extra decimals go only if all of them are zeros. With precisions 1 and 3, 2.500 becomes
    // 2.5 but 2.540 stays; with 0 and 2, 3.00 loses its point too and becomes 3. The size check
    // keeps the iterator inside the text.
    std::string text = MappingTools::FormatFloat(fine, value);
    const size_t extra = static_cast<size_t>(fine - normal);
    if (text.size() > extra && std::all_of(text.end() - static_cast<std::ptrdiff_t>(extra), text.end(),
                                           [](char c) { return c == '0'; }))
    {
        text.erase(text.size() - extra);
        if (!text.empty() && text.back() == '.')
            text.pop_back();
    }
    return text;
}

std::string ISlider::GetValueText(int32_t paramId)
{
    int32_t count = 0;
    if (IsDiscreteParam(paramId, count))
    {
        const int32_t index =
            std::min(count - 1,
                     std::max(0, static_cast<int32_t>(static_cast<float>(count) * GetSliderValue(paramId))));
        return std::to_string(index + mDiscreteValueOffset);
    }
    const float display = GetMappingInUse(paramId).ToPlain(ControllerOf(paramId).GetValue());
    // The number is already mapped; the mapping chosen here supplies just the precisions, the
    // view's if it gave some.
    return FormatValue(mPrecisionsGiven ? mMapping : ControllerOf(paramId).GetMapping(), 2, display);
}

// Without item text this is the slider position as a plain decimal, and 0 for id -1. Otherwise a
// discrete parameter gives its item name and a continuous one its value, with the unit on request.
std::string ISlider::GetValueAsText(int32_t paramId, bool useItemText, bool appendUnit, int32_t decimals)
{
    if (paramId == -1 || !useItemText)
    {
        char text[64];
        // Limiting the decimals to 9 keeps the largest float, with 39 digits before the point,
        // within the 64 characters.
        std::snprintf(text, sizeof text, "%.*f", std::clamp(decimals, 0, 9),
                      static_cast<double>(paramId == -1 ? 0.0f : GetSliderValue(paramId)));
        return text;
    }
    IParameterController& controller = ControllerOf(paramId);
    int32_t count = 0;
    if (IsDiscreteParam(paramId, count))
    {
        float value = controller.GetValue();
        if (std::isnan(value))
            value = 0.0f;
        const int32_t index =
            std::max(0, std::min(count - 1, static_cast<int32_t>(std::clamp(value, 0.0f, 1.0f) *
                                                                 static_cast<float>(count))));
        const std::vector<std::string>& names = controller.GetItems().mNames;
        // The list of names can be shorter than the item count; an index beyond it gives an empty
        // text.
        return index >= 0 && static_cast<size_t>(index) < names.size() ? names[static_cast<size_t>(index)]
                                                                       : std::string();
    }
    std::string text = GetValueText(paramId);
    if (appendUnit && !controller.GetUnit().empty())
        text += " " + controller.GetUnit();
    return text;
}

void ISlider::GetTooltipLines(std::vector<TooltipLine>& lines)
{
    if (!mSliderTooltip)
    {
        lines.clear();
        return;
    }
    IViewControlled::GetTooltipLines(lines);
    if (lines.empty() || mTooltipTemplate.empty())
        return;
    // The first '@' stands for the text of the last line: "Gain @ now" with "3 dB" gives "Gain 3
    // dB now". A template without '@' changes nothing.
    const size_t at = mTooltipTemplate.find('@');
    if (at == std::string::npos)
        return;
    std::string text = mTooltipTemplate;
    text.replace(at, 1, lines.back().text);
    lines.back().text = text;
}

// Flags the first line that belongs to the parameter; -1 or an id without a line leaves the list
// as it is.
void MarkPointerTooltipLine(std::vector<TooltipLine>& lines, int32_t paramId)
{
    if (paramId == -1)
        return;
    const auto line = std::find_if(lines.begin(), lines.end(),
                                   [paramId](const TooltipLine& l) { return l.paramId == paramId; });
    if (line != lines.end())
        line->flag = true;
}

void ISlider::OnParamIdSetAtIdx(size_t index, int32_t paramId)
{
    IViewControlled::OnParamIdSetAtIdx(index, paramId);
    UpdateMapping(static_cast<int32_t>(index), paramId);
}

// Follows the parameter to paint, so changes at other list positions leave the mapping alone, as
// does a custom mapping.
void ISlider::UpdateMapping(int32_t listIndex, int32_t paramId)
{
    if (listIndex != mParamIdxToPaint || mCustomMapping || paramId == -1)
        return;
    // Read before the copy below overwrites them.
    const int32_t precision = mMapping.precision;
    const int32_t fine = mMapping.precisionFineTune;
    mMapping = ControllerOf(paramId).GetMapping();
    // Precisions the view gave outlive the parameter's own.
    if (mMappingPrecision != -1)
    {
        mMapping.precision = precision;
        mMapping.precisionFineTune = fine;
    }
}

void ISlider::SetParamIdxToPaint(int32_t listIndex)
{
    // Set first, because ParamChanged compares the id with the displayed one, which depends on
    // this index.
    mParamIdxToPaint = listIndex;
    const int32_t id = GetParamIdFromIdx(listIndex);
    if (id != -1)
        ParamChanged(static_cast<uint32_t>(id));
}

// The marker travels over the length less its own size, and 1 is at the top. With height 200, size
// 20 and value 0.75 the top edge is at 180 * 0.25 = 45. Other directions give an empty rectangle.
juce::Rectangle<float> ISlider::GetValueArea(float value, float size)
{
    const auto width = static_cast<float>(getWidth());
    const auto height = static_cast<float>(getHeight());
    if (mDirection == DragDirection::Vertical)
        return {0.0f, (height - size) * (1.0f - value), width, size};
    if (mDirection == DragDirection::Horizontal)
        return {(width - size) * value, 0.0f, size, height};
    return {};
}

// The default ignores the two values and repaints the whole drawn area.
void ISlider::RepaintValueMarker(float, float)
{
    RepaintDrawnArea();
}

void ISlider::RepaintValueRange(ValueRange, ValueRange)
{
    RepaintDrawnArea();
}

void ISlider::DrawValueMarkerWithTrail(juce::Graphics& g, const ValueMarker& marker, juce::Colour first,
                                       juce::Colour second, int32_t paramId)
{
    // The default draws no trail, just the marker at its value.
    DrawValueMarker(g, first, second, paramId, marker.value);
}

// Brings the picture up to date with the parameter and takes the height as the drag distance.
void ISlider::UpdateAfterChildrenLoading()
{
    ParamChanged(static_cast<uint32_t>(GetCurrentParamId()));
    mDragDistance = getHeight();
}

void ISlider::MoveInParent(float sliderValue)
{
    juce::Component* parent = getParentComponent();
    if (parent == nullptr)
        return;
    // ParamChanged passes a value already converted by ToSlider; converting again gives the
    // parameter's own value for the position.
    const float p = ToSlider(sliderValue);
    juce::Rectangle<int> bounds = getBounds();
    if (mDirection == DragDirection::Horizontal)
    {
        // The free travel is the parent's width less the slider's: 200 and 20 at 0.5 give x = 90.
        // An unchanged pixel position returns before the bounds or the parent's record are
        // touched.
        const int x = static_cast<int>(static_cast<float>(parent->getWidth() - getWidth()) * p);
        if (x == bounds.getX())
            return;
        bounds.setX(x);
    }
    else
    {
        // Serves every direction except horizontal. Screen y grows downwards, so the value is
        // turned round to put 1 at the top.
        const int y = static_cast<int>(static_cast<float>(parent->getHeight() - getHeight()) * (1.0f - p));
        if (y == bounds.getY())
            return;
        bounds.setY(y);
    }
    setBounds(bounds);
    // The parent's next re-layout (a resize, a new scale) keeps the slider
    // where its value put it, not where the view file did.
    if (dynamic_cast<DeclarativeUI::SmartComponent*>(parent) != nullptr)
        SaveBoundsToParentRecord();
}

} // namespace Brenvik::JuceBrenvikLib
