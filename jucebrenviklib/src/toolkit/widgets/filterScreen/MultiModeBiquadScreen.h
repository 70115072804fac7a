#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "jucebrenviklib/src/toolkit/widgets/filterScreen/IFilterScreen.h"

namespace Brenvik::JuceBrenvikLib
{

// The response of the multimode filter: low-pass, high-pass, band-pass,
// notch and all-pass curves of one to three second-order sections, and
// first-order low-pass and high-pass. The mode comes from "Type", or from
// "Family" and "Slope", or, with slotModeOnly, only from "SetMode".
// Element "filterscreen_multimode".
class MultiModeBiquadScreen : public IFilterScreen
{
public:
    enum OwnRole : size_t
    {
        kType = kBaseRoleCount,
        kFamily,
        kSlope,
    };
    enum Family : int32_t
    {
        kLowPass = 0,
        kHighPass,
        kBandPass,
        kNotch,
        kAllPass,
    };

    MultiModeBiquadScreen(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                          const std::vector<uint32_t>& ids, const std::vector<std::string>& names, bool withQ,
                          bool slotModeOnly);

    // Throws CException for an unknown "mode" or the attribute readers' errors.
    static MultiModeBiquadScreen* Create(const XmlNode* node, const std::string& name,
                                         DeclarativeUI::SShared& shared);

    // Throws CException "Unknown filter mode <name>".
    void SetModeByName(const std::string& mode);
    void ComputeResponse(const std::vector<float>& frequencies, std::vector<float>& values) override;
    void OnParameterChanged(uint32_t paramId, bool& curveChanged) override;

    int32_t GetFilterType() const { return mFilterType; }
    int32_t GetFilterFamily() const { return mFilterFamily; }
    int32_t GetFilterSlope() const { return mFilterSlope; }
    bool IsShowingPhase() const { return mShowPhase; }
    // The Q of a normalised resonance: 0.5 to 15, exponential.
    float QOf(float normalised) const { return mQMapping.ToPlain(normalised); }

private:
    void ApplyMode(int32_t mode);

    static const std::map<std::string, int32_t>& ModesByName();

    int32_t mFilterType = 1;
    int32_t mFilterFamily = kLowPass;
    int32_t mFilterSlope = 0;
    MappingTools::PotardMapping mQMapping;
    bool mWithQ;
    bool mSlotModeOnly;
};

} // namespace Brenvik::JuceBrenvikLib
