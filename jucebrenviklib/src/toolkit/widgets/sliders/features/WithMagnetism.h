#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "jucebrenviklib/src/toolkit/widgets/sliders/SliderFeature.h"

namespace Brenvik::JuceBrenvikLib
{

// One stretch of drag travel and the values it gives: a ramp maps its
// stretch linearly onto [valFrom, valTo], a flat zone holds one value over
// the whole stretch (a magnet), a punctual zone is a single point of travel.
// Travel is counted in the units of the slider's drag delta.
struct MagnetZone
{
    float from = 0.0f;
    float to = 0.0f;
    float valFrom = 0.0f;
    float valTo = 0.0f;
    // A drag that starts here leaves the zone at once (flat and punctual only).
    bool skipAtDragStart = false;
    std::string tooltip;

    bool IsPunctual() const { return from == to; }
    bool IsRamp() const { return valFrom != valTo; }

    bool operator==(const MagnetZone&) const = default;
};

// The slider feature that makes values catch on magnets while dragging:
// the anchored value becomes a travel position through the zones, the drag
// adds to it and the zones turn it back into a value. The wheel jumps from
// magnet to magnet, and a zone may carry a tooltip with computed
// placeholders ("{nval*100:0} %"). Acts only on the slider's current
// parameter.
class WithMagnetism : public SliderFeature
{
public:
    // Zones of the element ("zone" children, or generated from
    // "magnet-values" children), else of its predefined style. Throws
    // CException on unusable XML.
    void SetAttributes(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared,
                       const ParametersAttributes& parameters);
    // Follows whether the value has moved since the press; never takes the event.
    bool OnMouseEvent(int32_t kind, const juce::MouseEvent& event, int32_t& paramId);
    // Steps to the next magnet; false lets the slider's own wheel step run.
    bool OnMouseWheel(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel, int32_t& paramId);
    std::optional<std::pair<float, bool>> AdjustValue(int32_t paramId, float value, float delta) const;
    // Appends the line of the value's zone, or rebuilds the slider's own
    // lines when that zone has no tooltip.
    void GetTooltipLines(std::vector<TooltipLine>& lines);

    const std::vector<MagnetZone>& GetZones() const { return mZones; }

protected:
    WithMagnetism() = default;
    ~WithMagnetism() = default;

private:
    struct Displayed
    {
        // -1 when the current index is outside the parameter list.
        int32_t paramId = -1;
        // The slider value: 1 - normalised when reversed.
        float value = 0.0f;
    };
    // The slider's current list index (its first entry when none is set).
    int32_t CurrentIndex() const;
    Displayed GetDisplayed() const;
    // The normalised value of a display value through the displayed
    // parameter's own mapping.
    float NormalisedFromMapped(float mapped);
    std::vector<MagnetZone> GenerateMagnetValues(const std::string& name, const XmlNode* node,
                                                 DeclarativeUI::SShared& shared);
    MagnetZone ReadZone(const XmlNode* zone, const std::string& name, DeclarativeUI::SShared& shared,
                        float& position, float& value);

    std::vector<MagnetZone> mZones;
    // The displayed value has not moved since the last press.
    bool mAtDragStart = false;
    // Set for the one drag step that first sees the value moved.
    bool mJustLeftStart = false;
    // -1: the last press was on another parameter.
    float mValueAtPress = -1.0f;
};

} // namespace Brenvik::JuceBrenvikLib
