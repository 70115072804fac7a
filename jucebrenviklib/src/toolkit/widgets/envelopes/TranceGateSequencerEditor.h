#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/IViewControlledWithParamList.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"

namespace Brenvik::JuceBrenvikLib
{

// The gate pattern of a trance gate, up to 32 steps laid out as a ring of
// sectors: steps that are on and tied are drawn as one sector, the step
// being played and the step under the pointer are highlighted. The pattern
// lives in the data parameters "steps" and "ties" (a byte per step) and the
// discrete "nb-steps" (2 to 32); the widget edits a copy on gestures and
// slots and writes both byte lists back after every edit. A left click
// toggles a step, a right click turns it off; a drag along the ring fills,
// ties (from a step that was on) or erases (right button), and going back
// restores what the drag changed. Element "trance-gate-sequencer-editor".
// Message thread only.
class TranceGateSequencerEditor : public DeclarativeUI::SmartComponent, public IViewControlledWithParamList
{
public:
    static constexpr uint32_t kMaxSteps = 32;
    // Positions of the parameter roles.
    enum Role : size_t
    {
        kSteps = 0,
        kTies,
        kNbSteps,
        kCurrentStep,
        kRotateLeft,
        kRotateRight,
        kRoleCount,
    };
    using Bytes = std::array<uint8_t, kMaxSteps>;

    // ids and names: the element's parameters and their role titles.
    // Throws CException on an unknown role or a missing "steps", "ties" or
    // "nb-steps".
    TranceGateSequencerEditor(const std::string& name,
                              DeclarativeUI::IParameterControllerGenerator* generator,
                              const std::vector<uint32_t>& ids, const std::vector<std::string>& names);
    ~TranceGateSequencerEditor() override;

    static TranceGateSequencerEditor* Create(const XmlNode* node, const std::string& name,
                                             DeclarativeUI::SShared& shared);

    void mouseMove(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    bool hitTest(int x, int y) override;
    void DrawBackground(juce::Graphics& g) override;
    void UpdateChildrenBounds() override;
    void PostInitFromXML(const XmlNode* node, const XmlNode* style, DeclarativeUI::SShared& shared) override;
    void ParamChanged(uint32_t paramId) override;

    // The slots' operations.
    void RotateLeft();
    void RotateRight();
    void DuplicateSequence();

    const Bytes& GetSteps() const { return mSteps; }
    const Bytes& GetTies() const { return mTies; }
    uint32_t GetStepCount() const { return mStepCount; }
    uint32_t GetSequenceLength() const { return mSequenceLength; }
    uint32_t GetCurrentStep() const { return mCurrentStep; }
    // The step whose sector holds point, first in index order.
    std::optional<uint32_t> StepAt(juce::Point<float> point) const;
    // The sector of the tied group that starts at step; empty inside one.
    const juce::Path& GetSegmentArc(uint32_t step) const { return mShapes[step].segmentArc; }

protected:
    bool RegisterSlotImpl(const std::string& name) override;

private:
    struct StepShape
    {
        float endAngle = 0.0f;
        juce::Path stepArc;
        juce::Path segmentArc;
    };
    struct DragSnapshot
    {
        uint32_t length = 0;
        Bytes steps{};
        Bytes ties{};
    };
    enum DragMode : int32_t
    {
        kNoDrag = 0,
        kFill = 1,
        kTie = 2,
        kErase = 3,
    };

    void RebuildArcs(bool tiesOnly);
    void WriteSequence();
    void Rotate(bool left);
    void SetStepOff(uint32_t step);
    void ApplyDrag(uint32_t step, bool backward);
    void RestoreDrag(uint32_t previous, bool backward, uint32_t entered);
    void FillAndExcludeStep(juce::Graphics& g, uint32_t step, juce::Colour colour) const;
    void CopyData(size_t role, Bytes& bytes);
    void HandleRole(size_t role);
    bool Bound(size_t role) const { return mParamIds[role] != IViewControlled::kNoParamId; }

    Bytes mSteps{};
    Bytes mTies{};
    uint32_t mSequenceLength = kMaxSteps;
    uint32_t mStepCount = kMaxSteps;
    uint32_t mCurrentStep = 0;
    std::array<StepShape, kMaxSteps> mShapes;
    uint32_t mHoverStep = 0;
    bool mHovering = false;
    uint32_t mPressedStep = 0;
    bool mPressedValid = false;
    bool mPressedWasOn = false;
    int32_t mDragMode = kNoDrag;
    bool mDragBackward = false;
    bool mDragReversed = false;
    DragSnapshot mDragSnapshot;
    juce::Colour mStepOffColour{0xFF000000u};
    juce::Colour mStepOnColour{0xFF0000FFu};
    juce::Colour mStepHoverColour{0xFF00FFFFu};
    juce::Colour mStepHoverOnColour{0xFF00FFFFu};
    juce::Colour mCurrentStepOnColour{0xFFFFC0CBu};
    juce::Colour mCurrentStepOffColour{0xFFFFC0CBu};
};

} // namespace Brenvik::JuceBrenvikLib
