/*
 * Computes the frequency response curves drawn by the filter screens, one class per filter model,
 * on top of the sampling and drawing in IFilterScreen. OnParameterChanged turns a controller's
 * value into cached state and raises curveChanged only when that state differs. ComputeResponse
 * later turns the cached state, with the base's cutoff and resonance where the model uses them,
 * into one level per frequency. Changes that arrive through a slot bypass that flag, so their
 * setters mark the curve dirty and repaint themselves. The name list each constructor hands to the
 * base must keep the order of the class's OwnRole enum, because the roles index mParamIds.
 */
#include "jucebrenviklib/src/toolkit/widgets/filterScreen/FilterModelScreens.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/model/Utils/XMLConstants.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

constexpr float kTwoPi = 6.2831855f;

// Shared by the Create functions whose constructors take only the four standard arguments. The
// caller receives a raw pointer and owns the screen.
template <class Screen>
Screen* CreateScreen(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared)
{
    const ParametersAttributes parameters = GetParametersAttributes(node, name, shared, "param");
    auto screen = std::make_unique<Screen>(name, shared.mGenerator, parameters.ids, parameters.names);
    // The attributes are read on the finished screen, while the unique_ptr still holds it, so an
    // exception here does not leak it.
    screen->ReadFilterScreenAttributes(node, shared);
    return screen.release();
}

// Sets only the range; the curve stays that of a default-constructed mapping.
MappingTools::PotardMapping Linear(float min, float max)
{
    MappingTools::PotardMapping mapping;
    mapping.min = min;
    mapping.max = max;
    return mapping;
}

// The exponential knob curve of the resonance and Q controls: e^(5n) - 1
// scaled onto min..max.
MappingTools::PotardMapping ExponentialQ(float min, float max)
{
    // The second factor is 1 / (e^5 - 1), so n = 1 lands exactly on max. Halfway up the knob only
    // about 7.6 percent of the range is covered: for 1.5..8, n = 0.5 gives about 1.99.
    MappingTools::PotardMapping mapping{MappingTools::ExponentialPotardMapping(5.0f, 0.0067836549f)};
    mapping.min = min;
    mapping.max = max;
    return mapping;
}

// The slot keeps "where" as a bare pointer, so it must point to text that outlives the screen; the
// callers pass string literals. "set" is moved into the slot and runs inside GuardCallback under
// that label.
void RegisterModeSlot(IFilterScreen& screen, const char* where, std::function<void(const std::string&)> set)
{
    screen.RegisterSlot("SetMode", e_void_string,
                        std::function<void(const std::string&)>(
                            [where, set = std::move(set)](const std::string& mode)
                            { DeclarativeUI::GuardCallback(where, [&] { set(mode); }); }));
}

} // namespace

// Trelm ---------------------------------------------------------------------

TrelmFilterScreen::TrelmFilterScreen(const std::string& name,
                                     DeclarativeUI::IParameterControllerGenerator* generator,
                                     const std::vector<uint32_t>& ids, const std::vector<std::string>& names)
    : IFilterScreen(name, generator, ids, names, {"Mode"})
{
    mReadsOwnParametersAtLoad = true;
    // The slot exists only when no parameter is bound to "Mode", so the two never compete for the
    // same state.
    if (mParamIds[kMode] == IViewControlled::kNoParamId)
        RegisterModeSlot(*this, "TrelmFilterScreen SetMode",
                         [this](const std::string& mode) { SetModeByName(mode); });
}

TrelmFilterScreen* TrelmFilterScreen::Create(const XmlNode* node, const std::string& name,
                                             DeclarativeUI::SShared& shared)
{
    return CreateScreen<TrelmFilterScreen>(node, name, shared);
}

// The names are fixed points of the continuous control: "lp" is morph 0, "notch" 0.5 and "hp" 1,
// while "bp" sets the separate band-pass flag. An unknown name keeps the current response but
// still triggers a redraw.
void TrelmFilterScreen::SetModeByName(const std::string& mode)
{
    if (mode == "lp" || mode == "hp" || mode == "bp" || mode == "notch")
    {
        mBandPass = mode == "bp";
        mMorph = mode == "hp" ? 1.0f : mode == "notch" ? 0.5f : 0.0f;
    }
    mCurveDirty = true;
    repaint();
}

void TrelmFilterScreen::OnParameterChanged(uint32_t paramId, bool& curveChanged)
{
    if (paramId != mParamIds[kMode])
        return;
    const float n = GetParameterControllerAt(kMode).GetValue();
    // The bottom 17.5 percent of the control is the band-pass region, where morph is pinned to 0
    // so that movement inside it does not count as a change. Above it, n = 0.5875 gives 0.7121 -
    // 0.2121 = 0.5, the notch.
    const bool bandPass = n < 0.175f;
    // 0.175..1 onto 0..1.
    const float morph = bandPass ? 0.0f : n * 1.2121212f - 0.21212122f;
    if (bandPass != mBandPass || morph != mMorph)
    {
        mBandPass = bandPass;
        mMorph = morph;
        curveChanged = true;
    }
}

void TrelmFilterScreen::ComputeResponse(const std::vector<float>& frequencies, std::vector<float>& values)
{
    // The damping falls as resonance rises but stays above zero at a resonance of 1, where it is
    // about 0.036. There the low-pass peak at the cutoff is 1 / k^2 in power, about 28.8 dB.
    const float k = 2.0f - 1.9636412f * mResonanceValue;
    const float m = mMorph;
    for (size_t i = 0; i < frequencies.size() && i < values.size(); ++i)
    {
        const float x = frequencies[i] / mCutoffValue;
        const float x2 = x * x;
        const float d = (1.0f - x2) * (1.0f - x2) + k * k * x2;
        // The squared term m * x2 + (m - 1) joins the three shapes: m = 0 leaves 1 (low-pass), m =
        // 1 leaves x^4 (high-pass), and m = 0.5 leaves (x2 - 1)^2 / 4, which vanishes at the
        // cutoff. Both numerators are already powers, hence the factor 10 below.
        const float numerator = mBandPass ? x2 : (m * x2 + (m - 1.0f)) * (m * x2 + (m - 1.0f));
        values[i] = 10.0f * std::log10(numerator / d);
    }
}

// MS20 ----------------------------------------------------------------------

MS20FilterScreen::MS20FilterScreen(const std::string& name,
                                   DeclarativeUI::IParameterControllerGenerator* generator,
                                   const std::vector<uint32_t>& ids, const std::vector<std::string>& names)
    : IFilterScreen(name, generator, ids, names, {"Type"}), mResonanceAmountMapping(ExponentialQ(0.1f, 15.0f))
{
    mReadsOwnParametersAtLoad = true;
}

MS20FilterScreen* MS20FilterScreen::Create(const XmlNode* node, const std::string& name,
                                           DeclarativeUI::SShared& shared)
{
    return CreateScreen<MS20FilterScreen>(node, name, shared);
}

void MS20FilterScreen::OnParameterChanged(uint32_t paramId, bool& curveChanged)
{
    if (paramId != mParamIds[kType])
        return;
    const int32_t type = GetParameterControllerAt(kType).GetDiscreteIndex();
    if (type != mFilterType)
    {
        mFilterType = type;
        curveChanged = true;
    }
}

void MS20FilterScreen::ComputeResponse(const std::vector<float>& frequencies, std::vector<float>& values)
{
    // The resonance is first taken back to its knob position, then spread again over this model's
    // own 0.1..15 curve, so the result follows the knob whatever range the resonance parameter
    // displays.
    const float r = mResonanceAmountMapping.ToPlain(mResonanceMapping.ToNormalized(mResonanceValue));
    // k cancels damping, and at 2 none is left. The cap matters because the damping term is
    // squared below: a larger k would flatten the peak again. Type 0 reaches the cap at r of about
    // 2.67, type 1 at r = 4.
    const double k = std::min(r * (mFilterType == 0 ? 0.75f : 0.5f), 2.0f);
    // The floor keeps w0 above zero; a zero cutoff would give type 1 a zero numerator and no
    // finite level.
    const double w0 = std::max(mCutoffValue, 20.001f);
    const double w02 = w0 * w0;
    for (size_t i = 0; i < frequencies.size() && i < values.size(); ++i)
    {
        const double f = frequencies[i];
        const double re = w02 - f * f;
        const double im = f * w0 * (2.0 - k);
        // At the cutoff re is zero and only the damping remains. With r = 2, type 1 has k = 1 and
        // a ratio of 1, so 0 dB; type 0 has k = 1.5 and a ratio of 1.414 / 0.5, about 4.5 dB.
        const double denominator = std::sqrt(re * re + im * im);
        double numerator = 0.0;
        if (mFilterType == 0)
            numerator = f * std::sqrt(f * f + w02);
        else if (mFilterType == 1)
            numerator = w02;
        values[i] = static_cast<float>(10.0 * std::log10(numerator / denominator));
    }
}

// Phaser --------------------------------------------------------------------

PhaserFilterScreen::PhaserFilterScreen(const std::string& name,
                                       DeclarativeUI::IParameterControllerGenerator* generator,
                                       const std::vector<uint32_t>& ids,
                                       const std::vector<std::string>& names)
    : IFilterScreen(name, generator, ids, names, {"Order"})
{
    mReadsOwnParametersAtLoad = true;
    // The slot's argument is the stage count itself, not an index, so it skips the 2k + 2
    // conversion made in OnParameterChanged.
    if (mParamIds[kOrder] == IViewControlled::kNoParamId)
        RegisterSlot("SetOrder", e_void_int,
                     std::function<void(int)>([this](int stages) { SetStageCount(stages); }));
}

PhaserFilterScreen* PhaserFilterScreen::Create(const XmlNode* node, const std::string& name,
                                               DeclarativeUI::SShared& shared)
{
    return CreateScreen<PhaserFilterScreen>(node, name, shared);
}

// An unchanged count returns early, which spares a recomputation and a repaint.
void PhaserFilterScreen::SetStageCount(int32_t stages)
{
    if (stages == mStageCount)
        return;
    mStageCount = stages;
    mCurveDirty = true;
    repaint();
}

void PhaserFilterScreen::OnParameterChanged(uint32_t paramId, bool& curveChanged)
{
    if (paramId != mParamIds[kOrder])
        return;
    const int32_t stages = 2 * GetParameterControllerAt(kOrder).GetDiscreteIndex() + 2;
    if (stages != mStageCount)
    {
        mStageCount = stages;
        curveChanged = true;
    }
}

void PhaserFilterScreen::ComputeResponse(const std::vector<float>& frequencies, std::vector<float>& values)
{
    const float fc = mCutoffValue;
    const auto n = static_cast<float>(mStageCount);
    for (size_t i = 0; i < frequencies.size() && i < values.size(); ++i)
    {
        const float f = frequencies[i];
        // The phase of one all-pass stage at f.
        const float phi = std::atan2(2.0f * fc * f, f * f - fc * fc);
        values[i] = 10.0f * std::log10(1.0f + std::cos(n * phi)) + kLevelOffset;
    }
}

// Comb ----------------------------------------------------------------------

CombFilterScreen::CombFilterScreen(const std::string& name,
                                   DeclarativeUI::IParameterControllerGenerator* generator,
                                   const std::vector<uint32_t>& ids, const std::vector<std::string>& names,
                                   bool gainAsAmount, bool feedForward)
    : IFilterScreen(name, generator, ids, names,
                    {"Freq", "Freq_Cont", "Gain", "Gain_Cont", "FeedFwd", "Delay", "Delay_Offset"}),
      mGainAsAmount(gainAsAmount), mFeedForward(feedForward)
{
    mReadsOwnParametersAtLoad = true;
    // The knob's mapping when the control is bound, else the value's own;
    // with neither the linear 0..1 stays.
    for (const auto& [target, control, value] : {std::tuple{&mCombFrequencyMapping, kFreqCont, kFreq},
                                                 std::tuple{&mCombGainMapping, kGainCont, kGain}})
    {
        // The mapping is copied into the screen here, once; a mapping that changes later on the
        // controller is not picked up.
        if (const IParameterController* controller = FindControllerAt(control))
            *target = controller->GetMapping();
        else if (const IParameterController* plain = FindControllerAt(value))
            *target = plain->GetMapping();
    }
}

CombFilterScreen* CombFilterScreen::Create(const XmlNode* node, const std::string& name,
                                           DeclarativeUI::SShared& shared)
{
    // The two flags are constructor arguments, so they have to be read before the screen exists;
    // this is why CreateScreen is not used here.
    const bool gainAsAmount =
        XMLUtils::GetAttributeBool("with-q", node, nullptr, false, shared.GetNumericConstants());
    const bool feedForward =
        XMLUtils::GetAttributeBool("feed-forward", node, nullptr, false, shared.GetNumericConstants());
    const ParametersAttributes parameters = GetParametersAttributes(node, name, shared, "param");
    auto screen = std::make_unique<CombFilterScreen>(name, shared.mGenerator, parameters.ids,
                                                     parameters.names, gainAsAmount, feedForward);
    screen->ReadFilterScreenAttributes(node, shared);
    return screen.release();
}

// Adds whichever of the two delays are bound, each converted to milliseconds by its own
// controller's mapping. For example 4 ms plus an offset of 1 ms gives teeth 1000 / 5 = 200 Hz
// apart. A total of zero or less returns 0, which ComputeResponse treats as no comb.
float CombFilterScreen::DelayFrequency() const
{
    float milliseconds = 0.0f;
    for (const size_t role : {kDelay, kDelayOffset})
    {
        if (const IParameterController* controller = FindControllerAt(role))
            milliseconds += controller->GetMapping().ToPlain(controller->GetValue());
    }
    return milliseconds > 0.0f ? 1000.0f / milliseconds : 0.0f;
}

void CombFilterScreen::OnParameterChanged(uint32_t paramId, bool& curveChanged)
{
    // Either half of the delay changes the sum, so both are read again whichever one moved.
    if (paramId == mParamIds[kDelay] || paramId == mParamIds[kDelayOffset])
    {
        const float v = DelayFrequency();
        if (v != mCombFrequency)
        {
            mCombFrequency = v;
            curveChanged = true;
        }
    }
    else if (paramId == mParamIds[kFreq])
    {
        const float v = DisplayValue(kFreq, mCombFrequencyMapping);
        if (v != mCombFrequency)
        {
            mCombFrequency = v;
            curveChanged = true;
        }
    }
    else if (paramId == mParamIds[kGain])
    {
        // A bound delay takes precedence: the gain is then the raw mix, even when mGainAsAmount is
        // set. As an amount it is held to 0.99, since a feedback gain of 1 would make the
        // denominator zero on every tooth; at 0.99 a tooth reaches 40 dB.
        const float v = MixesDelay()    ? GetParameterControllerAt(kGain).GetValue()
                        : mGainAsAmount ? 0.99f * GetParameterControllerAt(kGain).GetValue()
                                        : DisplayValue(kGain, mCombGainMapping);
        if (v != mCombGain)
        {
            // The gain sets the height of the peaks, so an adaptive axis has to be fitted again. A
            // new frequency only moves the teeth and does not request this.
            if (mAdaptiveYAxis)
                mRangeNeedsUpdate = true;
            mCombGain = v;
            curveChanged = true;
        }
    }
    else if (paramId == mParamIds[kFeedForward])
    {
        // Once bound, the parameter replaces the value given by the "feed-forward" attribute.
        const bool feedForward = GetParameterControllerAt(kFeedForward).GetDiscreteIndex() == 1;
        if (feedForward != mFeedForward)
        {
            mFeedForward = feedForward;
            curveChanged = true;
        }
    }
}

void CombFilterScreen::ComputeResponse(const std::vector<float>& frequencies, std::vector<float>& values)
{
    const float g = mCombGain;
    // With cosine, this gives the squared magnitude of 1 plus or minus g times the delayed signal,
    // so no square root is needed before the logarithm.
    const float c = 1.0f + g * g;
    for (size_t i = 0; i < frequencies.size() && i < values.size(); ++i)
    {
        // Before the first frequency arrives the comb has no spacing.
        if (!(mCombFrequency > 0.0f))
        {
            // The negated test above also catches a frequency that is itself NaN. NaN marks the
            // point as having no level, and the division below is never reached with a zero
            // spacing.
            values[i] = std::numeric_limits<float>::quiet_NaN();
            continue;
        }
        const float cosine = std::cos(kTwoPi * frequencies[i] / mCombFrequency);
        // The mix form weights input and delay by 1 - g and g, so the teeth stay at 0 dB for any
        // mix and g = 0.5 cancels fully midway between them. In the other forms g = 0.5 gives 6 dB
        // on a tooth and -3.5 dB midway with feedback, and 3.5 dB and -6 dB with feed-forward.
        if (MixesDelay())
            values[i] = 10.0f * std::log10((1.0f - g) * (1.0f - g) + g * g + 2.0f * g * (1.0f - g) * cosine);
        else
            values[i] = mFeedForward ? 10.0f * std::log10(c + 2.0f * g * cosine)
                                     : 10.0f * std::log10(1.0f / (c - 2.0f * g * cosine));
    }
}

// Formant -------------------------------------------------------------------

const std::array<FormantFilterScreen::Vowel, FormantFilterScreen::kVowelCount>&
FormantFilterScreen::VowelTable()
{
    // Each row holds centre frequencies, levels relative to the first formant, then bandwidths.
    // The row order is the order in which the vowel control passes through them, so swapping rows
    // changes what a stored position sounds like on screen.
    static const std::array<Vowel, kVowelCount> table{{
        {{650, 1080, 2650, 2900, 3250}, {0, -6, -7, -8, -22}, {80, 90, 120, 130, 140}},
        {{400, 1620, 2400, 2800, 3100}, {0, -12, -9, -12, -18}, {40, 80, 100, 120, 120}},
        {{290, 1870, 2800, 3250, 3540}, {0, -15, -18, -20, -30}, {40, 90, 100, 120, 120}},
        {{400, 800, 2600, 2800, 3000}, {0, -10, -12, -12, -26}, {40, 80, 100, 120, 120}},
        {{202, 1400, 2200, 3800, 5000}, {0, -12, -19, -20, -29}, {40, 60, 100, 120, 120}},
    }};
    return table;
}

FormantFilterScreen::FormantFilterScreen(const std::string& name,
                                         DeclarativeUI::IParameterControllerGenerator* generator,
                                         const std::vector<uint32_t>& ids,
                                         const std::vector<std::string>& names)
    : IFilterScreen(name, generator, ids, names, {"FreqShift", "FreqShift_Cont", "Q", "Q_Cont", "Vowel"})
{
    mReadsOwnParametersAtLoad = true;
}

FormantFilterScreen* FormantFilterScreen::Create(const XmlNode* node, const std::string& name,
                                                 DeclarativeUI::SShared& shared)
{
    return CreateScreen<FormantFilterScreen>(node, name, shared);
}

// The "_Cont" parameters are ignored here: they are only targets for dragging, and the displayed
// values come from the plain ones. The vowel's 0..1 is stretched to 0..4, a row index plus a blend
// fraction.
void FormantFilterScreen::OnParameterChanged(uint32_t paramId, bool& curveChanged)
{
    const auto store = [&](float& member, float value)
    {
        if (value != member)
        {
            member = value;
            curveChanged = true;
        }
    };
    // Uses the controller's mapping at the time of the change, unlike the comb screen, which keeps
    // a copy from construction.
    const auto display = [this](size_t position)
    { return DisplayValue(position, GetParameterControllerAt(position).GetMapping()); };
    if (paramId == mParamIds[kFreqShift])
        store(mFreqShift, display(kFreqShift));
    else if (paramId == mParamIds[kQ])
        store(mFormantQ, display(kQ));
    else if (paramId == mParamIds[kVowel])
        store(mVowelPosition, 4.0f * GetParameterControllerAt(kVowel).GetValue());
}

void FormantFilterScreen::ComputeResponse(const std::vector<float>& frequencies, std::vector<float>& values)
{
    // The parameter spans the five vowels exactly; a stray value stays on them.
    const float position = std::isfinite(mVowelPosition) ? std::clamp(mVowelPosition, 0.0f, 4.0f) : 0.0f;
    // The whole part picks the row and the rest blends towards the next one. Position 2.5 gives
    // row 2 and r = 0.5, so the first formant lies halfway between 290 and 400, at 345 Hz before
    // the shift.
    const auto i = static_cast<size_t>(std::floor(position));
    const float r = position - static_cast<float>(i);
    const Vowel& from = VowelTable()[i];
    // At position 4 the next row would lie past the end of the table. The modulo wraps it to row
    // 0, which has no effect because r is 0 there.
    const Vowel& to = VowelTable()[(i + 1) % kVowelCount];
    const auto lerp = [r](float a, float b) { return a + r * (b - a); };
    for (size_t k = 0; k < kFormantCount; ++k)
    {
        const float f = lerp(from.frequencies[k], to.frequencies[k]);
        mFormantFrequencies[k] = mFreqShift * f;
        // The unshifted centre: the width scales with the shift.
        mFormantQs[k] = mFormantQ * f / lerp(from.bandwidths[k], to.bandwidths[k]);
        // 0.1660964 is log2(10) / 20, so exp2 turns decibels into a linear gain: -6 dB gives about
        // 0.5. The first formant is the 0 dB reference in every row, so its gain is 1 without a
        // calculation.
        mFormantGains[k] = k == 0 ? 1.0f : std::exp2(lerp(from.levels[k], to.levels[k]) * 0.1660964f);
    }
    for (size_t j = 0; j < frequencies.size() && j < values.size(); ++j)
    {
        float sum = 0.0f;
        for (size_t k = 0; k < kFormantCount; ++k)
        {
            // A zero shift or Q (before their values arrive) has no peak.
            if (!(mFormantFrequencies[k] > 0.0f) || !(mFormantQs[k] > 0.0f))
                continue;
            const float x = frequencies[j] / mFormantFrequencies[k];
            // b is the damping term of a two-pole band-pass. At the centre a is 0 and the fraction
            // below becomes 1, so each peak reaches exactly its own gain whatever its Q.
            const float b = x / mFormantQs[k];
            const float a = 1.0f - x * x;
            sum += mFormantGains[k] * b / std::sqrt(a * a + b * b);
        }
        // Magnitudes are added without their phases, so overlapping formants only ever raise each
        // other. A first formant alone reads 15 dB at its centre.
        values[j] = 20.0f * std::log10(sum) + 15.0f;
    }
}

// Surgeon -------------------------------------------------------------------

SurgeonFilterScreen::SurgeonFilterScreen(const std::string& name,
                                         DeclarativeUI::IParameterControllerGenerator* generator,
                                         const std::vector<uint32_t>& ids,
                                         const std::vector<std::string>& names)
    : IFilterScreen(name, generator, ids, names, {"Mode", "Width", "Width_Cont"}),
      mNotchWidthMapping(Linear(5.0f, 50.0f)), mBandWidthMapping(Linear(70.0f, 200.0f))
{
    mReadsOwnParametersAtLoad = true;
    if (mParamIds[kMode] == IViewControlled::kNoParamId)
        RegisterModeSlot(*this, "SurgeonFilterScreen SetMode",
                         [this](const std::string& mode) { SetModeByName(mode); });
}

SurgeonFilterScreen* SurgeonFilterScreen::Create(const XmlNode* node, const std::string& name,
                                                 DeclarativeUI::SShared& shared)
{
    return CreateScreen<SurgeonFilterScreen>(node, name, shared);
}

uint32_t SurgeonFilterScreen::GetVerticalDragParamId() const
{
    return mSurgeonMode == kNotch || mSurgeonMode == kBandPass ? mParamIds[kWidthCont]
                                                               : IViewControlled::kNoParamId;
}

void SurgeonFilterScreen::SetModeByName(const std::string& mode)
{
    // The names are matched exactly, including case. An unknown name or the current mode leaves
    // everything as it is, with no redraw.
    static const std::map<std::string, int32_t> modes{
        {"eLP", kLowPass}, {"eHP", kHighPass}, {"eNotch", kNotch}, {"eBP", kBandPass}};
    const auto found = modes.find(mode);
    if (found == modes.end() || found->second == mSurgeonMode)
        return;
    mSurgeonMode = found->second;
    // The width reads differently in the notch mode.
    bool changed = false;
    // Must follow the mode change, because ReadWidth picks its mapping from mSurgeonMode. The flag
    // it fills is dropped: the curve is marked dirty in any case.
    ReadWidth(changed);
    mCurveDirty = true;
    repaint();
}

void SurgeonFilterScreen::ReadWidth(bool& curveChanged)
{
    // Without a width parameter the width keeps its value.
    const IParameterController* controller = FindControllerAt(kWidth);
    if (controller == nullptr)
        return;
    // The same control position means different widths: halfway is 27.5 in the notch mode and 135
    // in the others.
    const MappingTools::PotardMapping& mapping =
        mSurgeonMode == kNotch ? mNotchWidthMapping : mBandWidthMapping;
    const float w = mapping.ToPlain(controller->GetValue());
    // Compared before the new width is stored. In the low-pass and high-pass modes the width has
    // no effect on the curve, so it is stored without asking for a redraw.
    if (w != mSurgeonWidth && (mSurgeonMode == kNotch || mSurgeonMode == kBandPass))
        curveChanged = true;
    mSurgeonWidth = w;
}

void SurgeonFilterScreen::OnParameterChanged(uint32_t paramId, bool& curveChanged)
{
    if (paramId == mParamIds[kMode])
    {
        const int32_t mode = GetParameterControllerAt(kMode).GetDiscreteIndex();
        if (mode != mSurgeonMode)
        {
            mSurgeonMode = mode;
            curveChanged = true;
        }
        // Runs after the mode is stored, and also when the mode is unchanged, so the width always
        // matches the mapping of the current mode.
        ReadWidth(curveChanged);
    }
    else if (paramId == mParamIds[kWidth])
        ReadWidth(curveChanged);
}

void SurgeonFilterScreen::ComputeResponse(const std::vector<float>& frequencies, std::vector<float>& values)
{
    // An index outside the four modes leaves the values exactly as the caller passed them.
    if (mSurgeonMode < kLowPass || mSurgeonMode > kBandPass)
        return;
    const bool banded = mSurgeonMode == kNotch || mSurgeonMode == kBandPass;
    // The width counts fiftieths of an octave, so a width of 50 gives r = 2 and, around 1000 Hz,
    // edges at 500 and 2000 Hz. Without a band r is 1 and both edges fall on the cutoff.
    const double r = banded ? std::exp2(0.02 * mSurgeonWidth) : 1.0;
    const double fc = mCutoffValue;
    // Done in double because the band-pass multiplies two fourth powers: at 20000 Hz with a cutoff
    // of 20000 and a width of 200 the product is about 1.7e39, beyond the range of float.
    const auto fourth = [](double v) { return v * v * v * v; };
    const double below = fourth(fc / r);
    const double above = fourth(fc * r);
    for (size_t i = 0; i < frequencies.size() && i < values.size(); ++i)
    {
        const double u = fourth(frequencies[i]);
        double power = 0.0;
        switch (mSurgeonMode)
        {
        case kLowPass:
            power = above / (u + above);
            break;
        case kHighPass:
            power = u / (u + below);
            break;
        case kNotch:
            // A low-pass at the lower edge and a high-pass at the upper one; the larger wins, so
            // the gap between the edges is what gets rejected.
            power = std::max(below / (u + below), u / (u + above));
            break;
        default:
            // The product of a low-pass at the upper edge and a high-pass at the lower one.
            power = u * above / ((u + above) * (u + below));
            break;
        }
        // The factor 100 instead of 10 makes the slope ten times as steep. An edge, where the
        // power is 1/2, reads about -30 dB, and a low-pass one octave above its cutoff about -123
        // dB.
        values[i] = static_cast<float>(100.0 * std::log10(power));
    }
}

// Cluster -------------------------------------------------------------------

namespace
{

// Row n - 1: the places of n filters on a -1..1 scale.
constexpr std::array<std::array<float, 5>, 5> kClusterOffsets{{
    {{0.0f, 0.0f, 0.0f, 0.0f, 0.0f}},
    {{-1.0f, 1.0f, 0.0f, 0.0f, 0.0f}},
    {{-1.0f, 0.0f, 1.0f, 0.0f, 0.0f}},
    {{-1.0f, -0.33329999f, 0.33329999f, 1.0f, 0.0f}},
    {{-1.0f, -0.5f, 0.0f, 0.5f, 1.0f}},
}};

constexpr float kPeakGainFactor = 0.057564627f; // ln(10) / 40

} // namespace

ClusterFilterScreen::ClusterFilterScreen(const std::string& name,
                                         DeclarativeUI::IParameterControllerGenerator* generator,
                                         const std::vector<uint32_t>& ids,
                                         const std::vector<std::string>& names)
    : IFilterScreen(name, generator, ids, names, {"Mode", "Spread", "NbFilters"}),
      mBandPassQMapping(ExponentialQ(1.5f, 8.0f)), mLowHighQMapping(ExponentialQ(1.5f, 5.0f)),
      mPeakQMapping(ExponentialQ(1.5f, 8.0f)), mNotchQMapping(ExponentialQ(1.0f, 8.0f))
{
    mReadsOwnParametersAtLoad = true;
    if (mParamIds[kMode] == IViewControlled::kNoParamId)
        RegisterModeSlot(*this, "ClusterFilterScreen SetMode",
                         [this](const std::string& mode) { SetModeByName(mode); });
}

ClusterFilterScreen* ClusterFilterScreen::Create(const XmlNode* node, const std::string& name,
                                                 DeclarativeUI::SShared& shared)
{
    // The adaptive axis is switched off only after CreateScreen has read the attributes, so
    // nothing read there can turn it back on.
    ClusterFilterScreen* screen = CreateScreen<ClusterFilterScreen>(node, name, shared);
    // Each mode has its own fixed range.
    screen->mAdaptiveYAxis = false;
    return screen;
}

void ClusterFilterScreen::SetModeByName(const std::string& mode)
{
    static const std::map<std::string, int32_t> modes{
        {"ePeak9", kPeak9},      {"ePeak18", kPeak18},    {"eBP12", kBandPass12}, {"eBP24", kBandPass24},
        {"eLPHP12", kLowHigh12}, {"eLPHP24", kLowHigh24}, {"eNotch24", kNotch24},
    };
    const auto found = modes.find(mode);
    if (found == modes.end() || found->second == mClusterMode)
        return;
    mClusterMode = found->second;
    mCurveDirty = true;
    repaint();
}

// The mode index is stored unchecked; ComputeResponse treats an index it does not know as the 12
// dB low-pass and high-pass pair. The count parameter is an index from zero, so 1 is added before
// the clamp.
void ClusterFilterScreen::OnParameterChanged(uint32_t paramId, bool& curveChanged)
{
    const auto store = [&](auto& member, auto value)
    {
        if (value != member)
        {
            member = value;
            curveChanged = true;
        }
    };
    if (paramId == mParamIds[kMode])
        store(mClusterMode, GetParameterControllerAt(kMode).GetDiscreteIndex());
    else if (paramId == mParamIds[kSpread])
        store(mSpread, GetParameterControllerAt(kSpread).GetValue());
    else if (paramId == mParamIds[kFilterCount])
        // The offset table has rows for one to five filters.
        store(mFilterCount,
              std::clamp(GetParameterControllerAt(kFilterCount).GetDiscreteIndex() + 1, 1, kMaxFilters));
}

// Places the centres at cutoff * n^(offset * spread), so they are spaced evenly in octaves. Three
// filters at full spread around 1000 Hz sit at about 333, 1000 and 3000 Hz. A single filter, or a
// spread of 0, stays on the cutoff. Centres pushed past 20 or 20000 Hz pile up at that limit.
std::vector<float> ClusterFilterScreen::FilterCentres() const
{
    // Clamped again here because the count picks the table row and must never index outside it.
    const int32_t n = std::clamp(mFilterCount, 1, kMaxFilters);
    const auto& row = kClusterOffsets[static_cast<size_t>(n - 1)];
    std::vector<float> centres(static_cast<size_t>(n));
    for (size_t i = 0; i < centres.size(); ++i)
        centres[i] =
            std::clamp(mCutoffValue * std::pow(static_cast<float>(n), row[i] * mSpread), 20.0f, 20000.0f);
    return centres;
}

void ClusterFilterScreen::ComputeResponse(const std::vector<float>& frequencies, std::vector<float>& values)
{
    struct ModeSetting
    {
        float min, max;
        const MappingTools::PotardMapping* q;
        float constant; // G for the peaks, S for the band-pass and low/high pairs
        float depth;    // D for the peaks
    };
    // These are the values of kLowHigh12, which has no case of its own below, and of any unknown
    // mode.
    ModeSetting setting{-40.0f, 30.0f, &mLowHighQMapping, 10.0f, 0.0f};
    switch (mClusterMode)
    {
    case kPeak9:
        setting = {-1.0f, 5.0f, &mPeakQMapping, 18.0f, 1.05f};
        break;
    case kPeak18:
        setting = {-1.0f, 5.0f, &mPeakQMapping, 36.0f, 0.6f};
        break;
    case kBandPass12:
        setting = {-20.0f, 20.0f, &mBandPassQMapping, 10.0f, 0.0f};
        break;
    case kBandPass24:
        setting = {-20.0f, 20.0f, &mBandPassQMapping, 20.0f, 0.0f};
        break;
    case kLowHigh24:
        setting = {-40.0f, 30.0f, &mLowHighQMapping, 20.0f, 0.0f};
        break;
    case kNotch24:
        setting = {-60.0f, 10.0f, &mNotchQMapping, 20.0f, 0.0f};
        break;
    default:
        break;
    }
    // Computing the curve also sets the base's vertical range, so a mode change moves the axis and
    // the curve together.
    mDbMapping = Linear(setting.min, setting.max);
    // The knob position behind the resonance is mapped again onto the Q range of the mode, so one
    // resonance setting gives a different Q in each family.
    const float q = setting.q->ToPlain(mResonanceMapping.ToNormalized(mResonanceValue));
    const float q2 = q * q;
    const size_t count = std::min(frequencies.size(), values.size());
    // The squared magnitude of the denominator shared by the two-pole shapes, taking the squared
    // frequency ratio. At the centre it is 1 / q2, which is what makes the peaks grow with Q.
    const auto section = [q2](float x2) { return (1.0f - x2) * (1.0f - x2) + x2 / q2; };

    // Phrased as "none of the others" so that an unknown mode lands here too, in line with the
    // default setting above.
    if (mClusterMode != kPeak9 && mClusterMode != kPeak18 && mClusterMode != kBandPass12 &&
        mClusterMode != kBandPass24 && mClusterMode != kNotch24)
    {
        // A low-pass below and a high-pass above the cutoff: the band
        // between them is rejected.
        const float c = mSpread * 1.586f + 0.014f;
        const float low = std::clamp(mCutoffValue * std::pow(5.0f, -c), 20.0f, 20000.0f);
        const float high = std::clamp(mCutoffValue * std::pow(5.0f, c), 20.0f, 20000.0f);
        for (size_t i = 0; i < count; ++i)
        {
            const float xl = frequencies[i] / low;
            const float xh = frequencies[i] / high;
            // A constant of 10 gives the plain two-pole slope of 12 dB per octave; 20 doubles
            // every level, as two equal stages in series would.
            const float lowPass = setting.constant * std::log10(1.0f / section(xl * xl));
            const float highPass = setting.constant * std::log10(xh * xh * xh * xh / section(xh * xh));
            values[i] = std::max(lowPass, highPass);
        }
        return;
    }

    const std::vector<float> centres = FilterCentres();
    // The square root of the linear gain, 10^(G / 40). The peak formula has a above and 1 / a
    // below, so a itself comes out at the centre: about 2.82 for G = 18.
    const float a = std::exp(kPeakGainFactor * setting.constant);
    for (size_t filter = 0; filter < centres.size(); ++filter)
    {
        // The notch mode adds to what is already in the values, so it needs them to be zero on
        // entry. The other modes overwrite them with the first filter.
        for (size_t i = 0; i < count; ++i)
        {
            const float x = frequencies[i] / centres[filter];
            const float x2 = x * x;
            float v = 0.0f;
            if (mClusterMode == kNotch24)
            {
                // Cascaded: the depths add.
                values[i] += 20.0f * std::log10((x2 - 1.0f) * (x2 - 1.0f) / section(x2));
                continue;
            }
            // The peaks are drawn on a linear scale, not in dB: zero far from the centre and (a -
            // 1) * depth at it, about 1.9 for kPeak9 and 4.2 for kPeak18, inside the range of -1
            // to 5. The band-passes are in dB and reach constant * log10(q) at their centres.
            if (mClusterMode == kPeak9 || mClusterMode == kPeak18)
            {
                const float m = (1.0f - x2) * (1.0f - x2);
                v = (std::sqrt((m + a * x2 / q2) / (m + x2 / (a * q2))) - 1.0f) * setting.depth;
            }
            else
                v = setting.constant * std::log10(x2 / (section(x2) * q));
            // Keeps the upper envelope of the filters, so neighbours do not raise each other where
            // they overlap.
            values[i] = filter == 0 ? v : std::max(values[i], v);
        }
    }
}

} // namespace Brenvik::JuceBrenvikLib
