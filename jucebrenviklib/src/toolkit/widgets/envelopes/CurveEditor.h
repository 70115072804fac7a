#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/widgets/IDrawableComponent.h"
#include "jucebrenviklib/src/toolkit/widgets/envelopes/CurveEditHistory.h"
#include "jucebrenviklib/src/toolkit/widgets/envelopes/CurveSmallView.h"

namespace Brenvik::JuceBrenvikLib
{

// An editor of a curve stored as the data of one parameter, one float per
// point from -1 to 1. A drag draws with the active tool (pencil, line,
// exponential, sine, noise, square, eraser, and the exponential reshaped
// after its release); the tools that draw a span show it as a preview until
// the release commits it. Every press to release is one edit of the
// parameter and one step of the undo history. Registers the slots
// "SetActive" (int: the tool), "Undo" and "Redo" for toolbars. It binds the
// small view's roles by name (a single parameter is the curve), shows the
// quantization and draws the remanence trails and markers, larger. A
// linked range selector turns the drawing off while it holds its handle.
// Element "curve-editor". Message thread only.
class CurveEditor : public CurveSmallView, public IDrawableComponent
{
public:
    enum Tool : int32_t
    {
        kPencil = 0,
        kLine = 1,
        kExponential = 2,
        kSine = 3,
        kNoise = 4,
        kSquare = 5,
        kEraser = 6,
        // What the exponential becomes after its release: a drag then
        // reshapes the last span.
        kReshape = 7,
    };
    // The tool that a press turns into the drawing tool while it lasts.
    static constexpr int32_t kPressTool = kReshape;
    static constexpr int32_t kPressedTool = kExponential;

    // Throws the binding's errors.
    CurveEditor(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                const std::vector<uint32_t>& paramIds, const std::vector<std::string>& names,
                juce::Colour colour);
    ~CurveEditor() override;

    // The curve has as many points as its parameter holds floats. Throws
    // CException without a parameter.
    static CurveEditor* Create(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared);

    void ParamChanged(uint32_t paramId) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void DrawBackground(juce::Graphics& g) override;
    void UpdateAfterChildrenLoading() override;
    void UpdateChildrenBounds() override;

    // Pointer pixels to curve coordinates, each -1 to 1 (y up).
    juce::Point<float> ToCurve(juce::Point<float> pixel) const;
    // The point index of a curve x.
    int32_t IndexOf(float x) const;
    const std::vector<float>& GetWorkingCopy() const { return mWork; }
    bool IsPreviewShown() const { return mPreview; }
    const juce::Path& GetPreviewPath() const { return mPreviewPath; }

    // Any int; outside 0 to 7 no tool draws.
    void SetActiveTool(int32_t tool) { mActiveTool = tool; }
    int32_t GetActiveTool() const { return mActiveTool; }
    void Undo();
    void Redo();

    const CurveEditHistory& GetHistory() const { return mHistory; }

private:
    IParameterController& CurveController() const;
    // Records the curve the parameter holds, when it is a whole curve.
    void RecordSnapshot();
    // Sends a curve of the history back to the parameter.
    void Restore(const CurveEditHistory::Snapshot& curve);
    std::vector<float> ReadCurveValues() const;
    void SendCurve(const std::vector<float>& curve);
    // Writes the tool's values over the span into the working copy (or, for
    // the pencil and the eraser, into curve).
    void ApplyTool(std::vector<float>& curve, juce::Point<float> pointer);
    void WriteExponential(int32_t i0, int32_t i1, float y);
    void WriteLine(std::vector<float>& target, juce::Point<float> a, juce::Point<float> b);
    void EndGesture();
    // The curve, fill and preview paths, from the curve as quantized.
    void RebuildCurvePaths();

    int32_t mActiveTool = 0;
    bool mEditing = false;
    // A pencil stroke under way: its own changes record nothing until the
    // release; a curve from elsewhere is recorded at once otherwise.
    bool mStrokeMarked = false;
    bool mGestureOpen = false;
    bool mPreview = false;
    bool mLaidOut = false;
    float mCurvature = 1.0f;
    juce::Point<float> mPressPosition;
    juce::Point<float> mPreviousPosition;
    // The span being drawn (left x, y) to (right x, y); all 0 when none.
    juce::Point<float> mSpanLeft;
    juce::Point<float> mSpanRight;
    juce::Point<float> mLastSpanLeft;
    juce::Point<float> mLastSpanRight;
    juce::Point<float> mReleasePosition;
    std::vector<float> mWork;
    uint32_t mNoiseState = 0;
    float mGlowSize = 1.0f;
    float mFillAlpha = 1.0f;
    juce::Path mFillPath;
    juce::Path mPreviewPath;
    // Set while a change comes from undo or redo, which records nothing.
    bool mHistoryChange = false;
    CurveEditHistory mHistory;
};

} // namespace Brenvik::JuceBrenvikLib
