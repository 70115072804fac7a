#pragma once

#include <cstdint>
#include <map>
#include <string>

// What completes the instrument table for display and for the succession of
// a product's major versions. Built on first use, read-only afterwards.
namespace Brenvik::JuceBrenvikLib
{

// Shorter names the browser and the database show for a few instruments.
const std::map<int32_t, std::string>& InstrumentShortNames();
// A former major version's id to the id of the version that replaced it
// (direct successors only: a product may take two steps to its newest).
const std::map<uint32_t, uint32_t>& SupersededInstruments();
// A product's former display name to its current (versioned) one.
const std::map<std::string, std::string>& ProductRenames();

// The short name when there is one, else the table's name; empty outside
// the table.
std::string DisplayNameOfInstrument(int32_t id);

bool IsSupersededInstrument(int32_t id);
// The direct successor, or 0 for an id that is not superseded.
int32_t GetSuccessorInstrument(int32_t id);

bool IsFormerProductName(const std::string& name);
// The current name of a former one; other names come back unchanged.
std::string GetCurrentProductName(const std::string& name);

} // namespace Brenvik::JuceBrenvikLib
