#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "jucebrenviklib/src/model/Preset/PresetData.h"

namespace Brenvik::JuceBrenvikLib
{
class IPresetManager;
}

// The side-by-side table of presets that the comparison export writes: one
// column per selected preset, one row per field, metadata key, parameter
// and data parameter.
namespace Brenvik::JuceBrenvikLib::DozidOrurezOreravu
{

struct ComparisonTable
{
    // Entry k belongs to the preset at selection position k.
    using Entries = std::vector<std::optional<std::string>>;
    // Display name, then the parameter's name.
    using Key = std::pair<std::string, std::string>;

    std::vector<std::string> columnNames;
    std::map<std::string, Entries> info;
    std::map<std::string, Entries> metadata;
    std::map<Key, Entries> parameters;
    std::map<Key, Entries> dataParameters;
    std::map<Key, Entries> addedParameters;
    std::map<Key, Entries> addedDataParameters;
};

// The name of a mapped parameter by its id (with its slot's prefix when the
// flag is set); empty for none.
using MappedParameterName = std::function<std::string(int32_t id, bool withPrefix)>;

// Adds identity (the preset's own, or one part's: part 1 or 2) as the column
// at selection position k; preset holds the values. Names and values are
// shown as the manager's parameter descriptions show them.
void AddPresetToComparisonTable(ComparisonTable& table, IPresetManager& manager, const PresetDataId& identity,
                                const PresetData& preset, size_t k, int32_t part,
                                const MappedParameterName& mappedName = {});
// Keeps the rows whose values differ between the n presets read; with
// twoPresets, the rows one preset lacks move to the added sections.
void PruneComparisonTable(ComparisonTable& table, size_t n, bool twoPresets);
void WriteComparisonTable(std::string& out, const ComparisonTable& table, const std::string& title,
                          bool twoPresets);
// A data parameter as text: mapped references (by their parameter's name
// when mappedName gives one), sample records, printable text, else a hex
// dump.
std::string FormatDataParameterValue(const std::string& name, const std::string& data,
                                     const MappedParameterName& mappedName = {});
// Between double quotes, inner quotes doubled; nothing for an absent value.
std::string QuoteComparisonField(const std::optional<std::string>& value);

} // namespace Brenvik::JuceBrenvikLib::DozidOrurezOreravu
