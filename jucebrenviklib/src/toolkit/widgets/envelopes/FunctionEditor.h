#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <boost/signals2/signal.hpp>
#include <juce_gui_basics/juce_gui_basics.h>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/IViewControlledWithParamList.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"
#include "jucebrenviklib/src/toolkit/widgets/envelopes/FunctionCurveRenderer.h"
#include "jucebrenviklib/src/toolkit/widgets/envelopes/FunctionPoints.h"
#include "jucebrenviklib/src/toolkit/widgets/envelopes/FunctionTracer.h"
#include "jucebrenviklib/src/toolkit/widgets/panels/LooperPin.h"

namespace Brenvik::JuceBrenvikLib
{

class CopyBlockComponent;
class MiniFileBrowser;

// The attribute values of a function editor's element.
struct FunctionEditorAttributes : public LooperPinAttributes
{
    bool edgeContinuity = true;
    float resetValue = 0.0f;
    juce::Colour pointColour{0xFFFFFFFFu};
    juce::Colour unselectedFillColour{0xFFFFFFFFu};
    juce::Colour selectedFillColour{0xFFFFFFFFu};
    juce::Colour specificPointColour{0xFF7FFF00u};
    juce::Colour curveColour{0xFFFF0000u};
    juce::Colour gridColour{0xFFD3D3D3u};
    int32_t pointSize = 40;
    float pointBorderSize = 2.0f;
    bool circleAround = true;
    int32_t handleSize = 30;
    uint32_t pointsLimit = 32;
    float maxTension = 1000.0f;
    bool stereoFeedback = false;
    juce::Colour feedbackColour{0xFFFFFFFFu};
    float feedbackWidth = -1.0f;
    bool midiCurve = false;
    // 0 smooth scanner, 1 hard scanner, 2 vertical bar, 3 point.
    int32_t feedbackType = 0;
    int32_t feedbackPointSize = 35;
    bool isSamplePath = false;
    std::string presetFolder;
};

// The editor on which the user draws a function: breakpoints joined by
// bent segments, a grid with snapping, optional sustain and loop points with
// two pins, and the playing position. Parameters are bound by role; writing
// the points into the model is the derived class's. Message thread only.
class FunctionEditor : public DeclarativeUI::SmartComponent,
                       public FunctionEditorAttributes,
                       public IViewControlledWithParamList,
                       public DraggablePoint::Owner,
                       public BendableSegment::Owner,
                       public LooperPin::Owner,
                       public ScreenProperty
{
public:
    enum Role : size_t
    {
        kHorizontalGrid,
        kVerticalGrid,
        kSnapToGrid,
        kSustainPoint,
        kLoopStartPoint,
        kTensionMode,
        kFeedbackPhase,
        kFeedbackSegment,
        kFeedbackPhase2,
        kFeedbackSegment2,
        kBipolar,
        kDrawMode,
        kCurrentPresetPath,
        kRoleCount
    };

    // Throws CException for a bad attribute, an unknown role or a missing
    // stereo feedback parameter.
    FunctionEditor(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared,
                   const std::vector<std::string>& extraRoles);
    ~FunctionEditor() override;

    void ParamChanged(uint32_t paramId) override;
    virtual void UpdateViewFromModel(uint32_t paramId);
    // Writes the points into the parameter model after an edit.
    virtual void WritePointsToModel() = 0;

    // ---- Editing ----
    void Clear(bool addDefaultPoints);
    void AddPointAt(int32_t px, int32_t py);
    void DeletePoint(int32_t index);
    void DeleteSelectedPoints();
    void ClearSelection();
    void DoubleCurve();
    void Shift(int32_t direction);
    void MirrorVertical();
    void MirrorHorizontal();

    // ---- Function mode and loop points ----
    // Throws CException when the mode's roles are unbound.
    void SetFunctionMode(int32_t mode);
    void SetSustainPoint(int32_t index);
    void SetLoopStartPoint(int32_t index);

    // ---- DraggablePoint::Owner ----
    void PointDragged(DraggablePoint& point, int32_t index, juce::Point<int> centre,
                      const juce::MouseEvent& e) override;
    void PointPressed(DraggablePoint& point, int32_t index, juce::Point<int> centre,
                      const juce::MouseEvent& e) override;
    void PointReleased(DraggablePoint& point, int32_t index, juce::Point<int> centre,
                       const juce::MouseEvent& e) override;
    void PointEntered(DraggablePoint& point, int32_t index, const juce::MouseEvent& e) override;
    void PointExited(DraggablePoint& point, int32_t index, const juce::MouseEvent& e) override;
    void PointDoubleClicked(DraggablePoint& point, int32_t index, const juce::MouseEvent& e) override;

    // ---- BendableSegment::Owner ----
    int32_t GetPointPixelY(int32_t pointIndex) override;
    void CurvatureChanged(int32_t segmentIndex) override;
    void CurvatureReset(int32_t segmentIndex, float curvature) override;
    void RefreshSegment(int32_t segmentIndex) override;
    float GetMaxCurvature() override { return maxTension; }
    void SegmentDragged(BendableSegment& segment, int32_t segmentIndex, juce::Point<int> position,
                        const juce::MouseEvent& e) override;
    void SegmentPressed(BendableSegment& segment, int32_t segmentIndex, juce::Point<int> position,
                        const juce::MouseEvent& e) override;

    // ---- LooperPin::Owner ----
    void OnPinPressed(int32_t kind) override;
    void OnPinReleased(int32_t kind) override;
    void OnPinDragged(int32_t kind, juce::Point<int> topLeft) override;

    // ---- Mouse and keys on the surface ----
    // A right click opens the editor's menu; a click on empty space clears
    // the selection or adds a point that follows the mouse; a Cmd-drag
    // selects with a rubber band; Delete or Backspace deletes the selection.
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    bool keyPressed(const juce::KeyPress& key) override;
    // The draw modes: the grid column under the mouse becomes a flat step
    // (1), a rising (2) or a falling ramp (3) at the mouse's level; a drag
    // draws every column it passes.
    void DrawStepsAt(const juce::MouseEvent& e);
    // The menu's items: 1 reset, 2 duplicate, 3 horizontal flip, 4 vertical
    // flip, 5 delete the selection, 6 on the copy targets; the file
    // browser's "Save as..." acts by itself.
    juce::PopupMenu BuildEditorMenu();
    void RunEditorMenuItem(int32_t item);
    // The rubber band in editor pixels; empty when none.
    juce::Rectangle<int> GetRubberBand() const { return rubberBand; }

    // ---- Component ----
    void UpdateAfterChildrenLoading() override;
    void UpdateChildrenBounds() override;
    void ShowingChanged(bool showing) override;
    void DrawBackground(juce::Graphics& g) override;
    void PaintBorderHighlight(juce::Graphics& g) override;

    // ---- Rendering ----
    // Rebuilds the curve's vertices when the curve changed: pairs (x, y)
    // with y upwards, one per pixel column of a bent segment, then 128 zero
    // floats for the batched upload.
    void RebuildCurveIfDirty();
    const std::vector<float>& GetVertexCache() const { return vertexCache; }
    int32_t GetVertexCount() const { return vertexCount; }
    // The playhead marker of channel 1 (first) or 0 (second); false when the
    // engine plays no segment.
    std::pair<juce::Rectangle<float>, bool> GetFeedbackRect(int32_t channel) const;
    // The band width of the scanner: feedback-width, or a tenth of the width.
    float FeedbackBandWidth() const;
    // The uniforms of a drawing at now; advances the running time.
    FunctionCurveUniforms ComputeCurveUniforms(std::chrono::steady_clock::time_point now);
    // Hands the render thread the curve as it now is: rebuilt when dirty,
    // with its uniforms, rubber band and playhead dots. Message thread.
    void PublishCurveFrame();
    // The frame handed over and how the render thread draws it.
    FunctionCurveRenderer& CurveRenderer() { return curveRenderer; }
    // The OpenGL pass: the curve through "common/FunctionTracer", then the
    // rubber band and the playhead dots. Render thread.
    void RenderOpenGLContent() override;

    // ---- Read access ----
    const FunctionPoints& GetPoints() const { return points; }
    FunctionPoints& GetPoints() { return points; }
    const std::vector<DraggablePoint*>& GetSelectedPoints() const { return selectedPoints; }
    const std::vector<BendableSegment*>& GetSelectedSegments() const { return selectedSegments; }
    DraggablePoint* GetPressedPoint() const { return pressedPoint; }
    int32_t GetFunctionMode() const { return functionMode; }
    int32_t GetSustainIndex() const { return sustainIndex; }
    int32_t GetLoopStartIndex() const { return loopStartIndex; }
    bool IsBipolar() const { return bipolar; }
    bool IsCurveDirty() const { return curveDirty; }
    uint8_t GetGridStepsX() const { return gridStepsX; }
    uint8_t GetGridStepsY() const { return gridStepsY; }
    const std::vector<uint8_t>& GetGridChoicesX() const { return gridChoicesX; }
    float GetFeedbackPhase(size_t channel) const { return feedbackPhase[channel]; }
    int32_t GetFeedbackSegment(size_t channel) const { return feedbackSegment[channel]; }
    int32_t GetDrawMode() const { return drawMode; }
    const std::string& GetPresetFolder() const { return presetFolderPath; }
    int32_t GetGrabbedPin() const { return grabbedPin; }
    const juce::MouseCursor& GetDrawCursor() const { return drawCursor; }
    const LooperPin& GetStartPin() const { return *startPin; }
    const LooperPin& GetEndPin() const { return *endPin; }
    juce::Component& GetPointsContainer() const;

    bool RegisterSignalImpl(const std::string& name) override;
    bool RegisterSlotImpl(const std::string& name) override;

protected:
    IParameterController* RoleController(size_t role) const;
    // The role of a parameter id; the role count when it has none.
    size_t RoleOf(uint32_t paramId) const;
    bool IsRoleBound(size_t role) const { return RoleController(role) != nullptr; }
    // The index a loop parameter holds: index / (points-limit - 1).
    float IndexValue(int32_t index) const;
    void RecolourPoints();
    void PlacePins();
    void SizePins();
    // The editor's and the model's size and margin from the component, with
    // the points at the render scale.
    void ApplyScreenSize(float scale);
    void ShowAdded(DraggablePoint* point, BendableSegment* handle);
    void MarkCurveDirty();

    bool batchEdit = false;
    FunctionPoints points;
    bool updatingFromModel = false;
    int32_t drawMode = 0;
    juce::MouseCursor drawCursor;
    std::vector<uint8_t> gridChoicesX{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 16, 24, 32};
    std::vector<uint8_t> gridChoicesY;
    // Drawn in software with the editor, so snapshots show the points.
    std::unique_ptr<DeclarativeUI::SmartComponent> pointsContainer;
    bool bipolar = false;
    DraggablePoint* pressedPoint = nullptr;
    juce::Colour sustainColour;
    juce::Colour loopStartColour;
    std::vector<DraggablePoint*> selectedPoints;
    std::vector<BendableSegment*> selectedSegments;
    bool propagatingDrag = false;
    uint8_t gridStepsX = 16;
    uint8_t gridStepsY = 1;
    std::array<float, 2> feedbackPhase{0.0f, 0.0f};
    std::array<int32_t, 2> feedbackSegment{0, 0};
    int32_t functionMode = 0;
    int32_t sustainIndex = 0;
    int32_t loopStartIndex = 0;
    bool menuShowing = false;
    bool curveDirty = true;
    CopyBlockComponent* copyButton = nullptr;
    MiniFileBrowser* fileBrowser = nullptr;
    std::unique_ptr<LooperPin> startPin;
    std::unique_ptr<LooperPin> endPin;
    int32_t grabbedPin = -1;
    std::unique_ptr<boost::signals2::signal<void()>> functionResetSignal;
    // The view's folder, or the samples' root for sample presets.
    std::string rootFolder;
    std::string presetFolderPath;
    std::vector<float> vertexCache;
    int32_t vertexCount = 0;
    FunctionCurveRenderer curveRenderer;
    juce::Rectangle<int> rubberBand;
    // Set by a click that only cleared the selection, until the release.
    bool drawSuppressed = false;
    // The column the gesture drew last; -1 when none.
    int32_t lastDrawnColumn = -1;

private:
    // The software picture of the curve, its fill and the playing position.
    void PaintCurve(juce::Graphics& g);
    FunctionCurveUniforms CurveUniforms() const;
    juce::Point<float> PointCentre(size_t index) const;
    void RunPointMenu(int32_t index, bool selected);
    void RunEditorMenu();
    bool IgnoresMouse() const;
    void SelectInRubberBand();
    void DrawColumn(int32_t column, int32_t columns, float level);
    void RelevelColumn(int32_t column, int32_t columns, float level);
    void SetPointValue(size_t index, float value);
    // The function's straight-line value at x, wrapping round the period.
    float LinearValueAt(float x) const;
};

// The picture of the draw modes' cursor: the icon font's pencil.
juce::Image MakeDrawCursorImage();
// The normalised ARGB of a colour slot's text: 00ffffff when it does not
// convert.
juce::Colour ParseSlotColour(const std::string& text);

} // namespace Brenvik::JuceBrenvikLib
