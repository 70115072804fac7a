#pragma once

#include <cstdint>
#include <string>

#include <juce_gui_basics/juce_gui_basics.h>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"

namespace Brenvik::JuceBrenvikLib
{

// The handle that sits on a segment of a drawn curve: a vertical drag bends
// the segment, a double click straightens it. Gestures go to the owner,
// which keeps the curvature in its model. Message thread only.
class BendableSegment : public DeclarativeUI::SmartComponent
{
public:
    class Owner
    {
    public:
        virtual ~Owner() = default;
        virtual int32_t GetPointPixelY(int32_t pointIndex) = 0;
        virtual bool IsSegmentFlagged(int32_t) { return false; }
        virtual void CurvatureChanged(int32_t segmentIndex) = 0;
        virtual void CurvatureReset(int32_t segmentIndex, float curvature) = 0;
        virtual void RefreshSegment(int32_t segmentIndex) = 0;
        virtual void SegmentEditFinished(int32_t, bool) {}
        // The largest absolute curvature.
        virtual float GetMaxCurvature() = 0;
        virtual void SegmentDragged(BendableSegment& segment, int32_t segmentIndex, juce::Point<int> position,
                                    const juce::MouseEvent& e) = 0;
        virtual void SegmentReleased(BendableSegment&, int32_t, juce::Point<int>, const juce::MouseEvent&) {}
        virtual void SegmentPressed(BendableSegment& segment, int32_t segmentIndex, juce::Point<int> position,
                                    const juce::MouseEvent& e) = 0;
        // Spare notifications that no segment sends; owners may use them.
        virtual void SegmentNotice1(int32_t) {}
        virtual void SegmentNotice2(int32_t) {}
        virtual void SegmentNotice3(int32_t) {}
    };

    // Runs from point index to point index + 1 of owner, which is not owned.
    BendableSegment(const std::string& name, Owner* owner, int32_t index);

    // Bends segment by a vertical drag to y (pixels from the press); fine
    // drags ten times slower. Clamped to the owner's maximum.
    static void BendFromDrag(BendableSegment& segment, float y, bool fine);
    // The curvature that a drag of delta (positive upwards, in logarithmic
    // units) gives from current: |c| moves linearly on a log scale and
    // crosses 0 smoothly. Clamped to -maximum .. maximum.
    static float BentCurvature(float current, double delta, float maximum);

    float GetCurvature() const { return mCurvature; }
    void SetCurvature(float curvature) { mCurvature = curvature; }
    // Where a drag of this handle counts from; an editor that drags a
    // selection sets it for every selected handle.
    void SetPreviousDragY(float y) { mPreviousDragY = y; }
    int32_t GetIndex() const { return mIndex; }
    void SetIndex(int32_t index) { mIndex = index; }
    juce::Colour GetColour() const { return mColour; }
    void SetColour(juce::Colour colour);
    void SetArrowsOnHoverOnly(bool onHoverOnly) { mArrowsOnHoverOnly = onHoverOnly; }
    bool IsArrowsOnHoverOnly() const { return mArrowsOnHoverOnly; }

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseDoubleClick(const juce::MouseEvent& e) override;
    void DrawBackground(juce::Graphics& g) override;

    // The colour lightened as the handle's disc shows it.
    static juce::Colour Lightened(juce::Colour colour);

private:
    juce::Colour mColour{0x00000000u};
    Owner* mOwner = nullptr;
    int32_t mIndex = 0;
    float mCurvature = 0.0f;
    float mPreviousDragY = 0.0f;
    bool mArrowsOnHoverOnly = false;
};

} // namespace Brenvik::JuceBrenvikLib
