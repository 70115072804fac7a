#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/widgets/envelopes/BasicMultiPointEnvelopEditor.h"
#include "jucebrenviklib/src/toolkit/widgets/envelopes/LoopableMultipointEnvelopEditor.h"

namespace Brenvik::JuceBrenvikLib
{

// Turns a multipoint envelope editor into an MSEG editor (elements
// "msegmultisegment" and "msegloopablemultisegment"):
// - "Regen On" captures the levels and draws a random target per point;
//   "Regen Amount" then morphs every point from its captured level to it;
// - a "Drawing Tool" mode paints one grid column at a time with four points
//   (step, rising or falling ramp up to the mouse height);
// - a right drag marks a range whose points are removed on release.
// The generator is never reseeded, so editors built alike draw alike.
// Message thread only.
template <typename Editor>
class MsegRegenDrawingFeature : public Editor, public IMultiPointEnvelopeEditor::EnvelopeListener
{
public:
    MsegRegenDrawingFeature(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                            const std::vector<uint32_t>& paramIds);
    ~MsegRegenDrawingFeature() override;

    static MsegRegenDrawingFeature* Create(const XmlNode* node, const std::string& name,
                                           DeclarativeUI::SShared& shared);

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void UpdateAfterChildrenLoading() override;
    void PaintBorderHighlight(juce::Graphics& g) override;
    void ReadAttributes(const ParametersAttributes& parameters, const XmlNode* node,
                        DeclarativeUI::SShared& shared) override;
    void ParamChanged(uint32_t paramId) override;

    void PointInserted(int32_t index) override;
    bool PointRemoving(int32_t index) override;
    void PointPlaced(DraggablePoint& point, int32_t index) override;

    // Paints the column under (x, y) in the current drawing mode.
    void DrawAt(int32_t x, int32_t y);

    int32_t GetDrawingMode() const { return mDrawingMode; }
    bool IsRegenerating() const { return mRegenerating; }
    const std::vector<float>& GetTargetLevels() const { return mTargetLevels; }
    const std::vector<juce::Point<int>>& GetPointCentres() const { return mCentres; }
    const std::vector<size_t>& GetColumnPoints() const { return mColumnPoints; }
    juce::Rectangle<int> GetEraseRange() const { return mEraseRange; }
    juce::Colour GetCursorColour() const { return mCursorColour; }
    const juce::Image& GetDrawingCursorImage() const { return mDrawingCursorImage; }

private:
    // The parameter id of a role, -1 for none.
    int32_t RoleId(int32_t index) const;
    juce::Point<int> CentreOf(int32_t index) const;
    // The centres again from the handles, when the editor changed its points
    // without telling (a new point count from the model).
    void SyncCentres();
    // The curve height of segment i at x, in pixels.
    float CurveHeight(size_t i, float x) const;
    void StartRegeneration();
    void Morph(float amount);
    void Erase();
    void ShowCursor();
    juce::Image MakeCursorImage(juce::juce_wchar glyph) const;

    int32_t mRegenOnIndex = -1;
    bool mRegenerating = false;
    int32_t mRegenAmountIndex = -1;
    float mLastAmount = 0.0f;
    std::vector<float> mStartLevels;
    std::vector<float> mTargetLevels;
    std::mt19937 mRandom;
    int32_t mDrawingToolIndex = -1;
    int32_t mDrawingMode = 0;
    std::vector<juce::Point<int>> mCentres;
    int32_t mLastColumn = -1;
    std::vector<size_t> mColumnPoints;
    juce::Rectangle<int> mEraseRange;
    juce::MouseCursor mDrawingCursor;
    juce::MouseCursor mRangeCursor;
    juce::Image mDrawingCursorImage;
    juce::Image mRangeCursorImage;
    juce::Colour mCursorColour{0xFFFFFFFFu};
};

extern template class MsegRegenDrawingFeature<BasicMultiPointEnvelopEditor>;
extern template class MsegRegenDrawingFeature<LoopableMultipointEnvelopEditor>;

using MsegMultiPointEnvelopEditor = MsegRegenDrawingFeature<BasicMultiPointEnvelopEditor>;
using MsegLoopableMultipointEnvelopEditor = MsegRegenDrawingFeature<LoopableMultipointEnvelopEditor>;

} // namespace Brenvik::JuceBrenvikLib
