#pragma once

#include <optional>
#include <string>
#include <string_view>

// Texts of plain values in the units the processor contents give them, and
// the numbers a user types back. The editor's value displays, the status bar
// and the hardware screens format through here, so one value reads the same
// everywhere in the product; hosts get the plain number and the unit label
// of HostUnitOf.
//
// Units, with the plain value each expects:
//   "Hz-kHz"  hertz, shown in Hz below 1000 and in kHz above
//   "s-ms"    seconds, shown in ms below 1 s; "ms-s" milliseconds likewise
//             (both take "-prec-a-b" suffixes: a decimals for the larger
//             unit, b for the smaller; "Hz-kHz-prec-a-b" the same)
//   "Hz", "ms", "s"  a fixed unit
//   "dB"      decibels, signed
//   "%"       a fraction: 1 is 100 %
//   "st", "ct", "oct"  semitones, cents and octaves, signed
//   "deg"     degrees of phase, shown with the degree sign
//   ":1"      a ratio, shown as 4.0:1
// Any other unit follows the number after a blank; an empty unit shows the
// number alone.
namespace Brenvik::MappingTools
{

// The text of plain value in unit.
std::string FormatValueText(std::string_view unit, float plain);

// The plain value a text names in unit: a number with an optional sign,
// optionally followed by a unit (k, kHz, Hz, ms, s, %, dB, st, ct, ...; case
// does not matter). A bare number counts in the unit's own quantity (Hz for
// "Hz-kHz", seconds for "s-ms", percent for "%"); "-inf" reads as the lowest
// value. Empty when the text holds no number or a unit of another quantity.
std::optional<float> ParseValueText(std::string_view unit, std::string_view text);

// The unit a host shows beside the value: the first unit of an adaptive
// pair ("s-ms" gives "s"), the degree sign for "deg", else unit itself.
std::string HostUnitOf(std::string_view unit);

// What a host's number is to the plain value in unit: 100 for "%", whose
// plain value is a fraction, so that "50" beside "%" is a half; 1 for every
// other unit.
double HostNumberScale(std::string_view unit);

} // namespace Brenvik::MappingTools
