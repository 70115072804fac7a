#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "basictools/math/mapping/PotardMapping.h"
#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/IViewControlledWithParamList.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"

namespace Brenvik::JuceBrenvikLib
{

class IParameterController;

namespace OpenGLGraphicalUtility
{
class GaussianBlur;
}

// One OpenGL drawing of a filter screen, in its projection: x from 0 to
// twice the width (the curve's samples), y from 0 to the height, upwards.
struct FilterScreenFrame
{
    juce::Point<float> size;
    // The closed outline under the curve, as a triangle fan.
    std::vector<float> fill;
    // The curve, and its wider glow, as triangle strips.
    std::vector<float> line;
    std::vector<float> glow;
    juce::Colour curve;
    juce::Colour zeroLine;
    // The fill's colour at the top of the screen; clear from 15 % down.
    juce::Colour fillTop;
    float zeroY = 0.0f;
    bool shadows = false;
    float scale = 1.0f;
};

// The two-axis drag of the filter screens: a wobble of up to 15 px
// sideways or 15 px up or down edits nothing; the move that leaves it locks
// an axis and moves by zero. Later moves keep the axis unless the other one
// clearly dominates.
class AxisLockedDrag
{
public:
    struct Move
    {
        bool horizontal;
        int delta; // pixels, rightwards or upwards positive
    };
    void Start(juce::Point<int> p) { mLast = p; }
    void End() { mHorizontal = mVertical = false; }
    // The move to apply; none inside the dead zone.
    std::optional<Move> Drag(juce::Point<int> p);
    // Moves controller's value by 1/750 of its range per pixel, within 0..1.
    static void Nudge(IParameterController& controller, int pixels);

private:
    juce::Point<int> mLast;
    bool mHorizontal = false;
    bool mVertical = false;
};

// The frequency response of one filter model over a logarithmic axis, with
// cutoff and resonance edited by dragging across the screen. The first four
// positions of the parameter list are "Cutoff", "Cutoff_Cont", "Resonance"
// and "Resonance_Cont"; a derived screen's own names follow. The curve is
// sampled twice per pixel column, rebuilt only when something it depends on
// changed. The view's OpenGL pass draws it from the picture the message
// thread hands over at each paint; without OpenGL it is painted in
// software. Message thread, apart from the OpenGL pass.
class IFilterScreen : public DeclarativeUI::SmartComponent, public IViewControlledWithParamList
{
public:
    enum Role : size_t
    {
        kCutoff = 0,
        kCutoffCont,
        kResonance,
        kResonanceCont,
        kBaseRoleCount,
    };
    // Of the parameter's range, per pixel dragged.
    static constexpr float kDragStep = 1.0f / 750.0f;
    // Transparent white: "use the curve colour".
    static constexpr uint32_t kNoColour = 0x00FFFFFFu;

    // ownNames are the derived screen's names, placed after the base's four.
    IFilterScreen(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                  const std::vector<uint32_t>& ids, const std::vector<std::string>& names,
                  const std::vector<std::string>& ownNames);
    ~IFilterScreen() override;

    // The common attributes; throws the attribute readers' errors.
    void ReadFilterScreenAttributes(const XmlNode* node, DeclarativeUI::SShared& shared);

    void ParamChanged(uint32_t paramId) override;
    void UpdateAfterChildrenLoading() override;
    void UpdateChildrenBounds() override;
    void DrawBackground(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    // The OpenGL pass: the 0 dB line, the fill, the blurred glow, the
    // curve and the edge shadows of the last picture handed over. Render
    // thread.
    void RenderOpenGLContent() override;
    // Frees the glow's frame buffers; the context is current.
    void OpenGLContextClosing() override;
    // The picture as it now is, for the OpenGL pass. Message thread.
    FilterScreenFrame MakeFrame();
    void PublishFrame();
    FilterScreenFrame TakeFrame();

    // One value per frequency: dB, or radians when showPhase is set.
    // values arrives sized like frequencies and zeroed.
    virtual void ComputeResponse(const std::vector<float>& frequencies, std::vector<float>& values) = 0;
    // For every id that is not one of the base's four; only ever raises
    // curveChanged.
    virtual void OnParameterChanged(uint32_t paramId, bool& curveChanged) = 0;
    // The ids edited by horizontal and vertical drags; kNoParamId for none.
    virtual uint32_t GetHorizontalDragParamId() const { return mParamIds[kCutoffCont]; }
    virtual uint32_t GetVerticalDragParamId() const { return mParamIds[kResonanceCont]; }

    // "SetAlphaColor": hexadecimal 0xAARRGGBB; text that does not parse
    // gives transparent white.
    void SetAlphaColour(const std::string& text);

    // Rebuilds the curve when it is dirty; the points are (x in half
    // pixels, y from the bottom in pixels).
    void BuildCurveIfDirty();
    const std::vector<juce::Point<float>>& GetCurvePoints() const { return mPoints; }
    const std::vector<float>& GetFrequencies() const { return mFrequencies; }
    float GetCutoffValue() const { return mCutoffValue; }
    float GetResonanceValue() const { return mResonanceValue; }
    bool IsCurveDirty() const { return mCurveDirty; }
    const MappingTools::PotardMapping& GetDbMapping() const { return mDbMapping; }
    uint32_t GetAlphaColour() const { return mAlphaColour; }

    // The exponential 20 Hz to 20 kHz knob mapping used when no cutoff
    // parameter gives one.
    static MappingTools::PotardMapping DefaultCutoffMapping();

    // The glow's blur: sigma 8 (times the editor's scale) and multiplier 1.
    static constexpr float kGlowSigma = 8.0f;
    static constexpr float kGlowMultiplier = 1.0f;

protected:
    float DisplayValue(size_t position, const MappingTools::PotardMapping& mapping) const;

    MappingTools::PotardMapping mCutoffMapping;
    MappingTools::PotardMapping mResonanceMapping;
    MappingTools::PotardMapping mDbMapping;
    MappingTools::PotardMapping mPhaseMapping;
    float mCutoffValue = 1.0f;
    float mResonanceValue = 1.0f;
    bool mCurveDirty = false;
    bool mAdaptiveYAxis = false;
    float mAdaptiveFloor = 60.0f;
    bool mRangeNeedsUpdate = true;
    bool mShowPhase = false;
    // Whether the screen's own parameters are read when the view is loaded,
    // as the cutoff and resonance always are.
    bool mReadsOwnParametersAtLoad = false;

private:
    std::vector<float> mFrequencies;
    std::vector<float> mValues;
    std::vector<juce::Point<float>> mPoints;
    uint32_t mAlphaColour = kNoColour;
    float mFreqMin = 20.0f;
    float mFreqMax = 20000.0f;
    float mLogFreqMin = 1.30103f;
    float mLogFreqSpan = 3.0f;
    AxisLockedDrag mDrag;
    bool mDrawShadows = false;
    bool mDrawGlow = false;
    float mLineThickness = 4.0f;
    float mPrettyAlphaAmount = 0.4f;
    std::mutex mFrameLock;
    FilterScreenFrame mFrame;
    // Render thread; shared with the render-thread job that frees its frame
    // buffers when the screen goes on the message thread.
    std::shared_ptr<OpenGLGraphicalUtility::GaussianBlur> mGlowBlur;
};

} // namespace Brenvik::JuceBrenvikLib
