#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "jucebrenviklib/src/toolkit/widgets/filterScreen/IFilterScreen.h"

// The response screens of the filter models other than the multimode one.
// Each adds its own parameter names after the base's four and computes its
// curve from them; sampling, drawing and dragging are the base's.
namespace Brenvik::JuceBrenvikLib
{

// A two-pole state-variable filter whose "Mode" morphs from low-pass
// through notch to high-pass, with a band-pass region at the bottom of the
// control. Without "Mode" the slot "SetMode" ("lp", "hp", "bp", "notch")
// chooses. Element "filterscreen_trelm".
class TrelmFilterScreen : public IFilterScreen
{
public:
    enum OwnRole : size_t
    {
        kMode = kBaseRoleCount,
    };

    TrelmFilterScreen(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                      const std::vector<uint32_t>& ids, const std::vector<std::string>& names);
    static TrelmFilterScreen* Create(const XmlNode* node, const std::string& name,
                                     DeclarativeUI::SShared& shared);

    void ComputeResponse(const std::vector<float>& frequencies, std::vector<float>& values) override;
    void OnParameterChanged(uint32_t paramId, bool& curveChanged) override;
    void SetModeByName(const std::string& mode);

    bool IsBandPass() const { return mBandPass; }
    float GetMorph() const { return mMorph; }

private:
    bool mBandPass = false;
    float mMorph = 0.0f;
};

// The two types of the MS-20 style filter: a resonant low-pass (type 1) and
// a high-pass-like type 0 whose numerator is s (s + w0). The curve is
// 10 log10 of the magnitude. Element "filterscreen_ms20".
class MS20FilterScreen : public IFilterScreen
{
public:
    enum OwnRole : size_t
    {
        kType = kBaseRoleCount,
    };

    MS20FilterScreen(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                     const std::vector<uint32_t>& ids, const std::vector<std::string>& names);
    static MS20FilterScreen* Create(const XmlNode* node, const std::string& name,
                                    DeclarativeUI::SShared& shared);

    void ComputeResponse(const std::vector<float>& frequencies, std::vector<float>& values) override;
    void OnParameterChanged(uint32_t paramId, bool& curveChanged) override;

    int32_t GetFilterType() const { return mFilterType; }

private:
    int32_t mFilterType = 1;
    MappingTools::PotardMapping mResonanceAmountMapping;
};

// The notches of a phaser: the dry signal mixed with N first-order
// all-pass stages centred on the cutoff. "Order" index k gives N = 2k + 2;
// without "Order" the slot "SetOrder" gives N itself. A vertical drag steps
// the order. Element "filterscreen_phaser".
class PhaserFilterScreen : public IFilterScreen
{
public:
    enum OwnRole : size_t
    {
        kOrder = kBaseRoleCount,
    };
    // Puts the peaks at +0.02 dB.
    static constexpr float kLevelOffset = -2.9896998f;

    PhaserFilterScreen(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                       const std::vector<uint32_t>& ids, const std::vector<std::string>& names);
    static PhaserFilterScreen* Create(const XmlNode* node, const std::string& name,
                                      DeclarativeUI::SShared& shared);

    void ComputeResponse(const std::vector<float>& frequencies, std::vector<float>& values) override;
    void OnParameterChanged(uint32_t paramId, bool& curveChanged) override;
    uint32_t GetVerticalDragParamId() const override { return mParamIds[kOrder]; }
    void SetStageCount(int32_t stages);

    int32_t GetStageCount() const { return mStageCount; }

private:
    int32_t mStageCount = 0;
};

// A comb filter: peaks (feedback) or notches (feed-forward, "FeedFwd"
// index 1, or "feed-forward" set) at the multiples of "Freq". Horizontal
// drags edit "Freq_Cont", vertical ones "Gain_Cont". With "with-q" the gain
// is 0.99 times the normalised "Gain". A delay line mixed with its input
// gives its delay in milliseconds instead, "Delay" plus "Delay_Offset", and
// "Gain" is then the mix: notches between teeth 1000 / delay Hz apart, full
// at an even mix. Element "filterscreen_comb".
class CombFilterScreen : public IFilterScreen
{
public:
    enum OwnRole : size_t
    {
        kFreq = kBaseRoleCount,
        kFreqCont,
        kGain,
        kGainCont,
        kFeedForward,
        kDelay,
        kDelayOffset,
    };

    CombFilterScreen(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                     const std::vector<uint32_t>& ids, const std::vector<std::string>& names,
                     bool gainAsAmount, bool feedForward = false);
    static CombFilterScreen* Create(const XmlNode* node, const std::string& name,
                                    DeclarativeUI::SShared& shared);

    void ComputeResponse(const std::vector<float>& frequencies, std::vector<float>& values) override;
    void OnParameterChanged(uint32_t paramId, bool& curveChanged) override;
    uint32_t GetHorizontalDragParamId() const override { return mParamIds[kFreqCont]; }
    uint32_t GetVerticalDragParamId() const override { return mParamIds[kGainCont]; }

    float GetCombFrequency() const { return mCombFrequency; }
    float GetCombGain() const { return mCombGain; }
    bool IsFeedForward() const { return mFeedForward; }

private:
    float mCombFrequency = 0.0f;
    MappingTools::PotardMapping mCombFrequencyMapping;
    float mCombGain = 0.0f;
    MappingTools::PotardMapping mCombGainMapping;
    // The comb frequency of the bound delay, 0 for none.
    float DelayFrequency() const;
    bool MixesDelay() const { return mParamIds[kDelay] != kNoParamId; }

    bool mGainAsAmount;
    bool mFeedForward = false;
};

// A vowel filter: four band-pass peaks whose frequencies, widths and levels
// are blended between five vowels ("Vowel" 0 to 1 spans them), shifted by
// "FreqShift" and sharpened by "Q". Element "filterscreen_formant".
class FormantFilterScreen : public IFilterScreen
{
public:
    enum OwnRole : size_t
    {
        kFreqShift = kBaseRoleCount,
        kFreqShiftCont,
        kQ,
        kQCont,
        kVowel,
    };
    static constexpr size_t kVowelCount = 5;
    static constexpr size_t kFormantCount = 4;
    struct Vowel
    {
        std::array<float, 5> frequencies; // Hz
        std::array<float, 5> levels;      // dB
        std::array<float, 5> bandwidths;  // Hz
    };
    static const std::array<Vowel, kVowelCount>& VowelTable();

    FormantFilterScreen(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                        const std::vector<uint32_t>& ids, const std::vector<std::string>& names);
    static FormantFilterScreen* Create(const XmlNode* node, const std::string& name,
                                       DeclarativeUI::SShared& shared);

    void ComputeResponse(const std::vector<float>& frequencies, std::vector<float>& values) override;
    void OnParameterChanged(uint32_t paramId, bool& curveChanged) override;
    uint32_t GetHorizontalDragParamId() const override { return mParamIds[kFreqShiftCont]; }
    uint32_t GetVerticalDragParamId() const override { return mParamIds[kQCont]; }

    float GetVowelPosition() const { return mVowelPosition; }
    // Of the last computed curve: shifted centres, Qs and linear gains.
    const std::array<float, kFormantCount>& GetFormantFrequencies() const { return mFormantFrequencies; }
    const std::array<float, kFormantCount>& GetFormantQs() const { return mFormantQs; }
    const std::array<float, kFormantCount>& GetFormantGains() const { return mFormantGains; }

private:
    float mFreqShift = 0.0f;
    float mFormantQ = 0.0f;
    float mVowelPosition = 0.0f;
    std::array<float, kFormantCount> mFormantFrequencies{};
    std::array<float, kFormantCount> mFormantQs{};
    std::array<float, kFormantCount> mFormantGains{};
};

// A very steep filter: low-pass and high-pass at 120 dB per octave, and a
// notch and a band-pass whose edges lie "Width" fiftieths of an octave
// either side of the cutoff. Without "Mode" the slot "SetMode" ("eLP",
// "eHP", "eNotch", "eBP") chooses. Element "filterscreen_surgeon".
class SurgeonFilterScreen : public IFilterScreen
{
public:
    enum OwnRole : size_t
    {
        kMode = kBaseRoleCount,
        kWidth,
        kWidthCont,
    };
    enum Mode : int32_t
    {
        kLowPass = 0,
        kHighPass,
        kNotch,
        kBandPass,
    };

    SurgeonFilterScreen(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                        const std::vector<uint32_t>& ids, const std::vector<std::string>& names);
    static SurgeonFilterScreen* Create(const XmlNode* node, const std::string& name,
                                       DeclarativeUI::SShared& shared);

    void ComputeResponse(const std::vector<float>& frequencies, std::vector<float>& values) override;
    void OnParameterChanged(uint32_t paramId, bool& curveChanged) override;
    // "Width_Cont" in the notch and band-pass modes, none in the others.
    uint32_t GetVerticalDragParamId() const override;
    void SetModeByName(const std::string& mode);

    int32_t GetMode() const { return mSurgeonMode; }
    float GetWidth() const { return mSurgeonWidth; }

private:
    void ReadWidth(bool& curveChanged);

    int32_t mSurgeonMode = kLowPass;
    MappingTools::PotardMapping mNotchWidthMapping;
    MappingTools::PotardMapping mBandWidthMapping;
    float mSurgeonWidth = 0.5f;
};

// One to five filters of one kind spread around the cutoff: peaks,
// band-passes, low-pass and high-pass pairs or cascaded notches, each mode
// on its own vertical range. Without "Mode" the slot "SetMode" chooses.
// Element "filterscreen_cluster".
class ClusterFilterScreen : public IFilterScreen
{
public:
    enum OwnRole : size_t
    {
        kMode = kBaseRoleCount,
        kSpread,
        kFilterCount,
    };
    enum Mode : int32_t
    {
        kPeak9 = 0,
        kPeak18,
        kBandPass12,
        kBandPass24,
        kLowHigh12,
        kLowHigh24,
        kNotch24,
    };
    static constexpr int32_t kMaxFilters = 5;

    ClusterFilterScreen(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                        const std::vector<uint32_t>& ids, const std::vector<std::string>& names);
    static ClusterFilterScreen* Create(const XmlNode* node, const std::string& name,
                                       DeclarativeUI::SShared& shared);

    void ComputeResponse(const std::vector<float>& frequencies, std::vector<float>& values) override;
    void OnParameterChanged(uint32_t paramId, bool& curveChanged) override;
    void SetModeByName(const std::string& mode);
    // The centres of the filters for the current cutoff, spread and count.
    std::vector<float> FilterCentres() const;

    int32_t GetMode() const { return mClusterMode; }
    int32_t GetFilterCount() const { return mFilterCount; }

private:
    int32_t mClusterMode = kNotch24;
    float mSpread = 0.0f;
    int32_t mFilterCount = 1;
    MappingTools::PotardMapping mBandPassQMapping;
    MappingTools::PotardMapping mLowHighQMapping;
    MappingTools::PotardMapping mPeakQMapping;
    MappingTools::PotardMapping mNotchQMapping;
};

} // namespace Brenvik::JuceBrenvikLib
