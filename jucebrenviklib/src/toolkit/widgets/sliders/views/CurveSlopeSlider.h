#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "jucebrenviklib/src/toolkit/widgets/sliders/ISlider.h"

namespace Brenvik::JuceBrenvikLib
{

// The slider that shows its value as the bend of a curve across a centred
// square: rising (bottom-left to top-right) or falling (top-left to
// bottom-right), straight at the middle value and bowed toward a corner at
// the ends, as an envelope's slope control. Dragging, wheel and reset are
// the slider base's. Message thread only.
class CurveSlopeSlider : public ISlider
{
public:
    // Throws the binding's errors, as the slider base does.
    CurveSlopeSlider(const std::string& name, const ISliderAttribute& attributes,
                     DeclarativeUI::IParameterControllerGenerator* generator,
                     const std::vector<uint32_t>& paramIds);
    ~CurveSlopeSlider() override;

    // ---- Slider base ----
    const DeclarativeUI::AttributesMap& GetAttributesMap() const override;
    // Throws CException on a malformed bool or number. "reverse" always
    // follows "rising", so that dragging up bends the curve upward.
    void SetSpecificAttributes(const XmlNode* node, DeclarativeUI::SShared& shared) override;
    // Only the cursor: the curve reads the value when it paints.
    void UpdateAfterChildrenLoading() override;
    void enablementChanged() override;
    void DrawBackground(juce::Graphics& g) override;
    std::string_view GetViewName() const override { return "curveslopeslider"; }

    bool IsRising() const { return mRising; }
    float GetMargin() const { return mMargin; }
    float GetCurveSize() const { return mCurveSize; }

private:
    void UpdateCursor();

    bool mRising = true;
    // Unscaled pixels between the square and the shorter side, per side.
    float mMargin = 6.0f;
    // Unscaled stroke thickness.
    float mCurveSize = 4.0f;
};

} // namespace Brenvik::JuceBrenvikLib
