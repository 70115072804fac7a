#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/AttributesMap.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/ISlider.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/SliderFeature.h"

namespace Brenvik::JuceBrenvikLib
{

// A slider widget: one view (how it looks and where the pointer hits it)
// joined with the features of one tag (what it does besides dragging). Each
// overridden operation runs the view's own and the matching hook of every
// feature in template order, with a fixed rule for combining the answers.
// The composer holds no data; message thread only.
template <typename View, typename Tag, typename... Features>
class SliderComposer : public View, public Features...
{
    static_assert(sizeof...(Features) > 0, "a tag names at least one feature");
    static_assert((std::is_base_of_v<SliderFeature, Features> && ...), "features derive from SliderFeature");

public:
    // Throws the view's errors; the features are built after the view.
    SliderComposer(const std::string& name, const ISliderAttribute& attributes,
                   DeclarativeUI::IParameterControllerGenerator* generator,
                   const std::vector<uint32_t>& paramIds)
        : View(name, attributes, generator, paramIds)
    {
    }
    ~SliderComposer() override = default;

    // In template order; the first failure ends the building.
    void SetFeatureAttributes(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared,
                              const ParametersAttributes& parameters) override
    {
        (static_cast<Features&>(*this).SetAttributes(node, name, shared, parameters), ...);
    }

    ISlider& GetComponent() override { return *this; }
    const ISlider& GetSlider() const override { return *this; }

    // A slider that takes every point skips the view's shape and the
    // features' refusals.
    bool hitTest(int x, int y) override
    {
        if (this->mNoAlphaHitTest)
            return true;
        const bool view = View::hitTest(x, y);
        const bool features = (static_cast<const Features&>(*this).HitTest(x, y) && ... && true);
        return view && features;
    }

    // Hidden mode 1 leaves out the view only: the features still draw.
    void DrawBackground(juce::Graphics& g) override
    {
        if (this->mHiddenMode != 1)
            View::DrawBackground(g);
        (static_cast<Features&>(*this).Draw(g), ...);
    }

    // The last feature that answers wins; without one, the component's own
    // "popup-position".
    juce::Point<int> GetPopupPosition() const override
    {
        std::optional<juce::Point<int>> answer;
        const auto ask = [&answer](const SliderFeature& feature)
        {
            const juce::Point<int> position = feature.GetTooltipPosition();
            if (position != SliderFeature::kNoTooltipPosition)
                answer = position;
        };
        (ask(static_cast<const Features&>(*this)), ...);
        return answer ? *answer : View::GetPopupPosition();
    }

    // The view's map named with the view word, the features' entries and
    // the read-only "type": one map per composer class.
    const DeclarativeUI::AttributesMap& GetAttributesMap() const override
    {
        static const DeclarativeUI::AttributesMap map = [this]
        {
            DeclarativeUI::AttributesMap result(std::string(this->GetViewName()), View::GetAttributesMap());
            result.DefConstant("type", std::string(Tag::kTypeName));
            (Features::AddAttributesToMap(result), ...);
            return result;
        }();
        return map;
    }

    void ParamChanged(uint32_t paramId) override
    {
        View::ParamChanged(paramId);
        (static_cast<Features&>(*this).ParamChanged(static_cast<int32_t>(paramId)), ...);
    }

    void SetValue(double value) override
    {
        View::SetValue(value);
        (static_cast<Features&>(*this).SetValue(static_cast<float>(value)), ...);
    }

    // The line of the parameter the pointer acts on is highlighted.
    void GetTooltipLines(std::vector<TooltipLine>& lines) override
    {
        View::GetTooltipLines(lines);
        (static_cast<Features&>(*this).GetTooltipLines(lines), ...);
        MarkPointerTooltipLine(lines, this->mPointerParamId);
    }

    // The features first, where the view lets them; one that takes the
    // event ends it. Then the view's own rule.
    bool OnPointerEvent(int32_t kind, const juce::MouseEvent& event, int32_t& paramId) override
    {
        if (AskFeatures(kind, event, paramId))
            return true;
        return View::OnPointerEvent(kind, event, paramId);
    }

    // Only the features: the view's own answer must not hide theirs.
    int32_t AskFeaturesForPointer(const juce::MouseEvent& event, int32_t paramId) override
    {
        AskFeatures(ISlider::kPointerMove, event, paramId);
        return paramId;
    }

    bool OnPointerWheel(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel,
                        int32_t& paramId) override
    {
        return (static_cast<Features&>(*this).OnMouseWheel(event, wheel, paramId) || ...);
    }

    // The first feature's answer that is not "no override".
    float GetSensitivityOverride(const juce::MouseEvent& event, int32_t paramId) override
    {
        float answer = ISlider::kNoSensitivityOverride;
        const auto ask = [&answer](float value)
        {
            answer = value;
            return value != ISlider::kNoSensitivityOverride;
        };
        static_cast<void>((ask(static_cast<Features&>(*this).GetDragSensitivity(event, paramId)) || ...));
        return answer;
    }

    // The first feature that answers; else the view's value + delta.
    std::pair<float, bool> ApplyDragDelta(int32_t paramId, float value, float delta) override
    {
        std::optional<std::pair<float, bool>> answer;
        static_cast<void>(
            ((answer = static_cast<Features&>(*this).AdjustValue(paramId, value, delta)).has_value() || ...));
        return answer ? *answer : View::ApplyDragDelta(paramId, value, delta);
    }

    std::string_view GetFeatureSetName() const override { return Tag::kTypeName; }

private:
    bool AskFeatures(int32_t kind, const juce::MouseEvent& event, int32_t& paramId)
    {
        if (!View::FeaturesTakeMouse())
            return false;
        return (static_cast<Features&>(*this).OnMouseEvent(kind, event, paramId) || ...);
    }
};

// The composer of a view without features: the view as a slider widget.
template <typename View> using PlainSliderComposer = SliderComposer<View, NoFeature, WithNoFeature>;

} // namespace Brenvik::JuceBrenvikLib
