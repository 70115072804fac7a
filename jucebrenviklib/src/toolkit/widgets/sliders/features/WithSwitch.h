#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "jucebrenviklib/src/toolkit/widgets/sliders/SliderFeature.h"

namespace Brenvik::JuceBrenvikLib
{

// An on/off parameter (the entry titled "Switch") hidden beyond one end of
// the travel: pushing the value past that end, by drag or wheel, switches
// it on, parks the value at the end and shows "switch-img" instead of the
// view; dragging back switches it off. "tooltip-on" and "tooltip-off"
// describe the two states.
class WithSwitch : public SliderFeature
{
public:
    static void AddAttributesToMap(DeclarativeUI::AttributesMap& map);
    // Throws CException for a missing image, both ends given, a bad on
    // state or no entry titled "Switch".
    void SetAttributes(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared,
                       const ParametersAttributes& parameters);

    void ParamChanged(int32_t paramId);
    void Draw(juce::Graphics& g);
    void GetTooltipLines(std::vector<TooltipLine>& lines);
    // Takes drags; wheel steps only where they switch.
    bool OnMouseEvent(int32_t kind, const juce::MouseEvent& event, int32_t& paramId);

    bool IsSwitched() const { return mSwitched; }
    bool IsSwitchAtMinimum() const { return mSwitchAtMinimum; }
    float GetOnValue() const { return mOnValue; }
    float GetOffValue() const { return mOffValue; }
    float GetSwitchSensitivity() const { return mSwitchSensitivity; }
    bool HasOpenSwitchGesture() const { return mGestureOpen; }

protected:
    WithSwitch() = default;
    ~WithSwitch() = default;

private:
    // -1, logged, when the entry does not resolve.
    int32_t SwitchParamId() const;
    // The slider value at the switch end of the travel.
    float SwitchEnd() const { return mSwitchAtMinimum ? 0.0f : 1.0f; }
    // The pointer along the drag direction, in screen pixels.
    float AxisPosition(const juce::MouseEvent& event) const;
    // Writes the switch parameter as it reads it, inside the press's
    // gesture when one is open.
    void WriteSwitch(float normalised);
    void SetSwitched(bool switched, float normalised);
    void EndSwitchGesture();

    bool mSwitched = false;
    bool mSwitchAtMinimum = true;
    float mOnValue = 1.0f;
    float mOffValue = 0.0f;
    std::string mTooltipOn;
    std::string mTooltipOff;
    float mSwitchSensitivity = 0.0f;
    int32_t mSwitchIndex = -1;
    float mDragOrigin = 0.0f;
    // The edit gesture this feature began on the switch parameter: an
    // earlier feature may take the press, and then no gesture is open.
    bool mGestureOpen = false;
    // A press reached this feature, or a drag that followed one another
    // feature took.
    bool mPressSeen = false;
    bool mSwitchStateRead = false;
};

} // namespace Brenvik::JuceBrenvikLib
