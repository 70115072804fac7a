#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/IViewControlled.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/ISlider.h"

namespace Brenvik::JuceBrenvikLib
{

namespace DeclarativeUI
{
class AttributesMap;
} // namespace DeclarativeUI

// The base of every slider feature: a mix-in that a SliderComposer joins to
// one view to add behaviour (a fader, magnet points, a second parameter...).
// Features do not know each other; each reaches its slider through the two
// accessors the composer answers.
//
// The hooks below are not virtual: the composer calls each by name on every
// feature in template order, and a feature with behaviour of its own hides
// the default with a function of the same name. The defaults are what a
// feature without that hook contributes, so they never change a result.
class SliderFeature
{
public:
    // A point that tells nothing: a feature without a tooltip anchor.
    static constexpr juce::Point<int> kNoTooltipPosition{2147483647, 2147483647};

    // The slider that owns the feature: writable, and read-only.
    virtual ISlider& GetComponent() = 0;
    virtual const ISlider& GetSlider() const = 0;
    // Where the slider's tooltip is anchored, in its own pixels; the
    // composer answers the component's popup position from this one.
    virtual juce::Point<int> GetTooltipPosition() const { return kNoTooltipPosition; }

    // ---- Hooks, called by the composer ----
    // False refuses a point the view accepts.
    bool HitTest(int /*x*/, int /*y*/) const { return true; }
    // Drawn over the view, also while the view is hidden.
    void Draw(juce::Graphics& /*g*/) {}
    void ParamChanged(int32_t /*paramId*/) {}
    void SetValue(float /*value*/) {}
    void GetTooltipLines(std::vector<TooltipLine>& /*lines*/) {}
    // True takes the event; paramId may be redirected either way.
    bool OnMouseEvent(int32_t /*kind*/, const juce::MouseEvent& /*event*/, int32_t& /*paramId*/)
    {
        return false;
    }
    bool OnMouseWheel(const juce::MouseEvent& /*event*/, const juce::MouseWheelDetails& /*wheel*/,
                      int32_t& /*paramId*/)
    {
        return false;
    }
    // ISlider::kNoSensitivityOverride passes the question on.
    float GetDragSensitivity(const juce::MouseEvent& /*event*/, int32_t /*paramId*/) const
    {
        return ISlider::kNoSensitivityOverride;
    }
    // None passes the question on; else the new value and whether the drag
    // takes a new reference.
    std::optional<std::pair<float, bool>> AdjustValue(int32_t /*paramId*/, float /*value*/,
                                                      float /*delta*/) const
    {
        return std::nullopt;
    }
    static void AddAttributesToMap(DeclarativeUI::AttributesMap& /*map*/) {}
    // Reads the feature's attributes of the slider's element; throws
    // CException on bad ones.
    void SetAttributes(const XmlNode* /*node*/, const std::string& /*name*/,
                       DeclarativeUI::SShared& /*shared*/, const ParametersAttributes& /*parameters*/)
    {
    }

protected:
    // The list index of the first parameter entry titled title (exact
    // text); -1 when none. Titles and ids share their indices.
    static int32_t FindParamTitle(const ParametersAttributes& parameters, std::string_view title)
    {
        // A title without its id (a short id list) names nothing.
        const size_t count = std::min(parameters.names.size(), parameters.ids.size());
        for (size_t i = 0; i < count; ++i)
            if (parameters.names[i] == title)
                return static_cast<int32_t>(i);
        return -1;
    }

    // Sets paramId to a normalised value, as the parameter will read it
    // also on a reversed slider, inside an edit gesture.
    void WriteNormalisedValue(int32_t paramId, float normalised)
    {
        ISlider& slider = GetComponent();
        const float sliderValue = slider.IsValueReversed() ? 1.0f - normalised : normalised;
        slider.SetParamValueInGesture(paramId, slider.GetMappingInUse(paramId), false, sliderValue);
    }

    SliderFeature() = default;
    // A feature is only ever destroyed as part of its composer.
    ~SliderFeature() = default;
    SliderFeature(const SliderFeature&) = delete;
    SliderFeature& operator=(const SliderFeature&) = delete;
};

// The features of one tag, in template order.
template <typename... Features> struct FeatureList
{
};

// The feature of plain sliders: it adds nothing.
class WithNoFeature : public SliderFeature
{
protected:
    WithNoFeature() = default;
    ~WithNoFeature() = default;
};

// Tags name one feature set; the composer shows the name as its "type".
struct NoFeature
{
    static constexpr const char* kTypeName = "";
    using Features = FeatureList<WithNoFeature>;
};

} // namespace Brenvik::JuceBrenvikLib
