#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include <boost/signals2/signal.hpp>
#include <juce_gui_basics/juce_gui_basics.h>

#include "jucebrenviklib/src/toolkit/widgets/sliders/Highlightable.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/SliderFeature.h"

namespace Brenvik::JuceBrenvikLib
{

// Shows a highlighted region of the slider's travel (a sound design tip)
// and lets the user move its ends with the mouse. The region lives in the
// data parameter titled "highlighted-region" (two floats, low and high
// normalised ends, (-1, -1) for none); "highlight-on", "highlight-hover" and
// "highlight-edit" decide when it shows and when it may be edited. A plain
// drag moves the high end, shift, ctrl or the right button the low end.
// Message thread only.
class WithHighlightedRegion : public SliderFeature, public Highlightable
{
public:
    using Region = std::pair<float, float>;
    static constexpr Region kNoRegion{-1.0f, -1.0f};
    // The narrowest region a drag leaves.
    static constexpr float kMinRegionWidth = 0.05f;
    static constexpr float kRegionDragStep = 0.004f;

    static void AddAttributesToMap(DeclarativeUI::AttributesMap& map);
    // Throws CException when no entry is titled "highlighted-region" or it
    // is not an 8-byte data parameter.
    void SetAttributes(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared,
                       const ParametersAttributes& parameters);
    void ParamChanged(int32_t paramId);
    void Draw(juce::Graphics& g);
    // Takes presses, drags and double clicks on an editable region.
    bool OnMouseEvent(int32_t kind, const juce::MouseEvent& event, int32_t& paramId);

    // ---- The highlight container's interface ----
    int32_t GetHighlightParamId() const override;
    void CreateDefaultHighlight() override;
    void RemoveHighlight() override;

    bool IsEditable() const;
    bool IsRegionHovered() const;
    Region GetCachedRegion() const { return mCachedRegion; }
    bool GetLastHasHighlight() const { return mLastHasHighlight; }

protected:
    WithHighlightedRegion() = default;
    ~WithHighlightedRegion() = default;

private:
    // The value of the on, edit or hover switch at a list entry; 0 for -1
    // or an entry without a parameter.
    float SwitchValueAt(int32_t listIndex) const;
    // The region parameter's pair; none (logged) when its data is not two
    // finite floats, which is never read past or edited.
    std::optional<Region> ReadRegion() const;
    // Caches and writes the pair when it differs from the cached one.
    void SetRegion(float low, float high);
    void WriteRegion(Region region);

    juce::Colour mHighlightColour{0xFFFFFF00u};
    bool mEditRange = true;
    int32_t mRegionIndex = -1;
    int32_t mOnIndex = -1;
    int32_t mEditIndex = -1;
    int32_t mHoverIndex = -1;
    Region mCachedRegion = kNoRegion;
    bool mDraggingLowerEnd = false;
    bool mShowEnds = true;
    boost::signals2::signal<void(int)> mHasHighlightSignal;
    bool mLastHasHighlight = false;
    mutable bool mBadRegionLogged = false;
};

} // namespace Brenvik::JuceBrenvikLib
