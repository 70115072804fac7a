#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/IViewControlled.h"
#include "jucebrenviklib/src/toolkit/widgets/envelopes/DraggablePoint.h"

namespace Brenvik::JuceBrenvikLib
{

class WidgetAttributeReader;

// The band maths and the drawn response of the parametric EQ editors: each
// band is a second-order shelf or bell at 44.1 kHz, frequencies, gains and
// Qs come from normalised values through fixed tables, and the curve runs
// over a logarithmic axis whose ratio is freqHigh / freqLow in integers.
class ParamEqCurve
{
public:
    enum Kind : int32_t
    {
        kLowShelf = 0,
        kBell,
        kHighShelf,
    };
    struct Geometry
    {
        int32_t width = 0;
        int32_t height = 0;
        int32_t marginLeft = 0;
        int32_t marginBottom = 0;
        int32_t marginRight = 1;
        int32_t marginTop = 1;
        int32_t freqLow = 12;
        int32_t freqHigh = 20000;
        int32_t gainRange = 30;

        // At least 2, so that the axis has a length.
        int32_t Ratio() const;
        float PlotWidth() const { return static_cast<float>(width - marginLeft - marginRight); }
        float PlotHeight() const { return static_cast<float>(height - marginTop - marginBottom); }
        // The column of a frequency in Hz.
        int32_t Column(float hz) const;
        // The frequency in Hz of a column.
        float FrequencyAt(float x) const;
        // The row of a gain in dB, not clamped.
        float Row(float dB) const;
        // One past the last column of the curve.
        int32_t EndColumn() const;
    };

    static constexpr double kSampleRate = 44100.0;

    // Where a band's parameters stand in the editor's list; -1 for none.
    struct BandPositions
    {
        int32_t freq;
        int32_t gain;
        int32_t q;
        int32_t toggle;
    };
    // The normalised value at a position of view's list; 0 where nothing is
    // bound there.
    static float ValueAt(const IViewControlled& view, int32_t position);
    static void WriteAt(const IViewControlled& view, int32_t position, float value, bool notify);

    // Normalised value to Hz over the table part between freqLow and freqHigh.
    static float TableFrequency(float v, int32_t freqLow, int32_t freqHigh);
    // Its inverse, clamped to [0, 1].
    static float NormalisedFrequency(float hz, int32_t freqLow, int32_t freqHigh);
    // A table frequency (20 Hz to 20 kHz) placed in a band's display range,
    // and back.
    static float IntoRange(float hz, float rangeMin, float rangeMax);
    static float OutOfRange(float hz, float rangeMin, float rangeMax);
    static float GainDb(float normalised);
    static float QOf(float normalised);
    // The Q factor that keeps bells of the axis' width: 2^(1 - log10(R) / 3).
    static float QScale(int32_t ratio);
    // The editors' flags: true exactly when the text reads as the integer 1.
    static bool ReadsAsOne(const WidgetAttributeReader& read, const char* name, const char* absent);
    // 12 gives 12, 142.27 gives 142.2, 1685.9 gives 1.6K, 20000 gives 20K.
    static std::string FormatAxisValue(double x);

    void SetBandCount(size_t count) { mSections.assign(count, {}); }
    // q is the Q of the bell itself (scaled already); shelves ignore it.
    void SetBand(size_t band, Kind kind, float hz, float dB, float q, bool active);
    // The product of the active bands' magnitudes at hz.
    double GetMagnitude(double hz) const;
    // Rebuilds the curve and its fill; flat evaluates the first column
    // alone and draws it straight.
    void Rebuild(const Geometry& geometry, bool flat);
    const juce::Path& GetCurvePath() const { return mCurvePath; }
    const juce::Path& GetFillPath() const { return mFillPath; }

    // The curve stroked 3 * scale wide, or glowing, as both editors draw it.
    void StrokeCurve(juce::Graphics& g, juce::Colour colour, float scale, bool glow) const;

private:
    struct Section
    {
        // Normalised by a0.
        double b0 = 1.0;
        double b1 = 0.0;
        double b2 = 0.0;
        double a1 = 0.0;
        double a2 = 0.0;
        bool active = false;
    };
    std::vector<Section> mSections;
    juce::Path mCurvePath;
    juce::Path mFillPath;
};

// Edits a five-band equaliser (low shelf, three bells, high shelf) bound by
// position: a drag moves a band's frequency and gain, a right-button or Ctrl
// drag a bell's Q, a double click resets the gain, a press selects the band.
// The response is computed from the parameters alone. Element "param-eq".
class ParamEQ : public DeclarativeUI::SmartComponent, public IViewControlled, public DraggablePoint::Owner
{
public:
    static constexpr size_t kBandCount = 5;
    static constexpr size_t kRequiredParams = 18;
    static constexpr size_t kSelectedBandPosition = 18;

    ParamEQ(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
            const std::vector<uint32_t>& paramIds);
    ~ParamEQ() override;

    // Throws CException for a short parameter list, "freq-lines" below 1,
    // "dB-lines" below 1 with the grid on, or a pin image that does not load.
    static ParamEQ* Create(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared);

    void ParamChanged(uint32_t paramId) override;
    void UpdateAfterChildrenLoading() override;
    void UpdateChildrenBounds() override;
    void DrawBackground(juce::Graphics& g) override;

    void PointDragged(DraggablePoint& point, int32_t index, juce::Point<int> centre,
                      const juce::MouseEvent& e) override;
    void PointPressed(DraggablePoint& point, int32_t index, juce::Point<int> centre,
                      const juce::MouseEvent& e) override;
    void PointDoubleClicked(DraggablePoint& point, int32_t index, const juce::MouseEvent& e) override;
    // Marks the band's point and writes the selected-band parameter.
    void SelectBand(int32_t band);

    int32_t FrequencyToX(size_t band, float normalised) const;
    float GetMagnitude(float hz) const { return static_cast<float>(mCurve.GetMagnitude(hz)); }
    const ParamEqCurve& GetCurve() const { return mCurve; }
    const ParamEqCurve::Geometry& GetGeometry() const { return mGeometry; }
    DraggablePoint& GetPoint(size_t band) const { return *mPoints[band]; }
    int32_t GetSelectedBand() const { return mSelectedBand; }

private:
    static ParamEqCurve::BandPositions PositionsOf(size_t band);
    void UpdateBand(size_t band);
    void UpdateCoefficients();
    void UpdateAll();

    std::vector<std::unique_ptr<DraggablePoint>> mPoints;
    std::array<float, kBandCount> mFreqNorm{};
    std::array<float, kBandCount> mGainNorm{};
    std::array<float, 3> mQNorm{};
    std::array<int32_t, kBandCount> mActive{};
    std::array<float, kBandCount> mRangeMin{20.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    std::array<float, kBandCount> mRangeMax{20000.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    ParamEqCurve mCurve;
    ParamEqCurve::Geometry mGeometry;
    juce::Colour mColour{0x00000000u};
    juce::Colour mGridColour{0x00000000u};
    int32_t mPointSize = 10;
    int32_t mDbLines = 2;
    int32_t mFreqLines = 1;
    bool mDrawGrid = true;
    bool mDrawGlow = false;
    bool mInvertedQ = false;
    int32_t mRefHeight = 0;
    int32_t mSelectedBandId = -1;
    int32_t mSelectedBand = 0;
    float mQAtPress = 0.0f;
};

} // namespace Brenvik::JuceBrenvikLib
