#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "basictools/math/mapping/PotardMapping.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/IViewControlledWithParamList.h"
#include "jucebrenviklib/src/toolkit/widgets/envelopes/DraggablePoint.h"

namespace Brenvik::JuceBrenvikLib
{

struct ParametersAttributes;

// One band of the multi-band EQ editor: binds its frequency, gain, Q and
// on/off parameters by title and computes the magnitude of its analogue
// shelf or peak prototype at the editor's column frequencies. Not a
// component. Message thread only.
class Band : public IViewControlled
{
public:
    enum Type : int32_t
    {
        kLowShelf = 0,
        kHiShelf,
        kPeak,
    };
    enum Role : size_t
    {
        kFreq = 0,
        kGain,
        kQ,
        kActive,
        kFreqControl,
        kRoleCount,
    };

    class Owner
    {
    public:
        virtual void OnBandChanged(Band& band, int32_t index) = 0;

    protected:
        ~Owner() = default;
    };

    // Binds every id of parameters; the roles come from their titles.
    Band(DeclarativeUI::IParameterControllerGenerator* generator, const ParametersAttributes& parameters,
         Owner* owner, int32_t type, int32_t index);

    // Throws CException when Freq or Gain is not bound. A fixed mapping
    // replaces the bound parameter's own.
    void SetUpMappings(bool fixedFreq, bool fixedGain, bool fixedQ);

    void ParamChanged(uint32_t paramId) override;
    // The owner hears of it when notifyOwner is set.
    void UpdateResponse(bool notifyOwner);
    // The user's edit of the point: both clamped to the mappings' ranges.
    void SetFreqAndGain(float hz, float dB);
    // delta in normalised units; nothing without a Q parameter.
    void ChangeQ(float delta);

    // The linear magnitude of a band at a column whose frequency is ratio
    // times the band's: 10^(dB/40) shelves and the peak per the cookbook's
    // analogue prototypes.
    static float Magnitude(int32_t type, float ratio, float dB, float q);

    int32_t GetType() const { return mType; }
    int32_t GetIndex() const { return mIndex; }
    float GetFreq() const { return mFreq; }
    float GetGain() const { return mGain; }
    float GetQ() const { return mQ; }
    bool IsActive() const { return mActive; }
    int32_t GetRoleId(Role role) const { return mRoleIds[role]; }
    const std::vector<float>& GetResponse() const { return mResponse; }
    void SetFrequencies(const std::vector<float>& frequencies) { mFrequencies = frequencies; }

private:
    IParameterController* RoleController(Role role) const;
    float NormalisedOf(uint32_t paramId) const;

    Owner* mOwner;
    int32_t mType;
    int32_t mIndex;
    std::array<float, 2> mFreqLimits{0.0f, 1.0f};
    MappingTools::PotardMapping mFreqMapping;
    float mFreq = 1.0f;
    std::array<float, 2> mGainLimits{0.0f, 1.0f};
    MappingTools::PotardMapping mGainMapping;
    // 0 dB until the parameter reports: the neutral start.
    float mGain = 0.0f;
    MappingTools::PotardMapping mQMapping;
    float mQ = 0.7f;
    bool mActive = true;
    std::array<int32_t, kRoleCount> mRoleIds{-1, -1, -1, -1, -1};
    std::vector<float> mFrequencies;
    std::vector<float> mResponse;
};

// The combined response of a set of EQ bands over 10 Hz to 30 kHz and
// -15 to +15 dB, with one draggable point per band: a drag sets frequency
// and gain, a right-button or Ctrl drag and the wheel set Q, a double click
// resets the gain. Optional "EditedBand" and "Scale" parameters select the
// edited band and scale the drawn curve. Element "multibandeq".
class MultiBandEQ : public DeclarativeUI::SmartComponent,
                    public IViewControlledWithParamList,
                    public DraggablePoint::Owner,
                    public Band::Owner
{
public:
    enum Role : size_t
    {
        kEditedBand = 0,
        kScale,
        kRoleCount,
    };
    static constexpr float kFreqMin = 10.0f;
    static constexpr float kFreqMax = 30000.0f;
    static constexpr float kGainMin = -15.0f;
    static constexpr float kGainMax = 15.0f;

    MultiBandEQ(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                const std::vector<uint32_t>& paramIds);
    ~MultiBandEQ() override;

    // Throws CException for a bad band, a missing Freq or Gain, or an
    // EditedBand whose items do not match the bands.
    static MultiBandEQ* Create(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared);

    void ParamChanged(uint32_t paramId) override;
    void UpdateChildrenBounds() override;
    void DrawBackground(juce::Graphics& g) override;

    void PointDragged(DraggablePoint& point, int32_t index, juce::Point<int> centre,
                      const juce::MouseEvent& e) override;
    void PointPressed(DraggablePoint& point, int32_t index, juce::Point<int> centre,
                      const juce::MouseEvent& e) override;
    void PointDoubleClicked(DraggablePoint& point, int32_t index, const juce::MouseEvent& e) override;
    void PointWheelMoved(DraggablePoint& point, int32_t index, const juce::MouseEvent& e,
                         const juce::MouseWheelDetails& wheel) override;
    void OnBandChanged(Band& band, int32_t index) override;

    // "SetPointsColor" and "SetAlphaColor": hexadecimal ARGB; text that does
    // not begin with a hexadecimal number is logged and changes nothing.
    void SetPointsColour(const std::string& text);
    void SetAlphaColour(const std::string& text);

    size_t GetBandCount() const { return mBands.size(); }
    Band& GetBand(size_t index) const { return *mBands[index]; }
    DraggablePoint& GetPoint(size_t index) const { return *mPoints[index]; }
    const std::vector<float>& GetFrequencies() const { return mFrequencies; }
    // The y of the combined response per column.
    const std::vector<float>& GetCurve() const { return mCurve; }
    const std::vector<int32_t>& GetMinorLines() const { return mMinorLines; }
    const std::vector<int32_t>& GetMajorLines() const { return mMajorLines; }

private:
    void ComputeCurve();
    void PositionPoint(size_t index);
    void RefreshSelection();

    std::vector<std::unique_ptr<Band>> mBands;
    std::vector<std::unique_ptr<DraggablePoint>> mPoints;
    float mLastDragY = 0.0f;
    std::vector<float> mFrequencies;
    std::vector<float> mCurve;
    std::vector<int32_t> mMinorLines;
    std::vector<int32_t> mMajorLines;
    juce::Colour mGridColour{0xFF000000u};
    // Transparent white: the line colour fills.
    juce::Colour mFillColour{0x00FFFFFFu};
    float mLineThickness = 2.0f;
    float mFillAlphaAmount = 0.4f;
};

} // namespace Brenvik::JuceBrenvikLib
