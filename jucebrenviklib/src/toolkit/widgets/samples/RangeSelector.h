#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/IViewControlled.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"

namespace Brenvik::JuceBrenvikLib
{

// A start and a stop marker laid over one child (a keyboard marking a MIDI
// zone), each the normalised value of a parameter spread over the child's
// width. The parts outside the range are shaded; the markers are dragged in
// the top rows. Two further parameters may be followed: a change of the
// split-stop (split-start) parameter is copied into the stop (start).
// Element "rangeselector", whose child is named its title + "_Child".
// Message thread only.
class RangeSelector : public DeclarativeUI::SmartComponent, public IViewControlled
{
public:
    // Rows from the top within which a press grabs a marker.
    static constexpr int kGrabRows = 10;

    // paramIds: start, stop, then the split parameters that are given.
    // Throws the binding's errors.
    RangeSelector(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                  const std::vector<uint32_t>& paramIds, std::vector<juce::Image> markerImages,
                  std::optional<uint32_t> splitStopId, std::optional<uint32_t> splitStartId);
    ~RangeSelector() override;

    // Throws CException on a missing or unknown parameter, and when the
    // current values are not an ordered pair of normalised values.
    static RangeSelector* CreateFromXML(const XmlNode* node, const std::string& name,
                                        DeclarativeUI::SShared& shared);

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    // Throws CException when the child is missing.
    void UpdateAfterChildrenLoading() override;
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& shared) override;
    void PaintBorderHighlight(juce::Graphics& g) override;
    void UpdateChildrenBounds() override;
    void ParamChanged(uint32_t paramId) override;

    // Where the marker of value lies in the widget, in pixels.
    float GetMarkerPosition(float value) const;
    float GetGrabTolerance() const { return mGrabTolerance; }
    bool IsDragging() const { return mDragging; }
    // The parameter a drag writes now.
    uint32_t GetDraggedParamId() const { return mDraggedParamId; }
    void SetSelectorColour(juce::Colour colour) { mSelectorColour = colour; }

private:
    void Grab(const juce::MouseEvent& e);
    void Drag(const juce::MouseEvent& e);
    float ValueAt(size_t index);
    uint32_t IdAt(size_t index) const;
    // Writes value to the parameter at index inside one edit gesture.
    void WriteInGesture(size_t index, float value);
    // The child's left edge and the span that values spread over.
    float ChildX() const;
    float ChildSpan() const;
    void PaintMarker(juce::Graphics& g, size_t index, int position, bool rightEdge);
    void SetChildDrawing(bool allowed);
    // 10 pixels at the width the editor was built with.
    void UpdateGrabTolerance();

    DeclarativeUI::SmartComponent* mChild = nullptr;
    bool mDragging = false;
    uint32_t mDraggedParamId = 0;
    std::optional<uint32_t> mSplitStopId;
    std::optional<uint32_t> mSplitStartId;
    int32_t mReferenceWidth = 1;
    float mGrabTolerance = 10.0f;
    std::vector<juce::Image> mMarkerImages;
    juce::Colour mSelectorColour{0x00FFFFFFu};
};

} // namespace Brenvik::JuceBrenvikLib
