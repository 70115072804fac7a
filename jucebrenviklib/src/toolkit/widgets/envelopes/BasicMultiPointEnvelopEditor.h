#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <boost/signals2/signal.hpp>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/IViewControlled.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/widgets/envelopes/IMultiPointEnvelopeEditor.h"

namespace Brenvik::JuceBrenvikLib
{

class IPresetUndoHooks;

// The multipoint envelope editor of the view files (element
// "multisegment"): X and Y of every point and the curve of every segment are
// parameters, found by their position in the element's parameter list (for
// point j: X at 2j and Y at 2j + 1; the curve of segment i at 2N + i), and
// role parameters are found by their names (point count, edited point,
// bipolar display, grid, scale, playback position...). It can snap to a
// grid, shows where the engine plays, and groups insertions and removals
// into undo steps. Message thread only.
class BasicMultiPointEnvelopEditor : public IMultiPointEnvelopeEditor, public IViewControlled
{
public:
    // A handle of a segment without a curve parameter: it neither draws nor
    // takes the mouse.
    class NotBendableSegment : public IMultiPointEnvelopeEditor::BendableSegment
    {
    public:
        NotBendableSegment(const std::string& name, IMultiPointEnvelopeEditor& owner, int32_t index);
        void mouseEnter(const juce::MouseEvent&) override {}
        void mouseExit(const juce::MouseEvent&) override {}
        void mouseDown(const juce::MouseEvent&) override {}
        void mouseDrag(const juce::MouseEvent&) override {}
        void mouseUp(const juce::MouseEvent&) override {}
        void mouseDoubleClick(const juce::MouseEvent&) override {}
        void DrawBackground(juce::Graphics&) override {}
    };

    // The roles recognised by the parameters' names.
    enum Role : size_t
    {
        kRoleActiveCount,
        kRoleEditedPoint,
        kRoleEditedX,
        kRoleEditedY,
        kRoleFeedbackPhase,
        kRolePhasePosition,
        kRoleBipolar,
        kRoleAddedPoint,
        kRoleRemovedPoint,
        kRoleLinkFirstAndLast,
        kRoleScale,
        kRoleSnapToGrid,
        kRoleCount
    };

    // Throws the binding's errors.
    BasicMultiPointEnvelopEditor(const std::string& name,
                                 DeclarativeUI::IParameterControllerGenerator* generator,
                                 const std::vector<uint32_t>& paramIds);
    ~BasicMultiPointEnvelopEditor() override;

    // Throws CException (missing attributes or parameters) and
    // std::logic_error (fewer than two points, no segment).
    static BasicMultiPointEnvelopEditor* Create(const XmlNode* node, const std::string& name,
                                                DeclarativeUI::SShared& shared);

    void ReadAttributes(const ParametersAttributes& parameters, const XmlNode* node,
                        DeclarativeUI::SShared& shared) override;
    void ParamChanged(uint32_t paramId) override;
    virtual float ReadXParam(uint32_t paramId);
    virtual float ReadYParam(uint32_t paramId);
    virtual void BuildParamIndexLists();
    virtual void SetStatus(int32_t state);
    virtual void SendLastPointPosition();

    // ---- Value interface over the parameters ----
    int32_t GetPointCount() override;
    float GetPointX(int32_t index) override;
    float GetPointY(int32_t index) override;
    float GetSegmentCurve(int32_t index) override;
    float GetPointRandomX(int32_t index) override;
    float GetPointRandomY(int32_t index) override;
    void SendPoint(int32_t index) override;
    void SendPointCount() override;
    void SendSegmentCurve(int32_t index) override;
    void SendPointRandom(int32_t index) override;
    void SendAddedPoint(int32_t index) override;
    void SendRemovedPoint(int32_t index) override;
    void OnPointAdded(int32_t index) override;
    void OnPointRemoved(int32_t index) override;
    bool AreEndPointsFree() override;

    // ---- Geometry ----
    float PixelToX(int32_t px, int32_t referenceIndex) override;
    float PixelToY(int32_t py) override;
    int32_t XToPixel(int32_t index) override;
    int32_t YToPixel(int32_t index) override;
    int32_t ConstrainPointX(int32_t index, int32_t px, bool relative) override;
    int32_t SnapPointY(int32_t index, int32_t py) override;
    void SetVerticalScale(float scale);
    // Where the playback marker is drawn; empty when none is.
    juce::Rectangle<float> GetFeedbackMarkerBounds();
    void SetGridSize(double x);

    // ---- Overrides of the base behaviour ----
    void SelectPoint(int32_t index, bool notify) override;
    void SetSegmentTension(int32_t index) override;
    void PlacePoint(int32_t index) override;
    void NotifyPointMoved(int32_t index) override;
    void SetBipolar(bool bipolar) override;
    void MovePointTo(int32_t px, int32_t py, int32_t index, bool send, bool relative) override;
    void OnPointDoubleClicked(int32_t index) override;
    std::unique_ptr<BendableSegment> CreateSegmentHandle(const std::string& name, int32_t index) override;
    void DrawBackground(juce::Graphics& g) override;

    // Insertions and removals become undo steps of its history; null for
    // none (the factory takes the builder's).
    void SetUndoHooks(IPresetUndoHooks* hooks) { mUndoHooks = hooks; }
    void SetShowRandom(bool show);

    int32_t GetStatus() const { return mState; }
    int32_t GetRolePosition(Role role) const { return mRolePositions[role]; }
    int32_t GetGridSizeX() const { return mGridSizeX; }
    int32_t GetGridSizeY() const { return mGridSizeY; }
    bool IsSnapping() const { return mSnapping; }
    float GetMagnetism() const { return mMagnetism; }
    bool IsLinkFirstAndLast() const { return mLinkFirstAndLast; }

protected:
    // The factory of an editor class: parameters, construction, attributes.
    template <typename Editor>
    static Editor* CreateEditor(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared)
    {
        const ParametersAttributes parameters = GetParametersAttributes(node, name, shared, "param");
        auto editor = std::make_unique<Editor>(name, shared.mGenerator, ParamIdsOf(parameters));
        editor->InitFromElement(parameters, node, name, shared);
        return editor.release();
    }
    static std::vector<uint32_t> ParamIdsOf(const ParametersAttributes& parameters);
    void InitFromElement(const ParametersAttributes& parameters, const XmlNode* node, const std::string& name,
                         DeclarativeUI::SShared& shared);
    // A parameter is known by its title in the element, else by its own name.
    std::string ParameterName(size_t position, const ParametersAttributes& parameters) const;
    IParameterController* ControllerAt(int32_t position) const;
    float ReadAt(int32_t position) const;
    void WriteAt(int32_t position, float value);
    int32_t XPosition(int32_t point) const;
    int32_t YPosition(int32_t point) const;
    int32_t RandomPosition(size_t entry) const;
    // (i + 1) / (N - 1), 0 for N = 1.
    float IndexValue(int32_t index) const;
    void SendEditedPoint();
    void SendEditedX();
    void SendEditedY();
    void SetEditable(bool editable);
    // Brings every point from p on to its values.
    void PlacePointsFrom(int32_t first);
    // a pulled to the nearest integer when it lies within the magnetism.
    float Magnetised(float a) const;
    // The other end of the envelope follows a point's level.
    void CopyLevelToOtherEnd(int32_t index, bool notifyMove);
    void RepaintMarkerArea(const juce::Rectangle<float>& before);
    // The steps of ParamChanged, by the parameter's role.
    bool RoleIs(Role role, int32_t id) const;
    void EditedPointChanged();
    void EditedXChanged(uint32_t paramId);
    void EditedYChanged(uint32_t paramId);
    void LinkFirstAndLastChanged();
    bool SegmentParamChanged(int32_t id);
    bool PointParamChanged(int32_t id, bool busy, bool presetPending);
    void RandomParamChanged(int32_t id);

    std::vector<int32_t> mPointPositions;
    std::vector<int32_t> mSegmentPositions;
    std::vector<int32_t> mRandomPositions;
    // -1: the role has no parameter.
    std::array<int32_t, kRoleCount> mRolePositions{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    bool mInvertLink = false;
    bool mLinkFirstAndLast = false;
    bool mZeroFirstAndLast = false;
    bool mZeroLastLevel = false;
    bool mUpdatingParamBlock = false;
    int32_t mEditorIndex = 1;
    int32_t mState = 3;
    juce::Colour mSavedSegmentColour{0x00FFFFFFu};
    juce::Colour mDisplayColour{0x00FFFFFFu};
    juce::Colour mHighlightColour{0x00FFFFFFu};
    IPresetUndoHooks* mUndoHooks = nullptr;

    int32_t mGridSizeX = -1;
    int32_t mGridSizeY = -1;
    bool mDisplayGrid = true;
    bool mSnapping = false;
    float mMagnetism = 0.2f;
    float mGridAlpha = 0.08f;
    float mSnapAlphaFactor = 2.5f;
    float mQuarterLineFactor = 2.8f;
    int32_t mPlaybackSegment = 0;
    float mPlaybackPosition = 0.0f;
    bool mDisplayFeedbackLine = false;

    boost::signals2::signal<void(double)> mSendLastPtPositionSignal;
    boost::signals2::signal<void(int)> mIsFirstPointSelectedSignal;
    boost::signals2::signal<void(int)> mIsLastPointSelectedSignal;
};

} // namespace Brenvik::JuceBrenvikLib
