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

// The variation a preset's parameter value selects: the integer part of
// n * value, kept within 0 and n - 1. 0 for an instrument without a row, a
// preset without the parameter (looked up under prefix + its name) or a value
// that is not a number.
int32_t DeriveVariationIndex(int32_t instrumentId, const std::map<std::string, float>& values,
                             const std::string& prefix = {});

// An instrument without a row takes any index; one with a row takes 0 to n - 1.
bool IsVariationIndexValid(int32_t instrumentId, int32_t index);

// The variation rows the preset database registers: n, or 1 for an
// instrument without a row.
int32_t GetVariationRowCount(int32_t instrumentId);

} // namespace Brenvik::JuceBrenvikLib
