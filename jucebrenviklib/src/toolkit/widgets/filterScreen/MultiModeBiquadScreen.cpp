/*
 * Computes the curve a filter display draws: decibels, or radians of phase for the all-pass
 * family. A mode number from 0 to 16 arrives by name through SetModeByName or from the Type
 * parameter, and ApplyMode turns it into a family and a slope, which the Family and Slope
 * parameters can also set directly. ComputeResponse combines that state with the base class's
 * cutoff and resonance. A change has to get the curve rebuilt: the slot sets mCurveDirty itself,
 * while OnParameterChanged reports through curveChanged.
 */
#include "jucebrenviklib/src/toolkit/widgets/filterScreen/MultiModeBiquadScreen.h"

#include <array>
#include <cmath>
#include <memory>

#include "basictools/CException.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/model/Utils/XMLConstants.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// Family and slope of modes 1 to 16; modes 0 and 4 draw first-order curves.
constexpr std::array<int32_t, 16> kModeFamily{0, 0, 0, 3, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4};
// Slopes 0, 1 and 2 stand for one, two and three second-order sections. Both tables are read at
// the mode minus one: mode 9, eBP24, reads index 8 and gets family 2 and slope 1. The slope entry
// for mode 4 is not taken over, since ApplyMode leaves the slope alone there.
constexpr std::array<int32_t, 16> kModeSlope{0, 1, 2, 1, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2};
constexpr int32_t kModeLP6 = 0;
constexpr int32_t kModeHP6 = 4;

bool ElementFlag(const XmlNode* node, DeclarativeUI::SShared& shared, const char* name)
{
    return XMLUtils::GetAttributeBool(name, node, nullptr, false, shared.GetNumericConstants());
}

} // namespace

MultiModeBiquadScreen::MultiModeBiquadScreen(const std::string& name,
                                             DeclarativeUI::IParameterControllerGenerator* generator,
                                             const std::vector<uint32_t>& ids,
                                             const std::vector<std::string>& names, bool withQ,
                                             bool slotModeOnly)
    : IFilterScreen(name, generator, ids, names, {"Type", "Family", "Slope"}),
      mQMapping(MappingTools::ExponentialPotardMapping(5.0f, 0.0067836549f)), mWithQ(withQ),
      mSlotModeOnly(slotModeOnly)
{
    mQMapping.min = 0.5f;
    mQMapping.max = 15.0f;
    RegisterSlot("SetMode", e_void_string,
                 std::function<void(const std::string&)>(
                     [this](const std::string& mode)
                     {
                         if (!mSlotModeOnly)
                             return;
                         // An unknown name is logged; the screen keeps its mode.
                         DeclarativeUI::GuardCallback("MultiModeBiquadScreen SetMode",
                                                      [&]
                                                      {
                                                          SetModeByName(mode);
                                                          // ApplyMode does not set the dirty flag, so the slot
                                                          // does. An unknown name throws on the line before
                                                          // and causes no rebuild.
                                                          mCurveDirty = true;
                                                      });
                     }));
}

const std::map<std::string, int32_t>& MultiModeBiquadScreen::ModesByName()
{
    // These numbers share their order with the Type parameter and, minus one, with the family and
    // slope tables; a mode moved here has to move there too.
    static const std::map<std::string, int32_t> modes{
        {"eLP6", 0},        {"eLP12", 1},       {"eLP24", 2},     {"eLP36", 3},     {"eHP6", 4},
        {"eHP12", 5},       {"eHP24", 6},       {"eHP36", 7},     {"eBP12", 8},     {"eBP24", 9},
        {"eBP36", 10},      {"eNotch12", 11},   {"eNotch24", 12}, {"eNotch36", 13}, {"eAllPass12", 14},
        {"eAllPass24", 15}, {"eAllPass36", 16},
    };
    return modes;
}

MultiModeBiquadScreen* MultiModeBiquadScreen::Create(const XmlNode* node, const std::string& name,
                                                     DeclarativeUI::SShared& shared)
{
    const bool withQ = ElementFlag(node, shared, "with-q");
    const bool slotModeOnly = ElementFlag(node, shared, "slotModeOnly");
    const ParametersAttributes parameters = GetParametersAttributes(node, name, shared, "param");
    auto screen = std::make_unique<MultiModeBiquadScreen>(name, shared.mGenerator, parameters.ids,
                                                          parameters.names, withQ, slotModeOnly);
    // An unknown mode throws here and the unique_ptr frees the new screen. The caller owns the
    // screen once release has run.
    if (const XmlAttribute* mode = XMLUtils::GetAttribute("mode", node, nullptr))
        screen->SetModeByName(mode->value());
    screen->ReadFilterScreenAttributes(node, shared);
    return screen.release();
}

void MultiModeBiquadScreen::SetModeByName(const std::string& mode)
{
    const auto found = ModesByName().find(mode);
    if (found == ModesByName().end())
        BRENVIK_THROW("Unknown filter mode " + mode);
    ApplyMode(found->second);
}

void MultiModeBiquadScreen::ApplyMode(int32_t mode)
{
    if (mode == mFilterType)
        return;
    mFilterType = mode;
    if (mAdaptiveYAxis)
        mRangeNeedsUpdate = true;
    const int32_t index = mode - 1;
    // Mode 0 gives index -1 and lands here with the family kNotch and its old slope.
    // ComputeResponse still draws the first-order low-pass, because it tests the mode before the
    // family.
    if (index < 0 || index >= static_cast<int32_t>(kModeFamily.size()))
    {
        mFilterFamily = kNotch;
        return;
    }
    mFilterFamily = kModeFamily[static_cast<size_t>(index)];
    if (mode != kModeHP6)
        mFilterSlope = kModeSlope[static_cast<size_t>(index)];
}

void MultiModeBiquadScreen::OnParameterChanged(uint32_t paramId, bool& curveChanged)
{
    const auto indexAt = [this](size_t position)
    { return GetParameterControllerAt(position).GetDiscreteIndex(); };
    if (paramId == mParamIds[kType])
    {
        if (mSlotModeOnly)
            return;
        const int32_t mode = indexAt(kType);
        if (mode != mFilterType)
        {
            ApplyMode(mode);
            curveChanged = true;
        }
    }
    else if (paramId == mParamIds[kFamily] || paramId == mParamIds[kSlope])
    {
        const bool family = paramId == mParamIds[kFamily];
        int32_t& member = family ? mFilterFamily : mFilterSlope;
        const int32_t value = indexAt(family ? kFamily : kSlope);
        if (value != member)
        {
            member = value;
            if (mAdaptiveYAxis)
                mRangeNeedsUpdate = true;
            curveChanged = true;
        }
    }
}

void MultiModeBiquadScreen::ComputeResponse(const std::vector<float>& frequencies, std::vector<float>& values)
{
    mShowPhase = mFilterFamily == kAllPass;
    const float fc = mCutoffValue;
    const float resonance = mResonanceMapping.ToNormalized(mResonanceValue);
    // The all-pass family takes its Q from the exponential curve whatever with-q says. The other
    // families do so when with-q is off; with it on, the resonance value is the Q itself.
    const float q = mFilterFamily == kAllPass || !mWithQ ? mQMapping.ToPlain(resonance) : mResonanceValue;
    const float scale = mFilterSlope == 1 ? 20.0f : mFilterSlope == 2 ? 30.0f : 10.0f;
    for (size_t i = 0; i < frequencies.size() && i < values.size(); ++i)
    {
        const float x = frequencies[i] / fc;
        const float x2 = x * x;
        if (mFilterType == kModeLP6 || mFilterType == kModeHP6)
        {
            const float numerator = mFilterType == kModeLP6 ? 1.0f : x2;
            values[i] = 10.0f * std::log10(numerator / (1.0f + x2));
            continue;
        }
        if (mFilterFamily == kAllPass)
        {
            // One section has the phase -2 atan(b / a). The other two branches put the tangent
            // formulas for twice and three times that angle into a single atan, so the result
            // stays between -pi and pi instead of adding up over the sections.
            const float a = 1.0f - x2;
            const float b = x / q;
            if (mFilterSlope == 0)
                values[i] = -2.0f * std::atan(b / a);
            else if (mFilterSlope == 1)
                values[i] = -2.0f * std::atan(2.0f * a * b / (a * a - b * b));
            else
                values[i] = -2.0f * std::atan(b * (3.0f * a * a - b * b) / (a * (a * a - 3.0f * b * b)));
            continue;
        }
        float numerator = 1.0f;
        if (mFilterFamily == kHighPass)
            numerator = x2 * x2;
        else if (mFilterFamily == kBandPass)
            numerator = x2;
        else if (mFilterFamily == kNotch)
            numerator = (x2 - 1.0f) * (x2 - 1.0f);
        const float k = mFilterFamily == kBandPass ? q : 1.0f;
        // The quotient is the squared magnitude of one section, so a scale of 10 gives its
        // decibels, and 20 or 30 those of two or three sections. At x = 1 and Q = 4 a low-pass
        // gives 16, or 12.04 dB. The factor k makes the band-pass peak Q instead of Q squared: 4,
        // or 6.02 dB.
        const float denominator = ((1.0f - x2) * (1.0f - x2) + x2 / (q * q)) * k;
        values[i] = scale * std::log10(numerator / denominator);
    }
}

} // namespace Brenvik::JuceBrenvikLib
