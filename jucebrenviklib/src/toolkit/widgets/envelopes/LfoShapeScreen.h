#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/IViewControlled.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"
#include "jucebrenviklib/src/toolkit/widgets/envelopes/FunctionTracer.h"

namespace Brenvik::JuceBrenvikLib
{

// The preview of one LFO cycle (element "lfoscreen"): the "Shape"
// parameter morphs through an ordered list of basic waveforms, "Symmetry",
// "Phase", "Smooth" and "Unipolar" bend, rotate, round and re-anchor the
// picture, a fade-in ramp can be laid over it, and the running phase and
// value of the LFO move a marker along the curve. A vertical drag writes
// "ShapeEdit", a horizontal one "SymmetryEdit", 1/600 per pixel.
//
// The picture is computed on the message thread, one sample per pixel
// column, and handed whole to the OpenGL pass, which draws it through the
// curve program "common/FunctionTracer"; so the frame never reads state
// another thread is changing. Painted in software when the view has no
// OpenGL.

// One OpenGL drawing of the screen, y upwards.
struct LfoScreenFrame
{
    std::vector<float> vertices;
    int32_t pointCount = 0;
    juce::Point<float> size;
    juce::Colour axisColour;
    float axisY = 0.0f;
    float axisHalfThickness = 0.0f;
    bool drawsCurve = false;
    // The running time is the render thread's own.
    FunctionCurveUniforms uniforms;
    int overlap = 0;
    bool showsDot = false;
    juce::Point<float> dot;
    float dotRadius = 0.0f;
    juce::Colour curveColour;
    bool showsFade = false;
    float fadeX = 0.0f;
    juce::Colour fadeColour;
};

class LfoShapeScreen : public DeclarativeUI::SmartComponent, public IViewControlled
{
public:
    enum Role : size_t
    {
        kShape = 0,
        kSymmetry,
        kShapeEdit,
        kSymmetryEdit,
        kUnipolar,
        kPhase,
        kSetting,
        kSmooth,
        kKeyTrack,
        kFade,
        kPhaseFeedback,
        kValueFeedback,
        kRoleCount,
    };
    enum Waveform : int32_t
    {
        kSine = 0,
        kTriangle,
        kSquare,
        kSampleAndHold,
        kSaw,
        kRamp,
        kSmoothRandom,
        kWaveformCount,
    };
    enum FeedbackType : int32_t
    {
        kSmoothScanner = 0,
        kHardScanner,
        kVerticalBar,
        kPoint,
    };
    // Pixels of mouse travel before a drag picks its axis.
    static constexpr int kAxisThreshold = 16;
    static constexpr float kDragStep = 0.0016666667f;

    // Throws CException for more than 12 ids; names outside the roles are
    // ignored.
    LfoShapeScreen(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                   std::vector<uint32_t> paramIds, const std::vector<std::string>& paramNames);
    ~LfoShapeScreen() override;

    static LfoShapeScreen* Create(const XmlNode* node, const std::string& name,
                                  DeclarativeUI::SShared& shared);

    // The table value of waveform at phase p (0 to 1). The random shapes
    // are drawn as they play over four of their cycles: a new level held
    // each cycle (sample and hold), or glided to (smooth random).
    static float WaveformValue(int32_t waveform, float p);
    // The waveform list of a "waveforms" text; throws CException naming the
    // first entry that is no waveform, or for a list without entries.
    static std::vector<int32_t> ParseWaveforms(const std::string& componentName, std::string_view text);
    // The feedback type of a "feedback-type" text; throws for an unknown one.
    static int32_t ParseFeedbackType(std::string_view text);

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void UpdateAfterChildrenLoading() override;
    void DrawBackground(juce::Graphics& g) override;
    void UpdateChildrenBounds() override;
    void PostInitFromXML(const XmlNode* node, const XmlNode* style, DeclarativeUI::SShared& shared) override;
    void ParamChanged(uint32_t paramId) override;

    // The OpenGL pass: the zero axis, the curve, the point marker and the
    // fade ramp of the last picture handed over. Render thread.
    void RenderOpenGLContent() override;
    // Hands the render thread the picture as it now is. Message thread.
    void PublishFrame();
    LfoScreenFrame TakeFrame();

    void SetFadeCurveShown(bool shown);
    // Recomputes the curve and its vertices when something changed them.
    void RebuildCurveIfDirty();

    int32_t GetRoleParamId(size_t role) const { return mRoleIds[role]; }
    const std::vector<int32_t>& GetWaveforms() const { return mWaveforms; }
    float GetShapePosition() const { return mShapePosition; }
    bool IsUnipolar() const { return mUnipolar; }
    bool IsCurveDirty() const { return mCurveDirty; }
    int32_t GetFeedbackType() const { return mFeedbackType; }
    bool IsFadeCurveShown() const { return mFadeShown; }
    float GetEffectiveSmooth() const { return mEffective[0]; }
    float GetEffectiveFade() const { return mEffective[2]; }
    float GetSampleAndHoldWeight() const { return mSampleAndHoldWeight; }
    const std::vector<float>& GetCurve() const { return mCurve; }
    // (x, y) pairs of the curve, y upward from the bottom, then 128 zeros.
    const std::vector<float>& GetVertices() const { return mVertices; }
    int32_t GetPointCount() const { return mPointCount; }
    float GetLineThickness() const { return mLineThickness; }
    // Where the playing position is drawn, in pixels from the left.
    float GetFeedbackX() const;
    // The height of the point marker, in pixels from the bottom.
    float GetFeedbackPointY() const;
    // Whether the picture draws its curve (not while it is all sample and
    // hold with "draw-snh" off).
    bool DrawsCurve() const { return !(mSampleAndHoldWeight == 1.0f && !mDrawSampleAndHold); }

protected:
    bool RegisterSlotImpl(const std::string& name) override;

private:
    void HandleParamChange(uint32_t paramId);
    IParameterController* RoleController(size_t role) const;
    float RenderScale() const;
    juce::Colour CurveColour() const;
    bool DrawsWithOpenGL() const;

    std::array<int32_t, kRoleCount> mRoleIds{};
    float mShapePosition = 0.0f;
    float mSymmetry = 0.5f;
    bool mUnipolar = false;
    std::vector<int32_t> mWaveforms{kSine, kTriangle, kSquare, kSampleAndHold};
    float mSampleAndHoldWeight = 0.0f;
    float mPhaseFeedback = 0.0f;
    float mValueFeedback = 0.0f;
    float mPhase = 0.0f;
    int32_t mSetting = 0;
    // Smooth, keytrack and fade as the setting selects them.
    std::array<float, 3> mEffective{};
    bool mFadeShown = false;
    juce::Colour mFadeColour{0xFFFFFFFFu};
    std::array<std::vector<float>, kWaveformCount> mTables;
    std::vector<float> mCurve;
    bool mDrawGlow = true;
    bool mDrawSampleAndHold = true;
    float mVerticalOffset = 0.0f;
    float mVerticalSpan = 1.0f;
    float mLineThickness = 1.0f;
    std::vector<float> mVertices;
    float mFeedbackWidth = -1.0f;
    juce::Colour mFeedbackColour{0xFFFFFFFFu};
    int32_t mPointCount = 0;
    float mPointRadiusFactor = 0.05f;
    int32_t mFeedbackType = kPoint;
    bool mCurveDirty = false;
    juce::Point<int> mDragReference;
    bool mDragHorizontal = false;
    bool mDragVertical = false;
    std::mutex mFrameLock;
    LfoScreenFrame mFrame;
    FunctionTracerClock mCurveClock;
};

} // namespace Brenvik::JuceBrenvikLib
