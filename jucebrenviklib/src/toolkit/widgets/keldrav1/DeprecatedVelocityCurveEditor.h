#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <juce_events/juce_events.h>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/IViewControlled.h"
#include "jucebrenviklib/src/toolkit/widgets/keldrav1/DeprecatedBasicCurveEditor.h"

namespace Brenvik::JuceBrenvikLib
{

// The older velocity curve editor: the straight-segment curve bound to
// parameters. The list holds 128 marker parameters (an input velocity in
// (0, 1] lights a light grey bar from the curve down, fading over 20 ticks
// of 60 ms), then the point count, then x and y of every point (y = 1 at
// the top). Edit gestures write the count and every point; changes from
// elsewhere move the points. Message thread only.
class DeprecatedVelocityCurveEditor : public DeprecatedBasicCurveEditor,
                                      public IViewControlled,
                                      public juce::Timer
{
public:
    static constexpr size_t kMarkerCount = 128;
    static constexpr int32_t kMarkerLife = 20;

    // Throws CException for fewer than 129 ids or an odd number of point ids.
    DeprecatedVelocityCurveEditor(const std::string& name,
                                  DeclarativeUI::IParameterControllerGenerator* generator,
                                  const std::vector<uint32_t>& paramIds);
    ~DeprecatedVelocityCurveEditor() override;

    static DeprecatedVelocityCurveEditor* Create(const XmlNode* node, const std::string& name,
                                                 DeclarativeUI::SShared& shared);

    void OnPointDragged(int32_t index, juce::Point<int> position) override;
    void OnPointPressed(int32_t index, const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void UpdateAfterChildrenLoading() override;
    void DrawBackground(juce::Graphics& g) override;
    void ParamChanged(uint32_t paramId) override;
    void timerCallback() override;

    void WritePointsToParameters();
    int32_t GetMarkerLife(size_t k) const { return mMarkerLife.at(k); }
    // The bar of marker k: x and the height where it meets the curve; empty
    // with fewer than two points.
    std::optional<juce::Point<float>> MarkerTop(size_t k) const;

private:
    void HandleParamChange(uint32_t paramId);
    void Write(uint32_t id, float value);
    float ValueOf(uint32_t id);

    uint32_t mPointCountParamId = 0;
    std::vector<uint32_t> mPointParamIds;
    std::vector<uint32_t> mMarkerParamIds;
    std::array<int32_t, kMarkerCount> mMarkerLife{};
    std::array<float, kMarkerCount> mMarkerPosition{};
};

} // namespace Brenvik::JuceBrenvikLib
