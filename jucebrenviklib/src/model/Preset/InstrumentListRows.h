#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "jucebrenviklib/src/model/basics/InstrumentVariations.h"

namespace Brenvik::JuceBrenvikLib
{

// The rows of the preset browser's instrument lists: the undefined
// instrument 0 and each distinct listed instrument take one row, or one per
// variation for an instrument whose variations are listed as instruments.
// A text is read as a decimal id (leading blanks skipped, up to the first
// non-digit), else as an instrument's versioned name; an unknown one is 0.
int32_t CountInstrumentListRows(const std::vector<std::string>& instrumentIds,
                                const std::map<int32_t, VariationInfo>& variations = InstrumentVariations());

struct InstrumentListRow
{
    int32_t row = 0;
    std::string label;
};

// The row of an instrument (of its variation, when they are listed) and the
// name it shows; (0, empty) for an id the list lacks. A variation index
// outside the instrument's list gives the instrument's own row and name.
InstrumentListRow
FindInstrumentListRow(const std::vector<std::string>& instrumentIds, uint32_t id, int32_t variationIndex,
                      const std::map<int32_t, VariationInfo>& variations = InstrumentVariations());

} // namespace Brenvik::JuceBrenvikLib
