#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/IViewControlled.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"
#include "jucebrenviklib/src/toolkit/widgets/envelopes/DraggablePoint.h"

namespace Brenvik::JuceBrenvikLib
{

// A curve of straight segments between draggable points, kept in x order
// (element "basiccurveeditor"). A click on empty space adds a point and
// drags it; a right or Ctrl click removes an inner point. The points live on
// screen only. Message thread only.
class BasicCurveEditor : public DeclarativeUI::SmartComponent, public DraggablePoint::Owner
{
public:
    static constexpr size_t kDefaultMaxPoints = 32;

    explicit BasicCurveEditor(const std::string& name);
    ~BasicCurveEditor() override;

    static BasicCurveEditor* Create(const XmlNode* node, const std::string& name,
                                    DeclarativeUI::SShared& shared);

    // Adds a point centred on (x, y) in x order; its index.
    virtual size_t AddPoint(float x, float y);
    // Inner points only.
    virtual void RemovePoint(size_t index);
    virtual void RebuildPaths();
    // Two points: top left and top right.
    virtual void ResetPoints();

    void PointDragged(DraggablePoint& point, int32_t index, juce::Point<int> centre,
                      const juce::MouseEvent& e) override;
    void PointPressed(DraggablePoint& point, int32_t index, juce::Point<int> centre,
                      const juce::MouseEvent& e) override;

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void UpdateAfterChildrenLoading() override;
    void DrawBackground(juce::Graphics& g) override;
    void UpdateChildrenBounds() override;

    size_t GetPointCount() const { return mPoints.size(); }
    juce::Point<int> GetPointCentre(size_t index) const;
    DraggablePoint* GetPoint(size_t index) const
    {
        return index < mPoints.size() ? mPoints[index].get() : nullptr;
    }
    const juce::Path& GetCurvePath() const { return mCurvePath; }
    size_t GetMaxPoints() const { return mMaxPoints; }

protected:
    void ReadFlags(const XmlNode* node);
    void ConstrainPoint(size_t index, juce::Point<int> centre);
    void ConstrainAll();
    void Centre(DraggablePoint& point, juce::Point<int> centre);
    void ClearPoints();
    int32_t ScaledPointSize() const;

    std::vector<std::unique_ptr<DraggablePoint>> mPoints;
    size_t mMaxPoints = kDefaultMaxPoints;
    int32_t mDraggedPoint = -1;
    int32_t mReferenceHeight = 0;
    int32_t mPointSize = 50;
    juce::Rectangle<int> mLastBounds;
    bool mSequenceConstraint = false;
    bool mFirstXFixed = false;
    bool mLastXFixed = false;
    int32_t mGapSize = 0;
    juce::Path mCurvePath;
    juce::Path mFillPath;
};

// A velocity response curve: its number of points and each point's x and y
// are parameters, written on a grid of 128 steps after every user action;
// the velocities of recently played notes, which the engine reports through
// 128 feedback parameters, show as fading markers under the curve (element
// "velocitycurveeditor").
class VelocityCurveEditor : public BasicCurveEditor, public IViewControlled, private juce::Timer
{
public:
    static constexpr size_t kVelocities = 128;
    static constexpr int32_t kMarkerTicks = 20;

    // ids: 128 velocity feedback ids, the count id, then x and y of each
    // point. Throws CException when the list is shorter or the pairs odd.
    VelocityCurveEditor(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                        const std::vector<uint32_t>& ids);
    ~VelocityCurveEditor() override;

    static VelocityCurveEditor* Create(const XmlNode* node, const std::string& name,
                                       DeclarativeUI::SShared& shared);

    void ParamChanged(uint32_t paramId) override;
    void UpdateAfterChildrenLoading() override;
    void DrawBackground(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void PointDragged(DraggablePoint& point, int32_t index, juce::Point<int> centre,
                      const juce::MouseEvent& e) override;
    void PointPressed(DraggablePoint& point, int32_t index, juce::Point<int> centre,
                      const juce::MouseEvent& e) override;
    void timerCallback() override;

    int32_t GetMarkerCounter(size_t k) const { return k < kVelocities ? mCounters[k] : 0; }
    // The x where the marker of velocity v is drawn.
    float MarkerX(float velocity) const;

private:
    void WritePointsToParameters();
    IParameterController* At(size_t position) const { return FindControllerAt(position); }

    size_t mPairCount = 0;
    std::array<int32_t, kVelocities> mCounters{};
    std::array<float, kVelocities> mVelocities{};
};

} // namespace Brenvik::JuceBrenvikLib
