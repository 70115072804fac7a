#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "jucebrenviklib/src/toolkit/widgets/meters/ParamEQEditor.h"

namespace Brenvik::JuceBrenvikLib
{

// The older four-band form of the parametric EQ editor (low shelf, two
// bells, high shelf): a configurable frequency axis, margins for its labels,
// per-band display ranges from attributes, and markers it draws and drags
// itself, each drag inside a begin and end of edit. Element "param-eq" of
// the product that asks for it.
class DeprecatedParamEQ : public DeclarativeUI::SmartComponent, public IViewControlled
{
public:
    static constexpr size_t kBandCount = 4;
    static constexpr size_t kRequiredParams = 14;

    DeprecatedParamEQ(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                      const std::vector<uint32_t>& paramIds);
    // Ends the edit of a drag still in progress.
    ~DeprecatedParamEQ() override;

    // Throws CException for a short parameter list, one of "min-freq" and
    // "max-freq" alone, an axis that does not rise, grid line counts below
    // 1 or a pin image that does not load.
    static DeprecatedParamEQ* Create(const XmlNode* node, const std::string& name,
                                     DeclarativeUI::SShared& shared);

    void ParamChanged(uint32_t paramId) override;
    void UpdateAfterChildrenLoading() override;
    void UpdateChildrenBounds() override;
    void DrawBackground(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;

    // band 1 to 4.
    float FrequencyToX(int32_t band, float normalised) const;
    float XToNormalisedFrequency(int32_t band, float x) const;
    // The centre of band's marker.
    juce::Point<float> MarkerCentre(int32_t band) const;
    float GetMagnitude(float hz) const { return static_cast<float>(mCurve.GetMagnitude(hz)); }
    const ParamEqCurve& GetCurve() const { return mCurve; }
    const ParamEqCurve::Geometry& GetGeometry() const { return mGeometry; }
    int32_t GetDraggedBand() const { return mDraggedBand; }

private:
    static ParamEqCurve::BandPositions PositionsOf(int32_t band);
    void UpdateAll();
    void SetBandFromMouse(int32_t band, float amount, bool popup, float normalised);
    void EditBand(bool begin);
    bool Takes(const juce::MouseEvent& e) const;

    std::array<float, kBandCount> mFreqNorm{};
    std::array<float, kBandCount> mGainNorm{};
    std::array<float, 2> mQNorm{};
    std::array<int32_t, kBandCount> mActive{};
    std::array<int32_t, kBandCount> mRangeMin{-1, -1, -1, -1};
    std::array<int32_t, kBandCount> mRangeMax{-1, -1, -1, -1};
    ParamEqCurve mCurve;
    ParamEqCurve::Geometry mGeometry;
    juce::Colour mColour{0x00000000u};
    juce::Colour mGridColour{0x00000000u};
    int32_t mPointSize = 10;
    int32_t mDbLines = 2;
    int32_t mFreqLines = 11;
    bool mDrawGrid = true;
    bool mDrawGlow = false;
    int32_t mRefHeight = 0;
    int32_t mPinImageHeight = 0;
    int32_t mDraggedBand = -1;
    float mQAtPress = 0.0f;
};

} // namespace Brenvik::JuceBrenvikLib
