#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Instruments that come in several variations under one InstrumentId: most
// effects as stereo and mono, one sampler by its edit mode. A preset's
// variation index is read from the parameter named here. Built on first use,
// read-only afterwards.
namespace Brenvik::JuceBrenvikLib
{

struct VariationInfo
{
    std::string parameterName;
    std::vector<std::string> variationNames;
    bool listAsInstruments = false;
};

const std::map<int32_t, VariationInfo>& InstrumentVariations();

// The instrument's row, or null when it has no variations.
const VariationInfo* FindInstrumentVariations(int32_t instrumentId);

} // namespace Brenvik::JuceBrenvikLib
