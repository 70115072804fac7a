#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "jucebrenviklib/src/toolkit/graphics/OpenGLGraphicalUtility.h"
#include "jucebrenviklib/src/toolkit/widgets/meters/Spectrum.h"

namespace Brenvik::JuceBrenvikLib
{

// A spectrum with equaliser or filter curves drawn over it: curves that the
// engine computes ("feedback"), a three-band equaliser or a low-pass and
// high-pass pair that the widget computes from its parameters and edits by
// dragging their points, or a plain high-pass to low-pass band. Element
// "eq_spectrum". Drawn as the spectrum is: the curves, fills, shape and
// points in the OpenGL pass, the legend in the painting. Message thread but
// the OpenGL pass, which reads under the render lock what the message
// thread writes under it.
class EQSpectrum : public Spectrum
{
public:
    enum FilterCurveType : int32_t
    {
        Feedback = 0,
        ForceEq,
        ForceFilter,
        SimpleHpLp,
    };
    enum ForceEqRole : size_t
    {
        kLowShelfFrequency = 0,
        kLowShelfGain,
        kLowShelfCurve,
        kBellFrequency,
        kBellGain,
        kBellQ,
        kHighShelfFrequency,
        kHighShelfGain,
        kHighShelfCurve,
    };
    enum FilterRole : size_t
    {
        kLowPassFrequency = 0,
        kLowPassResonance,
        kHighPassFrequency,
        kHighPassResonance,
        kSimpleHighPassFrequency,
        kSimpleLowPassFrequency,
    };

    // One animated colour.
    struct ColourFade
    {
        uint32_t start = 0;
        uint32_t current = 0;
        uint32_t target = 0;
        int32_t frameCount = 1;
        int32_t counter = -1;
        int32_t easing = 0;

        // One frame: moves current toward target; an idle fade stays.
        void Advance();
        // Starts fading toward colour, from where the fade is now.
        void FadeTo(uint32_t colour);
        void Set(uint32_t colour);
    };

    EQSpectrum(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
               std::vector<uint32_t> streamIds);
    ~EQSpectrum() override;

    // Null for an unknown "filter-curve-type"; throws CException for a bad
    // parameter list or attribute.
    static EQSpectrum* Create(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared);
    void ReadAttributes(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared,
                        size_t streamCount) override;

    void UpdateChildrenBounds() override;
    void ParamChanged(uint32_t paramId) override;
    void timerCallback() override;
    void DrawBackground(juce::Graphics& g) override;
    void RenderOpenGLWithinParentContext() override;
    void mouseMove(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseDoubleClick(const juce::MouseEvent& e) override;
    // In the high-pass to low-pass mode, the selected band's frequency.
    void GetTooltipLines(std::vector<TooltipLine>& lines) override;
    void GetDescriptionTooltipLines(std::vector<TooltipLine>& lines) override;

    // The computed curves, one dB value per pixel column.
    void ComputeForceEqCurve();
    void ComputeForceFilterCurve();
    // A band's point, y upwards from the bottom edge.
    juce::Point<float> GetControlPointPosition(int32_t band) const;
    // The band under the last mouse position, or -1.
    int32_t HitBand() const;
    // The legend's dB values and their texts' tops.
    std::vector<std::pair<int, int>> GetLegendRows() const;

    FilterCurveType GetCurveType() const { return mCurveType; }
    const std::vector<std::vector<float>>& GetFilterCurves() const { return mFilterCurves; }
    const std::vector<bool>& GetFilterValid() const { return mFilterValid; }
    const std::vector<bool>& GetFilterShown() const { return mFilterShown; }
    const std::vector<ColourFade>& GetFilterFades() const { return mFilterFades; }
    const ColourFade& GetFillFade() const { return mFillFade; }
    const std::vector<std::pair<size_t, size_t>>& GetFillPairs() const { return mFillPairs; }
    int32_t GetSelectedBand() const { return mSelectedBand; }
    int32_t GetDraggedBand() const { return mDraggedBand; }
    bool NeedsUpdate() const { return mNeedsUpdate; }

private:
    // A ring or a disc of a band's point, centre y up from the bottom.
    struct PointCircle
    {
        juce::Point<float> centre;
        float radius = 0.0f;
        uint32_t colour = 0;
        bool ring = false;
    };
    // Where the bands' points stand and whether each is hovered or selected;
    // the shape of the high-pass to low-pass band. Built on the message
    // thread from the parameters, read by both drawings.
    struct BandMark
    {
        juce::Point<float> centre;
        bool hovered = false;
        bool selected = false;
    };

    void ResizeFilters(size_t count);
    // The computed curve sized to the width, the fades restarted.
    void UpdateFilterBounds();
    // Rebuilds the marks and the shape; takes the render lock.
    void RefreshBandMarks();
    std::vector<PointCircle> PointCircles() const;
    // Filter f's points, one a column, y up from the bottom; a value that
    // is not finite stays so.
    OpenGLGraphicalUtility::Polyline FilterPoints(size_t f) const;
    // Whether filter f, and the fill of a pair, are drawn this frame.
    bool IsFilterDrawn(size_t f) const;
    bool IsFillDrawn(size_t a, size_t b) const;
    void RegisterSlots();
    int32_t BandCount() const;
    // The band's parameters: frequency, height (gain or resonance), third.
    std::array<uint32_t, 3> BandParams(int32_t band) const;
    float DisplayValue(uint32_t paramId) const;
    float Normalised(uint32_t paramId) const;
    // The normalised value that shows display value v.
    float NormalisedOf(uint32_t paramId, float v) const;
    float FrequencyPosition(float f) const;
    void SetNormalised(uint32_t paramId, bool notify, float value);
    void DrawFilterCurves(juce::Graphics& g);
    void DrawControlPoints(juce::Graphics& g) const;
    void DrawLegend(juce::Graphics& g) const;

    FilterCurveType mCurveType = Feedback;
    std::vector<uint32_t> mFilterFeedbackIds;
    uint32_t mWidthParamId = kNoParamId;
    uint32_t mEditedBandParamId = kNoParamId;
    std::array<uint32_t, 9> mForceEqParamIds;
    std::array<uint32_t, 6> mFilterParamIds;
    size_t mFilterCount = 1;

    std::vector<std::vector<float>> mFilterCurves;
    std::vector<uint32_t> mFilterColours;
    std::vector<float> mFilterThicknesses;
    std::vector<bool> mFilterShown;
    std::vector<bool> mFilterValid;
    std::vector<ColourFade> mFilterFades;
    float mFilterMinDb = -30.0f;
    float mFilterMaxDb = 20.0f;
    uint32_t mLegendColour = 0xFFFFE4C4u;
    uint32_t mFillColour = 0xFFFFE4C4u;
    uint32_t mControlPointsColour = 0xFFFFFFFFu;
    uint32_t mSelectedPointFillColour = 0xFF555555u;
    uint32_t mSelectedPointBorderColour = 0xFF555555u;
    std::vector<std::pair<size_t, size_t>> mFillPairs;
    ColourFade mFillFade;
    bool mNeedsUpdate = false;
    bool mRightClickControl = false;
    bool mResetFrequency = true;
    bool mSimpleCirclePoints = false;
    juce::Point<int> mGrabOffset;
    juce::Point<int> mMousePosition{-100, -100};
    int32_t mDraggedBand = -1;
    int32_t mSelectedBand = -1;
    std::vector<BandMark> mBandMarks;
    OpenGLGraphicalUtility::Polyline mSimpleShape;
    // The render thread's own: each filter curve's triangle strip.
    std::vector<std::vector<float>> mFilterVertices;
};

} // namespace Brenvik::JuceBrenvikLib
