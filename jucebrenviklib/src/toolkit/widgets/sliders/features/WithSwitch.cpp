/*
 * Turns the end of a slider's travel into an on/off switch held in a second parameter.
 * SetAttributes fixes the end, the on and off values and the index of the switch entry, and the
 * rest relies on these. OnMouseEvent measures the pointer from mDragOrigin and calls SetSwitched,
 * which writes through WriteSwitch; changes from elsewhere arrive in ParamChanged. Both ways end
 * in mSwitched and the slider's hidden mode, and Draw follows mSwitched. A press opens an edit
 * gesture on the switch parameter, and the release or the next press closes it through
 * EndSwitchGesture.
 */
#include "jucebrenviklib/src/toolkit/widgets/sliders/features/WithSwitch.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "basictools/CException.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/AttributesMap.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

constexpr const char* kSwitchImageKey = "switch-img";
// Passed as the upper limit so that the readers don't cap the number themselves: a switch-on-state
// of 2 gets as far as the range check in SetAttributes and is refused there.
constexpr float kSwitchMaxFloat = std::numeric_limits<float>::max();

} // namespace

void WithSwitch::AddAttributesToMap(DeclarativeUI::AttributesMap& map)
{
    // These defaults equal the field initialisers. An element without switch-sensitivity still
    // ends up with 0.15, since SetAttributes supplies that.
    map.DefImage(kSwitchImageKey)
        .DefReadWrite("switch-sensitivity", &WithSwitch::mSwitchSensitivity, 0.0f)
        .DefReadWrite("switch-on-min", &WithSwitch::mSwitchAtMinimum, true)
        .DefAccessors("switch-on-state",
                      DeclarativeUI::WrapGetter([](const WithSwitch& feature) { return feature.mOnValue; },
                                                DeclarativeUI::classic_function_tag()),
                      DeclarativeUI::WrapSetter(
                          [](WithSwitch& feature, bool on)
                          {
                              // The setter takes a bool and writes both fields, so on and off
                              // can't end up equal.
                              feature.mOnValue = on ? 1.0f : 0.0f;
                              feature.mOffValue = on ? 0.0f : 1.0f;
                          },
                          DeclarativeUI::classic_function_tag()),
                      1.0f)
        .DefReadWrite("tooltip-on", &WithSwitch::mTooltipOn, std::string())
        .DefReadWrite("tooltip-off", &WithSwitch::mTooltipOff, std::string());
}

void WithSwitch::SetAttributes(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared,
                               const ParametersAttributes& parameters)
{
    const XmlNode* style = DeclarativeUI::UIBuilderUtils::GetStyleNode(
        shared, XMLUtils::GetAttribute("predefined-style", node, nullptr));
    const NumericConstants& constants = shared.GetNumericConstants();
    ISlider& slider = GetComponent();

    if (XMLUtils::GetAttribute(kSwitchImageKey, node, style) != nullptr)
    {
        const std::string image =
            XMLUtils::GetAttributeWithConstants(shared, kSwitchImageKey, "", node, style);
        if (!slider.SetImagePath(kSwitchImageKey, image, true))
            throw CException("Can't find switch image " + image + " for component " + name, "WithSwitch",
                             __LINE__);
    }

    // Presence is tested, not content: switch-on-min="1" with switch-on-max="0" is refused even
    // though both name the minimum.
    const bool onMin = XMLUtils::GetAttribute("switch-on-min", node, style) != nullptr;
    const bool onMax = XMLUtils::GetAttribute("switch-on-max", node, style) != nullptr;
    if (onMin && onMax)
        throw CException("Can't have both switch-on-min & switch-on-max in Switch Slider " + name,
                         "WithSwitch", __LINE__);
    // switch-on-max is the inverse of the same flag, so "0" there means the minimum. With neither
    // attribute the flag keeps its value, which starts as true.
    if (onMin)
        mSwitchAtMinimum = XMLUtils::GetAttributeBool("switch-on-min", node, style, true, constants);
    else if (onMax)
        mSwitchAtMinimum = !XMLUtils::GetAttributeBool("switch-on-max", node, style, false, constants);

    const float onValue = XMLUtils::GetOptionalAttributeWithMax<float>("switch-on-state", node, style, 1.0f,
                                                                       constants, kSwitchMaxFloat);
    // The switch parameter is normalised: another on value would never
    // read back as on.
    if (!(onValue >= 0.0f && onValue <= 1.0f))
        throw CException("(" + name + ") switch-on-state should be in [0;1]", "WithSwitch", __LINE__);
    // NaN can't get here either, because it fails both comparisons in the check above.
    mOnValue = onValue;
    // The off value is the far end from an on value of 1, and 1 for anything else: on 1 gives off
    // 0, on 0 gives off 1, on 0.5 gives off 1.
    mOffValue = mOnValue == 1.0f ? 0.0f : 1.0f;
    mSwitchSensitivity = XMLUtils::GetOptionalAttributeWithMax<float>("switch-sensitivity", node, style,
                                                                      0.15f, constants, kSwitchMaxFloat);

    // The title has to match in case as well: an entry titled "switch" isn't found. After this
    // check the index is never negative.
    mSwitchIndex = FindParamTitle(parameters, "Switch");
    if (mSwitchIndex < 0)
        throw CException("Can't find switch parameter for component " + name, "WithSwitch", __LINE__);

    mTooltipOn = XMLUtils::GetAttributeWithConstants(shared, "tooltip-on", "", node, style, mTooltipOn);
    mTooltipOff = XMLUtils::GetAttributeWithConstants(shared, "tooltip-off", "", node, style, mTooltipOff);
}

int32_t WithSwitch::SwitchParamId() const
{
    return GetSlider().GetParamIdFromIdx(mSwitchIndex);
}

float WithSwitch::AxisPosition(const juce::MouseEvent& event) const
{
    // Screen coordinates don't shift if the slider itself moves during a drag. mDragOrigin is kept
    // in the same units, so the two may be subtracted.
    const juce::Point<int> screen = event.getScreenPosition();
    return static_cast<float>(
        GetSlider().mDirection == ISliderAttribute::DragDirection::Horizontal ? screen.x : screen.y);
}

void WithSwitch::WriteSwitch(float normalised)
{
    const int32_t id = SwitchParamId();
    if (id == -1)
        return;
    // The switch parameter keeps its own sense on a reversed slider: its on
    // value is what the parameter reads, not what the travel shows.
    if (!mGestureOpen)
    {
        WriteNormalisedValue(id, normalised);
        return;
    }
    ISlider& slider = GetComponent();
    // On a reversed slider the value is flipped before the call, so an on value of 1 goes in as 0
    // and the parameter still reads 1.
    slider.SetParamValue(id, slider.GetMappingInUse(id), false,
                         slider.IsValueReversed() ? 1.0f - normalised : normalised);
}

// The order matters: if the write comes back through ParamChanged, that method recomputes both
// mSwitched and the hidden mode by exact comparison. Setting the two after the write lets the
// requested state win.
void WithSwitch::SetSwitched(bool switched, float normalised)
{
    mSwitched = switched;
    WriteSwitch(normalised);
    // The written value may not read back as on or off (a discrete
    // parameter rounds it): the hide mode follows the feature's own state.
    mSwitched = switched;
    GetComponent().SetHiddenMode(switched ? 1 : 0);
}

void WithSwitch::EndSwitchGesture()
{
    if (!mGestureOpen)
        return;
    // Cleared before EndEdit, so a nested or repeated call finds nothing open. It is cleared even
    // when no controller is bound any more.
    mGestureOpen = false;
    if (IParameterController* controller = GetSlider().FindBoundController(SwitchParamId()))
        controller->EndEdit();
}

void WithSwitch::ParamChanged(int32_t paramId)
{
    const int32_t id = SwitchParamId();
    // The first update, at creation, reads the switch whatever parameter
    // it names: a switch already on must show as on.
    if (id == -1 || (paramId != id && mSwitchStateRead))
        return;
    // Set before the parking write below: if that write reports the shown parameter back here, the
    // test above already turns it away.
    mSwitchStateRead = true;
    ISlider& slider = GetComponent();
    // The comparison is exact, so the parameter counts as on only when it reads precisely the on
    // value.
    mSwitched = slider.ControllerOf(id).GetValue() == mOnValue;
    // Parking is skipped when the view shows the switch itself or when the value already rests at
    // the end. A value of 0.5 with the switch at the minimum goes to 0.
    const int32_t shown = slider.GetParamIdFromIdx(slider.GetParamIdxToPaint());
    // Switched on from elsewhere: the value goes to the end it hides behind.
    if (mSwitched && shown != -1 && shown != id && slider.GetSliderValue(shown) != SwitchEnd())
        slider.SetParamValueInGesture(shown, slider.GetMappingInUse(shown), false, SwitchEnd());
    slider.SetHiddenMode(mSwitched ? 1 : 0);
    slider.repaint();
}

void WithSwitch::Draw(juce::Graphics& g)
{
    if (!mSwitched)
        return;
    ISlider& slider = GetComponent();
    const juce::Image& image = slider.GetImage(kSwitchImageKey);
    if (!image.isValid())
        return;
    // The whole image is stretched over the whole slider, whatever its own size.
    g.drawImage(image, 0, 0, slider.getWidth(), slider.getHeight(), 0, 0, image.getWidth(),
                image.getHeight());
}

void WithSwitch::GetTooltipLines(std::vector<TooltipLine>& lines)
{
    if (mTooltipOn.empty() && mTooltipOff.empty())
        return;
    const int32_t id = SwitchParamId();
    IParameterController* controller = GetSlider().FindBoundController(id);
    if (controller == nullptr)
        return;
    const std::string& text = controller->GetValue() != 0.0f ? mTooltipOn : mTooltipOff;
    if (text.empty())
        return;
    // Takes the place of the line added last instead of joining it, so the tooltip doesn't grow.
    // An empty text returned earlier and left that line alone.
    if (!lines.empty())
        lines.pop_back();
    TooltipLine& line = lines.emplace_back();
    line.paramId = id;
    line.title = GetComponent().GetParamName(id);
    line.text = text;
    line.colour = 0x00ffffffu;
}

bool WithSwitch::OnMouseEvent(int32_t kind, const juce::MouseEvent& event, int32_t& paramId)
{
    const int32_t switchId = SwitchParamId();
    // Relies on the numeric order of the kinds: those above kPointerWheelDrag are ignored. Events
    // already aimed at the switch parameter pass through as well.
    if (paramId == switchId || kind > ISlider::kPointerWheelDrag)
        return false;
    ISlider& slider = GetComponent();
    const float end = SwitchEnd();

    switch (kind)
    {
    case ISlider::kPointerPress:
    {
        mDragOrigin = AxisPosition(event);
        mPressSeen = true;
        // A press whose release got lost must not leave its gesture open.
        EndSwitchGesture();
        if (IParameterController* controller = slider.FindBoundController(switchId))
        {
            // Opened at every press, before it is known whether the drag will switch, so that
            // switching on and off again within one press forms a single edit. Without a
            // controller the flag stays false and WriteSwitch takes its other route.
            controller->BeginEdit();
            mGestureOpen = true;
        }
        return false;
    }
    case ISlider::kPointerRelease:
    {
        // A click switches off: the off value, whichever end the switch is at.
        if (!event.mouseWasDraggedSinceMouseDown())
            SetSwitched(false, mOffValue);
        // Comes after the click's write, which therefore still falls inside the gesture.
        EndSwitchGesture();
        mPressSeen = false;
        return false;
    }
    case ISlider::kPointerDrag:
    {
        const float position = AxisPosition(event);
        if (!mPressSeen)
        {
            // An earlier feature took the press: measure from here.
            mDragOrigin = position;
            mPressSeen = true;
        }
        // Right and up count as positive. Screen y grows downwards, hence the swapped operands:
        // from 50 to 88 gives -38 px, a step of -0.152 at 0.004 per pixel.
        const float pixels = slider.mDirection == ISliderAttribute::DragDirection::Horizontal
                                 ? position - mDragOrigin
                                 : mDragOrigin - position;
        const float current = slider.GetSliderValue(paramId);
        const float step = pixels * slider.GetDragSensitivity(event, paramId);
        float adjusted = slider.ApplyDragDelta(paramId, current, step).first;
        if (std::isnan(adjusted))
            adjusted = current;
        if (mSwitched)
        {
            // Positive when the pointer moves away from the switch end. At the minimum, 37 px up
            // (0.148) stays under the threshold of 0.15 and 38 px (0.152) passes it. The slider's
            // value isn't written in that step.
            const float back = mSwitchAtMinimum ? step : -step;
            if (back > mSwitchSensitivity)
            {
                mDragOrigin = position;
                SetSwitched(false, mOffValue);
            }
        }
        else
        {
            const float clamped = std::clamp(adjusted, 0.0f, 1.0f);
            // The value is written unless it already sits at the end and would stay there. The
            // step that reaches the end therefore only parks the value, and pushing on beyond it
            // counts towards the switch.
            if (clamped != end || current != end)
            {
                slider.SetParamValueInGesture(paramId, slider.GetMappingInUse(paramId), false, clamped);
                // The origin follows the pointer only when the value moved. Otherwise it stays,
                // and small movements add up.
                if (clamped != current)
                    mDragOrigin = position;
            }
            else if (std::fabs(step) > mSwitchSensitivity)
            {
                // Starts the way back from here, so switching off needs its own full distance.
                mDragOrigin = position;
                SetSwitched(true, mOnValue);
            }
        }
        slider.repaint();
        return true;
    }
    case ISlider::kPointerDoubleClick:
    {
        if (mSwitched)
            SetSwitched(false, mOffValue);
        // Not taken, so the slider's own reset of the value still follows.
        return false;
    }
    case ISlider::kPointerWheelDrag:
    {
        // The step itself: the replayed pointer's distance from the drag
        // reference is stale when this feature took the earlier steps.
        const float wheel = slider.GetWheelStepPixels();
        const float current = slider.GetSliderValue(paramId);
        if (mSwitched)
        {
            if (current == end)
                return false;
            mDragOrigin = AxisPosition(event);
            SetSwitched(false, mOffValue);
            return true;
        }
        // At the end, one step onwards is enough: the sensitivity isn't consulted for the wheel.
        if ((mSwitchAtMinimum && current == 0.0f && wheel <= 0.0f) ||
            (!mSwitchAtMinimum && current == 1.0f && wheel > 0.0f))
        {
            mDragOrigin = AxisPosition(event);
            SetSwitched(true, mOnValue);
            return true;
        }
        return false;
    }
    default:
        return false;
    }
}

} // namespace Brenvik::JuceBrenvikLib
