#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <boost/signals2/signal.hpp>
#include <juce_gui_basics/juce_gui_basics.h>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/IViewControlledWithParamList.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"
#include "jucebrenviklib/src/toolkit/widgets/IMouseBoundsScrollComp.h"
#include "jucebrenviklib/src/toolkit/widgets/envelopes/BendableSegment.h"
#include "jucebrenviklib/src/toolkit/widgets/envelopes/DraggablePoint.h"
#include "jucebrenviklib/src/toolkit/widgets/envelopes/FunctionTracer.h"

namespace Brenvik::JuceBrenvikLib
{

// The graphical editor of one envelope (element "adsrenvelope"): five
// draggable points on the envelope's curve and, on request, a bend handle
// on the attack, decay and release. Dragging a point writes its stage's time
// and its level, one host gesture per drag; parameter changes move the
// points. The engine's stage and position inside it are shown as a dot on
// the curve. Several editors may lie on top of each other: the display
// state says which one is edited. Message thread only.
class ADSREnvelope : public DeclarativeUI::SmartComponent,
                     public IViewControlledWithParamList,
                     public DraggablePoint::Owner,
                     public BendableSegment::Owner,
                     public IMouseBoundsScrollComp
{
public:
    enum class SustainStyle
    {
        None = 0,
        Image = 1,
        Line = 2,
    };
    // The parameter roles, in the order of the element's titles.
    enum Role : int32_t
    {
        kAttack = 0,
        kDecay,
        kSustain,
        kRelease,
        kDelay,
        kAttackCurve,
        kDecayCurve,
        kReleaseCurve,
        kPeak,
        kInitialPeak,
        kReleaseLevel,
        kFeedbackPhase,
        kFeedbackPosition,
        kEditedPoint,
        kAmplitudeStart,
        kFeedbackValue,
        kRoleCount
    };
    // "smooth-scanner", "hard-scanner", "vertical-bar", none.
    enum FeedbackType : int32_t
    {
        kSmoothScanner = 0,
        kHardScanner = 1,
        kVerticalBar = 2,
        kNoFeedback = 3,
    };
    static constexpr size_t kPointCount = 5;
    static constexpr size_t kSegmentCount = 3;
    static const std::vector<std::string>& RoleNames();

    ADSREnvelope(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                 const std::vector<uint32_t>& paramIds);
    ~ADSREnvelope() override;

    // The factory of "adsrenvelope". Throws CException for a missing
    // required role, a feedback phase that is not discrete, both feedback
    // value and position bound, an unknown feedback type and the attribute
    // readers' errors.
    static ADSREnvelope* Create(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared);

    const DeclarativeUI::AttributesMap& GetAttributesMap() const override;

    // ---- Display state: 0 behind, 1 and 2 shown, 3 edited ----
    void SetDisplayState(int32_t state);
    int32_t GetDisplayState() const { return mDisplayState; }

    // ---- Geometry, in the editor's pixels ----
    // Centre of point i (0 to 4).
    juce::Point<float> GetPointCentre(size_t i) const { return mCentres[i]; }
    DraggablePoint* GetPoint(size_t i) const { return i < mPoints.size() ? mPoints[i].get() : nullptr; }
    BendableSegment* GetSegment(size_t i) const
    {
        return i < mSegments.size() ? mSegments[i].get() : nullptr;
    }
    float GetSustainWidth() const { return mSustainWidth; }
    // The curvature the drawing gives segment (0 delay, 1 attack, 2 decay,
    // 3 release).
    float GetDrawnCurvature(size_t segment) const;
    // Where the engine is on the envelope; none outside its stages.
    std::optional<juce::Point<float>> GetStagePosition() const;
    // The envelope's outline from point 0 to point 4.
    juce::Path BuildEnvelopePath() const;

    // y on the segment from (x0, y0) to (x1, y1) bent by c, at x.
    static float SegmentY(float x0, float y0, float x1, float y1, float c, float x);

    // What the OpenGL pass draws, as the message thread last left it:
    // the envelope's samples (x, then y from the bottom), the grid and the
    // shader's values.
    struct OpenGLFrame
    {
        std::vector<float> samples;
        float width = 0.0f;
        float height = 0.0f;
        juce::Colour background;
        std::vector<std::pair<juce::Rectangle<float>, juce::Colour>> grid;
        juce::Colour line;
        float thickness = 0.0f;
        float glow = 0.0f;
        float feedbackX = 0.0f;
        float feedbackWidth = 0.0f;
        juce::Colour feedbackColour;
        int32_t feedbackType = kNoFeedback;
    };
    OpenGLFrame GetOpenGLFrame() const;

    // ---- SmartComponent ----
    // With a feedback type and an OpenGL context, the OpenGL pass draws the
    // envelope and the painting draws nothing.
    void DrawBackground(juce::Graphics& g) override;
    // Render thread: the frame through the shader "common/FunctionTracer".
    void RenderOpenGLContent() override;
    void UpdateChildrenBounds() override;
    // The points at the graph's edges are centred on them: the half of each
    // that lies beyond shows too.
    juce::Rectangle<int> GetPaintBounds() const override;
    // While a point is dragged: its stage's time and level, beside it.
    void GetTooltipLines(std::vector<TooltipLine>& lines) override;
    juce::Point<int> GetPopupPosition() const override;
    void UpdateAfterChildrenLoading() override;
    bool hitTest(int x, int y) override;
    bool RegisterSlotImpl(const std::string& name) override;

    // ---- IViewControlled ----
    void ParamChanged(uint32_t paramId) override;

    // ---- DraggablePoint::Owner ----
    void PointPressed(DraggablePoint& point, int32_t index, juce::Point<int> centre,
                      const juce::MouseEvent& e) override;
    void PointDragged(DraggablePoint& point, int32_t index, juce::Point<int> centre,
                      const juce::MouseEvent& e) override;
    void PointReleased(DraggablePoint& point, int32_t index, juce::Point<int> centre,
                       const juce::MouseEvent& e) override;
    float GetEndPosition() override;

    // ---- BendableSegment::Owner ----
    int32_t GetPointPixelY(int32_t pointIndex) override;
    void CurvatureChanged(int32_t segmentIndex) override;
    void CurvatureReset(int32_t segmentIndex, float curvature) override;
    void RefreshSegment(int32_t segmentIndex) override;
    void SegmentEditFinished(int32_t segmentIndex, bool) override;
    float GetMaxCurvature() override;
    void SegmentDragged(BendableSegment& segment, int32_t segmentIndex, juce::Point<int> position,
                        const juce::MouseEvent& e) override;
    void SegmentPressed(BendableSegment& segment, int32_t segmentIndex, juce::Point<int> position,
                        const juce::MouseEvent& e) override;
    void SegmentReleased(BendableSegment& segment, int32_t segmentIndex, juce::Point<int> position,
                         const juce::MouseEvent& e) override;

    // ---- IMouseBoundsScrollComp ----
    DraggablePoint* GetDraggedComponent(int32_t index) override;

private:
    IParameterController* RoleController(int32_t role) const;
    bool IsBound(int32_t role) const { return RoleController(role) != nullptr; }
    int32_t TimeSlots() const { return mHasDelay ? 4 : 3; }
    float PointSide() const;
    // Pixels of a level from the bottom, or a time's width.
    bool UpdateCachedValue(int32_t role);
    float LevelOffset() const;
    float LevelSpan() const;
    // The real end of a time parameter's range.
    float RealTimeMaximum(const IParameterController& controller) const;
    // Places every point from the cached values.
    void PlaceAll();
    void MovePoint(size_t i, juce::Point<float> centre);
    void ShowPoints();
    void ApplyPointLook();
    void CreateSegments();
    void WriteRole(int32_t role, float value, bool notify);
    float TimeValueOf(int32_t role, float fraction) const;
    void WriteCurvature(int32_t segmentIndex, float curvature);
    void BeginGesture(std::initializer_list<int32_t> roles);
    void EndGesture();
    void SendLastPointPosition();
    // The component's listeners get the point's drag or release.
    enum class PointEvent
    {
        kPress,
        kDrag,
        kRelease,
    };
    // The listeners hear a point's gesture as the envelope's own: its press
    // as an entry (the tooltip box gets ready), its release as a mouse-up
    // and an exit.
    void TellListeners(const juce::MouseEvent& e, PointEvent event);
    void SetPointInnerDotColour(const std::string& text);
    void SetSegmentPointColour(juce::Colour colour);
    juce::Colour LineColour() const;
    void PaintGrid(juce::Graphics& g) const;
    void PaintFeedback(juce::Graphics& g, juce::Point<float> stage, float scale) const;
    void PaintStageDot(juce::Graphics& g, juce::Point<float> stage, float scale) const;
    bool IsDrawnWithOpenGL() const;
    // Repaints, and with a feedback type makes the OpenGL frame anew.
    void Redraw();
    void RefreshOpenGLFrame();

    // ---- Attributes ----
    int32_t mIndex = -1;
    SustainStyle mSustainStyle = SustainStyle::None;
    float mSustainSize = 1.0f;
    bool mUsingRates = false;
    bool mLinearTime = true;
    bool mShiftDragEnable = false;
    bool mDrawGlow = true;
    bool mFillBelow = true;
    bool mPrettyAlpha = false;
    bool mBipolar = false;
    float mLineThickness = 4.0f;
    float mPrettyAlphaAmount = 0.3f;
    juce::Colour mDefaultColour{0x4C6551D0u};
    juce::Colour mHighlightColour{0x0000A8FFu};
    float mFakeDecayReleaseCurve = 0.0f;
    float mFakeReleaseCurve = 0.0f;
    // The bend the drawing gives a curve parameter's real value of 1.
    float mCurveScale = 1.0f;
    float mWidgetsScale = 1.0f;
    bool mAllowCurveEdition = false;
    juce::Colour mGridColour{0x00FFFFFFu};
    uint32_t mHorizontalGrid = 1;
    uint32_t mVerticalGrid = 1;
    juce::Colour mSegmentPointColour{0x00FFFFFFu};
    juce::Colour mFeedbackColour{0xFFFFFFFFu};
    float mFeedbackWidth = -1.0f;
    float mFeedbackPointSize = 25.6f;
    float mPointSize = 64.0f;
    int32_t mFeedbackType = kNoFeedback;

    // ---- State ----
    int32_t mDisplayState = 3;
    std::array<float, kRoleCount> mCached{};
    bool mHasDelay = false;
    bool mStartLevelEditable = false;
    float mSustainWidth = 0.0f;
    float mPreviousCentreX = 0.0f;
    // The point being dragged, -1 for none.
    int32_t mDraggedPoint = -1;
    int32_t mHeightAtLoad = 0;
    bool mChildrenLoaded = false;
    std::array<juce::Point<float>, kPointCount> mCentres{};
    std::vector<std::unique_ptr<DraggablePoint>> mPoints;
    std::array<std::unique_ptr<BendableSegment>, kSegmentCount> mSegments;
    // The parameters whose edit the current gesture has begun.
    std::vector<int32_t> mGestureRoles;

    boost::signals2::signal<void(double)> mSendLastPtPositionSignal;

    // The render thread reads the frame the message thread writes.
    mutable std::mutex mOpenGLMutex;
    OpenGLFrame mOpenGLFrame;
    FunctionTracerClock mOpenGLClock;
};

} // namespace Brenvik::JuceBrenvikLib
