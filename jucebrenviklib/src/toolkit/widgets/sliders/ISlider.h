#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <exception>

#include <boost/signals2/signal.hpp>
#include <juce_gui_basics/juce_gui_basics.h>

#include "basictools/log/CLog.h"
#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/IViewControlled.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/ISliderAttribute.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/ISliderTimers.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/ISliderViewState.h"

namespace Brenvik::JuceBrenvikLib
{

namespace DeclarativeUI
{
class IParameterControllerGenerator;
class SShared;
class UIBuilder;
} // namespace DeclarativeUI

// The base of every knob and slider of the editor: binds one widget to its
// parameters, follows their values, turns pointer gestures into parameter
// changes inside host edit gestures, rounds values to the display precision
// and gives value texts and tooltip lines. It draws nothing; views derive
// from it and draw through the hooks. Message thread only.
//
// Three value forms: normalised (the parameter's 0..1), slider (the
// normalised value as the widget sees it, 1 - normalised when reversed) and
// display (normalised through the mapping).
class ISlider : public DeclarativeUI::SmartComponent,
                public IViewControlled,
                public ISliderAttribute,
                public ISliderViewState
{
public:
    // Pointer-event kinds of OnPointerEvent.
    enum PointerEventKind : int32_t
    {
        kPointerPress = 0,
        kPointerRelease = 1,
        kPointerDrag = 2,
        kPointerDoubleClick = 3,
        kPointerWheelDrag = 4,
        kPointerEnterExit = 5,
        kPointerMove = 6,
    };

    // Marker of DrawValueMarkerWithTrail.
    struct ValueMarker
    {
        float from = 0.0f;
        float to = 0.0f;
        float value = 0.0f;
        float alphaFrom = 1.0f;
        float alphaTo = 1.0f;
    };
    struct RangeFlags
    {
        bool ticks = false;
        bool halo = false;
    };
    using ValueRange = std::pair<float, float>;

    // Throws the binding's errors (no generator, no parameter).
    ISlider(const std::string& name, const ISliderAttribute& attributes,
            DeclarativeUI::IParameterControllerGenerator* generator, const std::vector<uint32_t>& paramIds);
    ~ISlider() override;

    // ---- Attributes (read by ISliderAttribute::GetSliderAttribute) ----
    // The element names the slider factory builds besides "softbar" and "slider".
    static bool IsSliderViewName(std::string_view name);
    const DeclarativeUI::AttributesMap& GetAttributesMap() const override;

    // ---- Binding hooks ----
    void ParamChanged(uint32_t paramId) override;
    void SetValue(double value) override { mLastSetValue = static_cast<float>(value); }
    std::string GetWidgetValueText(uint32_t paramId) override
    {
        return GetValueText(static_cast<int32_t>(paramId));
    }
    void GetTooltipLines(std::vector<TooltipLine>& lines) override;
    void OnParamIdSetAtIdx(size_t index, int32_t paramId) override;
    using IViewControlled::SetParamValue;

    // ---- Operations of the views ----
    virtual std::string GetValueText(int32_t paramId);
    virtual void UpdateMapping(int32_t listIndex, int32_t paramId);
    virtual void SetParamIdxToPaint(int32_t listIndex);
    virtual bool IsBipolar() { return false; }
    virtual juce::Rectangle<float> GetValueArea(float value, float size);
    virtual void DrawSpan(juce::Graphics&, juce::Colour, juce::Colour, bool, float, float) {}
    virtual void DrawRange(juce::Graphics&, juce::Colour, juce::Colour, RangeFlags, float, float) {}
    virtual void DrawValueMarker(juce::Graphics&, juce::Colour, juce::Colour, int32_t, float) {}
    virtual void RepaintValueMarker(float oldValue, float newValue);
    virtual void RepaintValueRange(ValueRange oldRange, ValueRange newRange);
    virtual void DrawValueMarkerWithTrail(juce::Graphics& g, const ValueMarker& marker, juce::Colour first,
                                          juce::Colour second, int32_t paramId);
    virtual void SetSpecificAttributes(const XmlNode*, DeclarativeUI::SShared&) {}
    // The features' own attributes, read after the view's; none here.
    virtual void SetFeatureAttributes(const XmlNode*, const std::string& /*name*/, DeclarativeUI::SShared&,
                                      const ParametersAttributes&)
    {
    }
    // True: the hook took the event and may have changed paramId.
    virtual bool OnPointerEvent(int32_t, const juce::MouseEvent&, int32_t&) { return false; }
    virtual bool OnPointerWheel(const juce::MouseEvent&, const juce::MouseWheelDetails&, int32_t&)
    {
        return false;
    }
    virtual bool FeaturesTakeMouse() { return true; }
    // 1000 or -1000: no override.
    virtual float GetSensitivityOverride(const juce::MouseEvent&, int32_t) { return kNoSensitivityOverride; }
    // New value and whether the drag takes a new reference.
    virtual std::pair<float, bool> ApplyDragDelta(int32_t, float value, float delta)
    {
        return {value + delta, false};
    }
    // Sets the parameter from a slider value, rounded as the attributes ask;
    // returns the new slider value.
    virtual float SetParamValue(int32_t paramId, const MappingTools::PotardMapping& mapping,
                                bool finePrecision, float sliderValue);
    bool IsHovered() const override { return isMouseOver(false); }
    // The pointer is over the slider's own travel; knobs answer for their ring.
    virtual bool IsMouseOverSlider() const { return isMouseOver(false); }
    virtual std::string_view GetViewName() const { return "slider"; }
    virtual std::string_view GetFeatureSetName() const { return ""; }

    void UpdateAfterChildrenLoading() override;
    void DrawBackground(juce::Graphics&) override {}

    // ---- Pointer ----
    void mouseMove(const juce::MouseEvent& e) override;
    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseDoubleClick(const juce::MouseEvent& e) override;
    void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    // The right-click menu ("context-menu"): the parameter's name and value,
    // and a reset to its default when it has one. Shown without blocking.
    void ShowContextMenu(int32_t paramId);
    // A drag cut short by disabling or hiding still ends its host gesture.
    void enablementChanged() override;
    void ShowingChanged(bool showing) override;

    void StartDrag(const juce::MouseEvent& e, int32_t paramId, float sliderValue);
    float GetDragSensitivity(const juce::MouseEvent& e, int32_t paramId);
    float MouseDrag(const juce::MouseEvent& e, int32_t paramId, bool apply, bool restart, float sliderValue,
                    float inSensitivity);
    float GetMouseDiff(const juce::MouseEvent& e) const;
    // Pixels of the wheel step being replayed as a drag, along the drag
    // direction, positive towards larger values.
    float GetWheelStepPixels() const { return mWheelStepPixels; }

    // ---- Values ----
    void SetValueThroughMapping(int32_t paramId, bool useSliderMapping, bool finePrecision,
                                float sliderValue);
    float GetDisplayValue(int32_t paramId);
    std::string GetValueAsText(int32_t paramId, bool useItemText, bool appendUnit, int32_t decimals);
    void MoveInParent(float sliderValue);
    // mode 0: normal precision; 2: fine precision without the zeros the
    // normal one would not show; any other: fine precision.
    static std::string FormatValue(const MappingTools::PotardMapping& mapping, int32_t mode, float value);
    void ApplyWheelDelta(float sliderValue);
    float GetSliderValue(int32_t paramId);
    int32_t GetCurrentParamId();
    // The slider's own mapping when the view gave one, else the parameter's.
    const MappingTools::PotardMapping& GetMappingInUse(int32_t paramId);
    // The bound controller of paramId itself, whatever entry is current.
    IParameterController& ControllerOf(int32_t paramId);
    // value through SetParamValue, inside an edit gesture of its own when
    // no drag holds one.
    float SetParamValueInGesture(int32_t paramId, const MappingTools::PotardMapping& mapping,
                                 bool finePrecision, float sliderValue);
    // The editor's MIDI-learn or mapping mode targets this widget.
    bool LearnGateHolds(int32_t paramId);

    // ---- What the views read (ISliderViewState) ----
    float GetDisplayedNormalisedValue() override;
    int32_t GetDisplayedStepCount() override;
    // The MIDI-learn (or mapping) overlay of the shown parameter; unset
    // while no learn mode applies.
    juce::Colour GetDisplayedMidiOverlayColour() override;
    bool IsValueReversed() const override { return mReverse; }
    bool IsValueWrapped() const override { return mValueWrap; }
    bool IsDragInProgress() const override { return mDragParamId >= 0; }
    bool IsHoverAnimated() const override { return mHoverAnimation; }
    int32_t GetReferenceDragDistance() const override { return mDragDistance; }
    int32_t GetMainParamId() override;
    // No features yet: nobody claims the pointer.
    int32_t AskFeaturesForPointer(const juce::MouseEvent&, int32_t paramId) override { return paramId; }
    // An id that is not bound is logged and ignored.
    void SetDisplayedParamId(int32_t paramId) override;

    // ---- State read by views, features and tests ----
    float GetHoverAmount() const override { return mHoverTimer.GetAmount(); }
    int32_t GetParamIdxToPaint() const { return mParamIdxToPaint; }
    float GetLastPaintedValue() const { return mLastPaintedValue; }
    float GetLastSetValue() const { return mLastSetValue; }
    int32_t GetHiddenMode() const override { return mHiddenMode; }
    int32_t GetPointerParamId() const { return mPointerParamId; }
    void SetHiddenMode(int32_t mode) { mHiddenMode = mode; }
    void SetDragLocked(bool locked) { mDragLocked = locked; }
    // While set, the slider's own drag handling is skipped: an action
    // drives it through its mouse callbacks.
    void SetExternallyDriven(bool driven) { mExternallyDriven = driven; }
    bool IsExternallyDriven() const { return mExternallyDriven; }
    int32_t GetDragParamId() const { return mDragParamId; }
    // Set by a mouse drag, cleared by the mouse-up.
    bool IsBeingDragged() const { return mDragged; }
    // "disable-color": the veil over a disabled slider's features.
    juce::Colour GetDisabledOverlayColour() const { return mDisabledOverlayColour; }
    bool HasOpenGesture() const { return mGestureParamId != -1; }
    ISliderTimerReset& GetResetTimer() { return mResetTimer; }
    ISliderTimerHover& GetHoverTimer() { return mHoverTimer; }
    const ISliderAttribute& GetSliderAttributes() const { return *this; }
    static constexpr float kNoSensitivityOverride = 1000.0f;

    float ToSlider(float value) const { return mReverse ? 1.0f - value : value; }
    // Runs f, logging instead of letting anything escape into the toolkit.
    template <typename F> void SliderGuarded(const char* where, F&& f);

protected:
    bool IsDiscreteParam(int32_t paramId, int32_t& count);
    // The id shown, or -1 (logged) outside the list.
    int32_t GetDisplayedParamId() const { return GetParamIdFromIdx(mParamIdxToPaint); }
    // Disabled, or an ancestor is, and the widget does not react then.
    bool DisabledGate() const;
    void EndOpenGesture();
    // Forgets a drag in progress and ends its gesture.
    void AbortDrag();
    void RepaintDrawnArea() { repaint(); }

    float mGuiOldValueNormalized = 0.0f;
    int32_t mDragParamId = -1;
    float mDragSensitivity = 0.0f;
    float mDragReferencePos = 0.0f;
    float mDragStartPos = 0.0f;
    bool mIncrementalDrag = false;
    float mWheelOffset = 0.0f;
    float mWheelStepPixels = 0.0f;
    bool mOutOfRange = false;
    float mSmoothWheelAccumulator = 0.0f;
    int32_t mDragKind = kPointerDrag;
    float mLastSetValue = -1.0f;
    float mPrecisionResidue = 0.0f;
    ISliderTimerReset mResetTimer{*this};
    ISliderTimerHover mHoverTimer{*this};
    bool mDragLocked = false;
    bool mExternallyDriven = false;
    bool mDragged = false;
    int32_t mDragDistance = 0;
    int32_t mParamIdxToPaint = 0;
    float mLastPaintedValue = -1.0f;
    int32_t mHiddenMode = 0;
    int32_t mPointerParamId = -1;
    int32_t mClickSlop = 4;
    boost::signals2::signal<void(double, double)> mValueScaledChanged;
    boost::signals2::signal<void(int)> mMouseWheelMove;
    juce::int64 mLastWheelTime = 0;
    // The parameter whose host edit gesture this slider opened; -1 none.
    int32_t mGestureParamId = -1;
};

// Flags the first line of paramId as highlighted; nothing for -1 or an id
// without a line.
void MarkPointerTooltipLine(std::vector<TooltipLine>& lines, int32_t paramId);

template <typename F> void ISlider::SliderGuarded(const char* where, F&& f)
{
    try
    {
        f();
    }
    catch (const std::exception& exception)
    {
        BRENVIK_LOG("gui", kLogError, "Slider ", getName().toStdString(), " ", where, ": ", exception.what());
    }
    catch (...)
    {
        BRENVIK_LOG("gui", kLogError, "Slider ", getName().toStdString(), " ", where, ": unknown error");
    }
}

} // namespace Brenvik::JuceBrenvikLib
