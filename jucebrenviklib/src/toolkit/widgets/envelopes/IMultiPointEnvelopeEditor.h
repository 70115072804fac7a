#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <boost/signals2/signal.hpp>
#include <juce_gui_basics/juce_gui_basics.h>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"
#include "jucebrenviklib/src/toolkit/widgets/IMouseBoundsScrollComp.h"
#include "jucebrenviklib/src/toolkit/widgets/controls/RandomnessMarker.h"
#include "jucebrenviklib/src/toolkit/widgets/envelopes/DraggablePoint.h"

namespace Brenvik::JuceBrenvikLib
{

struct ParametersAttributes;

// The base of the editors of envelopes made of points joined by curved
// segments. It keeps the values of the points and segments, shows each
// point as a draggable widget and each segment as a bend handle, draws the
// curve, and turns the user's gestures into moves, insertions and removals.
// Where the values come from and go to is left to derived classes through
// the value interface. Message thread only.
class IMultiPointEnvelopeEditor : public DeclarativeUI::SmartComponent,
                                  public DraggablePoint::Owner,
                                  public IMouseBoundsScrollComp
{
public:
    // The handle in the middle of a segment: a vertical drag bends the
    // segment, a double click straightens it.
    class BendableSegment : public DeclarativeUI::SmartComponent
    {
    public:
        BendableSegment(const std::string& name, IMultiPointEnvelopeEditor& owner, int32_t index);

        int32_t GetIndex() const { return mIndex; }
        float GetTension() const { return mTension; }
        // Clamped to the owner's maximum tension.
        void SetTension(float tension);

        void mouseEnter(const juce::MouseEvent& e) override;
        void mouseExit(const juce::MouseEvent& e) override;
        void mouseDown(const juce::MouseEvent& e) override;
        void mouseDrag(const juce::MouseEvent& e) override;
        void mouseUp(const juce::MouseEvent& e) override;
        void mouseDoubleClick(const juce::MouseEvent& e) override;
        void DrawBackground(juce::Graphics& g) override;

    protected:
        IMultiPointEnvelopeEditor& mOwner;
        int32_t mIndex = 0;
        float mTension = 0.0f;
        float mLastDragOffset = 0.0f;
    };

    // Observers of the points of an editor; not owned by it.
    class EnvelopeListener
    {
    public:
        virtual ~EnvelopeListener() = default;
        virtual void PointInserted(int32_t) {}
        // False keeps the point.
        virtual bool PointRemoving(int32_t) { return true; }
        virtual void PointPlaced(DraggablePoint&, int32_t) {}
    };

    explicit IMultiPointEnvelopeEditor(const std::string& name);
    ~IMultiPointEnvelopeEditor() override;

    // The segment's level at x between (xA, yA) and (xB, yB), for the signed
    // tension clamped to [-maxTension, maxTension]: 0 is straight, 1000 or
    // more a step. Always between the two levels.
    static float SegmentShape(float xA, float yA, float xB, float yB, float x, float tension,
                              float maxTension);

    // ---- The value interface of derived editors ----
    virtual int32_t GetPointCount() = 0;
    virtual float GetPointX(int32_t index) = 0;
    virtual float GetPointY(int32_t index) = 0;
    // 0..1, 0.5 straight.
    virtual float GetSegmentCurve(int32_t index) = 0;
    virtual float GetPointRandomX(int32_t) { return 0.0f; }
    virtual float GetPointRandomY(int32_t) { return 0.0f; }
    // referenceIndex is the point left of the one being placed.
    virtual float PixelToX(int32_t px, int32_t referenceIndex) = 0;
    virtual float PixelToY(int32_t py) = 0;
    virtual int32_t XToPixel(int32_t index) = 0;
    virtual int32_t YToPixel(int32_t index) = 0;
    virtual void SendPoint(int32_t index) = 0;
    virtual void SendPointCount() = 0;
    // Takes the curve of the segment from its handle and writes it.
    virtual void SendSegmentCurve(int32_t index) = 0;
    virtual void SendPointRandom(int32_t) {}
    virtual void SendAddedPoint(int32_t) {}
    virtual void SendRemovedPoint(int32_t) {}
    virtual void OnPointAdded(int32_t index);
    virtual void OnPointRemoved(int32_t index);
    // The first and last points carry no constraint.
    virtual bool AreEndPointsFree() { return false; }

    // ---- Points ----
    void PointDragged(DraggablePoint& point, int32_t index, juce::Point<int> centre,
                      const juce::MouseEvent& e) override;
    void PointPressed(DraggablePoint& point, int32_t index, juce::Point<int> centre,
                      const juce::MouseEvent& e) override;
    void PointReleased(DraggablePoint& point, int32_t index, juce::Point<int> centre,
                       const juce::MouseEvent& e) override;
    void PointEntered(DraggablePoint& point, int32_t index, const juce::MouseEvent& e) override;
    void PointExited(DraggablePoint& point, int32_t index, const juce::MouseEvent& e) override;
    void PointDoubleClicked(DraggablePoint& point, int32_t index, const juce::MouseEvent& e) override;
    // Resets the level of the point.
    virtual void OnPointDoubleClicked(int32_t index);
    DraggablePoint* GetDraggedComponent(int32_t index) override;
    // Inserts a point at the pixel position, after every point whose centre
    // lies at or left of x; the index, or -1 when the editor is full.
    virtual int32_t InsertPointAt(int32_t x, int32_t y, bool notify, float leftCurve, float rightCurve);
    virtual void RemovePoint(int32_t index, bool notify);
    // Moves point index to the pixel position within its constraints; with
    // relative the later points follow.
    virtual void MovePointTo(int32_t px, int32_t py, int32_t index, bool send, bool relative);
    // Makes the point and segment widgets again from the value interface.
    virtual void RebuildChildren(bool notify);
    virtual void SetBipolar(bool bipolar);
    // Reads the element's attributes; throws CException for a missing
    // required one.
    virtual void ReadAttributes(const ParametersAttributes& parameters, const XmlNode* node,
                                DeclarativeUI::SShared& shared);
    virtual void SetPointCount(int32_t count);
    virtual void SelectPoint(int32_t index, bool notify);
    virtual std::unique_ptr<BendableSegment> CreateSegmentHandle(const std::string& name, int32_t index);
    virtual int32_t ConstrainPointX(int32_t index, int32_t px, bool relative);
    virtual int32_t SnapPointY(int32_t index, int32_t py);
    // Stores the tension of handle index as the segment's curve value.
    virtual void SetSegmentTension(int32_t index);
    // Moves the widget (and marker) of point index to its values.
    virtual void PlacePoint(int32_t index);
    virtual void RebuildCurvePath();
    virtual void NotifyPointMoved(int32_t index);
    // Writes the model from point first on.
    virtual void SendValuesFrom(int32_t first);
    // Places handle i on its segment and takes its tension from the curve.
    void PlaceSegmentHandle(int32_t index);

    void AddListener(EnvelopeListener* listener);

    // ---- SmartComponent ----
    void UpdateAfterChildrenLoading() override;
    void UpdateChildrenBounds() override;
    void DrawBackground(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    // The centre line, the curve and its fill.
    void PaintCurve(juce::Graphics& g);

    // ---- State ----
    int32_t GetActiveCount() const { return mActiveCount; }
    int32_t GetCapacity() const { return mCapacity; }
    int32_t GetSelectedPoint() const { return mSelectedPoint; }
    float GetXValue(int32_t index) const { return mX.at(static_cast<size_t>(index)); }
    float GetYValue(int32_t index) const { return mY.at(static_cast<size_t>(index)); }
    float GetCurveValue(int32_t index) const { return mCurve.at(static_cast<size_t>(index)); }
    float GetMaxTension() const { return mMaxTension; }
    bool IsBipolar() const { return mBipolar; }
    bool IsEditable() const { return mEditable; }
    juce::Colour GetSegmentColour() const { return mSegmentColour; }
    float GetVerticalScale() const { return mVerticalScale; }
    const juce::Path& GetCurvePath() const { return mCurvePath; }
    const std::vector<std::unique_ptr<DraggablePoint>>& GetPoints() const { return mPoints; }
    const std::vector<std::unique_ptr<BendableSegment>>& GetSegmentHandles() const { return mSegments; }
    const std::vector<std::unique_ptr<RandomnessMarker>>& GetRandomnessMarkers() const { return mMarkers; }
    // The point widgets' side and the handles' size at the current scale.
    int32_t GetPointSize() const;
    juce::Point<int> GetHandleSize() const;
    // The centre of point widget index; x -1 for an index outside them.
    juce::Point<int> GetPointCentre(int32_t index) const;
    // A centre's y as the vertical display scale shows it.
    float ScaledY(float y) const;

protected:
    // Creates the widgets of point i (and its marker) at centre.
    void AddPointWidget(int32_t index, juce::Point<int> centre);
    void AddSegmentWidget(int32_t index);
    void SizeMarker(RandomnessMarker& marker, int32_t index);
    // The enablement gate of the editor's own mouse handlers.
    bool MouseAllowed() const;
    // The level at which a double click puts a point.
    float ResetLevel() const { return mBipolar || !mHasLevel ? 0.5f : 0.0f; }
    float BaseLine() const;
    bool ValidPoint(int32_t index) const { return index >= 0 && index < mActiveCount; }

    int32_t mReferenceHeight = 0;
    float mMaxTension = 10.0f;
    int32_t mMinPoints = 2;
    int32_t mCapacity = 2;
    float mSegmentThickness = 3.0f;
    float mWidgetsScale = 1.0f;
    bool mFillBottom = true;
    bool mShowRandom = false;
    std::vector<float> mX;
    std::vector<float> mY;
    std::vector<float> mRandomX;
    std::vector<float> mRandomY;
    std::vector<float> mCurve;
    std::vector<std::unique_ptr<DraggablePoint>> mPoints;
    std::vector<std::unique_ptr<RandomnessMarker>> mMarkers;
    std::vector<std::unique_ptr<BendableSegment>> mSegments;
    int32_t mActiveCount = 0;
    int32_t mDraggedPoint = -1;
    int32_t mSelectedPoint = 0;
    int32_t mRememberedPoint = 0;
    bool mConstrainedLastPoint = true;
    bool mUsingRates = false;
    bool mInvertedRates = false;
    float mVerticalScale = 1.0f;
    juce::Colour mSegmentColour{0x00000000u};
    juce::Colour mBipolarLineColour{0x00000000u};
    float mFillAlpha = 0.3f;
    float mAlphaMultiplier = 1.0f;
    bool mDrawGlow = true;
    bool mDrawAlpha = true;
    bool mPrettyAlpha = false;
    bool mEditable = true;
    bool mBipolar = false;
    bool mXRelative = false;
    bool mForceRelativeMove = false;
    bool mSetValueOnMouseUp = false;
    bool mHasTension = true;
    bool mHasLevel = true;
    bool mRemoveOnRelease = false;
    std::vector<EnvelopeListener*> mListeners;
    juce::Path mCurvePath;
    boost::signals2::signal<void(int)> mPointMovedSignal;
};

} // namespace Brenvik::JuceBrenvikLib
