#pragma once

#include "jucebrenviklib/src/toolkit/graphics/ADrawable.h"
#include "jucebrenviklib/src/toolkit/graphics/IScaleSource.h"
#include "jucebrenviklib/src/toolkit/graphics/ShadowEffect.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/Buttons.h"

namespace Brenvik::JuceBrenvikLib
{

// A sliding switch: a knob drawn over the button, at one side when off and
// at another when on, with its own hover, disabled and on looks ("switch-"
// prefixes) and a drop shadow ("switch-drop-shadow...").
class WithToggleSwitch : public ButtonFeature
{
public:
    static void AddAttributesToMap(DeclarativeUI::AttributesMap& map);
    void InitSpecificFromXML(const XmlNode* node, const XmlNode* style, DeclarativeUI::SShared& shared);
    void DrawBackground(juce::Graphics& g);
    void UpdateChildrenBounds();

    // The knob of the current state.
    ADrawable& GetKnob();
    ADrawable::Sides GetSwitchPos(bool on) const { return on ? mSwitchActivePos : mSwitchPos; }

private:
    // Puts knob at side of the off knob's reference area, its margin to the
    // nearer edges equal.
    static void PlaceKnob(ADrawable& knob, ADrawable::Sides side, juce::Rectangle<float> area);

    ADrawable mSwitchDrawable;
    ADrawable mSwitchHoverDrawable;
    ADrawable mSwitchDisableDrawable;
    ADrawable mSwitchActiveDrawable;
    ADrawable mSwitchHoverActiveDrawable;
    ADrawable mSwitchDisableActiveDrawable;
    ADrawable::Sides mSwitchPos = ADrawable::kLeft;
    ADrawable::Sides mSwitchActivePos = ADrawable::kRight;
    ShadowEffect mSwitchShadow;

    // The knob has no parent to inherit the button's GUI scale from.
    class ButtonScale : public IScaleSource
    {
    public:
        explicit ButtonScale(WithToggleSwitch& feature) : mFeature(feature) {}
        float GetUIScale() const override { return mFeature.GetButton().GetScale(); }

    private:
        WithToggleSwitch& mFeature;
    };
    ButtonScale mButtonScale{*this};
};

} // namespace Brenvik::JuceBrenvikLib
