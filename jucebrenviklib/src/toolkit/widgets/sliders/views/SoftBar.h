#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "jucebrenviklib/src/toolkit/graphics/ShadowEffect.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/ISlider.h"

namespace Brenvik::JuceBrenvikLib
{

class ISharedConstants;

// The vector-drawn bar: a horizontal or vertical bar whose filled part shows
// the displayed parameter's value, from the minimum end, from the centre
// (bipolar) or from the other end, inside an inner rectangle centred in the
// component, with hover colours, a centre line, a border and shadows. It
// draws the spans, ranges and markers that features ask for, and splits
// itself into pointer zones so that a feature can offer another parameter.
// Dragging and values are the slider base's. Message thread only.
class SoftBar : public ISlider
{
public:
    // Which passes a shadow is drawn in.
    enum class ShadowPosition : int32_t
    {
        All = 0,
        Foreground = 1,
        Background = 2,
    };

    // Where the pointer is.
    enum HoverZone : int32_t
    {
        kZoneOutside = 0,
        // Over the bar, or over the main parameter's handle.
        kZoneBar = 1,
        // Over a parameter that a feature offers.
        kZoneFeature = 2,
    };

    // Throws the binding's errors, as the slider base does.
    SoftBar(const std::string& name, const ISliderAttribute& attributes,
            DeclarativeUI::IParameterControllerGenerator* generator, const std::vector<uint32_t>& paramIds);
    ~SoftBar() override;

    // "all", "foreground" or "background"; anything else throws CException
    // naming context.
    static ShadowPosition ParseShadowPosition(const std::string& text, const std::string& context);

    // ---- Slider base ----
    const DeclarativeUI::AttributesMap& GetAttributesMap() const override;
    // Throws CException on contradicting sizes or an unknown shadow position.
    void SetSpecificAttributes(const XmlNode* node, DeclarativeUI::SShared& shared) override;
    void UpdateAfterChildrenLoading() override;
    void DrawBackground(juce::Graphics& g) override;
    bool IsBipolar() override { return mBipolar; }
    juce::Rectangle<float> GetValueArea(float value, float size) override;
    void DrawSpan(juce::Graphics& g, juce::Colour first, juce::Colour second, bool twoSided, float start,
                  float length) override;
    void DrawRange(juce::Graphics& g, juce::Colour first, juce::Colour second, RangeFlags flags, float from,
                   float to) override;
    void DrawValueMarker(juce::Graphics& g, juce::Colour first, juce::Colour second, int32_t paramId,
                         float value) override;
    void RepaintValueMarker(float oldValue, float newValue) override;
    void DrawValueMarkerWithTrail(juce::Graphics& g, const ValueMarker& marker, juce::Colour first,
                                  juce::Colour second, int32_t paramId) override;
    // Over the bar, the pointer acts on the displayed parameter; never takes
    // the event.
    bool OnPointerEvent(int32_t kind, const juce::MouseEvent& event, int32_t& paramId) override;
    // A feature's parameter is under the pointer.
    bool IsHovered() const override { return mHoverZone == kZoneFeature; }
    std::string_view GetViewName() const override { return "softbar"; }

    void mouseMove(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;

    int32_t GetHoverZone() const { return mHoverZone; }
    // Fractions of the component size once the children are loaded.
    float GetInnerWidth() const { return mInnerWidth; }
    float GetInnerHeight() const { return mInnerHeight; }
    // The inner rectangle, centred in the component.
    juce::Rectangle<float> GetInnerRect() const;

protected:
    bool RegisterSlotImpl(const std::string& name) override;

    int32_t mHoverZone = kZoneOutside;
    // Fractions of the component size; before the children are loaded, a
    // value above 1 is pixels and a negative one a margin.
    float mInnerWidth = 1.0f;
    float mInnerHeight = 1.0f;
    float mSpanThickness = 1.0f;
    // Unscaled pixels.
    float mSpanGap = 0.0f;
    float mMarkerSize = 1.0f;
    // 0 or less: the main parameter has no handle of its own.
    float mMainParamHandleSize = 0.0f;
    bool mBipolar = false;
    bool mBipolarEqualThickness = false;
    bool mShowSpanOutline = false;
    // Value areas cover the whole component rather than the inner rectangle.
    bool mFullPosition = true;
    juce::Colour mBarHoverColour{0x00ffffffu};
    juce::Colour mCenterColour{0x00ffffffu};
    bool mInnerCenter = false;
    float mCenterThickness = 1.0f;
    juce::Colour mBorderHoverColour{0x00ffffffu};
    // 0: hover over the bar; 1: over a feature's parameter; other: mouse
    // over the component or a drag.
    int32_t mHoverBehavior = 0;
    bool mReverseBarDrawing = false;
    // Names the constants of gradient texts of the slot; not owned, lives
    // with the editor.
    const ISharedConstants* mConstants = nullptr;
    ShadowEffect mInnerShadow{true, juce::Colour(0xff000000u), 0.0f, 0, 0, true};
    ShadowEffect mDropShadow{true, juce::Colour(0xff000000u), 0.0f, 0, 0, false};
    ShadowPosition mInnerShadowPosition = ShadowPosition::All;
    ShadowPosition mDropShadowPosition = ShadowPosition::All;

private:
    enum class Pass
    {
        Background,
        Bar,
    };

    bool IsLaidOutHorizontally() const { return mDirection == DragDirection::Horizontal; }
    // The displayed value as the bar shows it: reversed when asked, not
    // below 0.
    float GetBarValue();
    // The displayed parameter, else the current one.
    int32_t GetShownParamId();
    float GetCornerRadius() const;
    bool IsHoverActive() const;
    // Fills area with the current fill, then casts the shadows that belong
    // to pass.
    void FillWithShadows(juce::Graphics& g, Pass pass, juce::Rectangle<float> area, float radius);
    // The bar's colour, the foreground gradient, or a fade when the
    // gradient has no stops.
    void ApplyBarFill(juce::Graphics& g, juce::Colour barColour, juce::Rectangle<float> inner);
    juce::Rectangle<float> GetValueBarRect(float value, juce::Rectangle<float> inner) const;
    // One piece of a span: from start over length (negative runs back), at
    // thickness times the bar's across.
    void DrawSpanPiece(juce::Graphics& g, float start, float length, float thickness);
    juce::Rectangle<float> GetMarkerRect(float value) const;
    void UpdateHoverZone(const juce::MouseEvent& e);
    void SetCursorForZone();
    // Runs apply with the slot's text, then repaints; nothing escapes.
    bool RegisterBarStringSlot(const std::string& name, void (SoftBar::*apply)(const std::string&));
    void SetCenterColourText(const std::string& text);
    void SetBorderHoverColourText(const std::string& text);
    void SetForegroundGradientText(const std::string& text);
};

} // namespace Brenvik::JuceBrenvikLib
