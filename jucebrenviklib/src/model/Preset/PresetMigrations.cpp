/*
 * Adapts presets to changes of their instruments: it rescales values whose curve or grid changed,
 * repairs settings of factory presets and renumbers the targets of mappings. Each public function
 * changes the PresetData passed to it in place and picks its rules by instrument id, some of them
 * also by the version the preset was saved with. Factory repairs have no version check and run on
 * each load, so a repair has to recognise its own result. The renumbering functions share a
 * four-byte text encoding in which the top bit marks an encoded index.
 */
#include "jucebrenviklib/src/model/Preset/PresetMigrations.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <utility>

#include "basictools/stlutils/Version.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// Equal to -1 as a signed number. Its top bit is set as well, so it has to be sorted out before an
// entry is taken for an encoded index.
constexpr uint32_t kNoTarget = 0xFFFFFFFFu;
constexpr uint32_t kEncodedBit = 0x80000000u;
constexpr int kMacroSlots = 36;

// The grid fractions of the repairs, as the floats the presets hold.
constexpr float kEightFifteenths = 0.53333336f;
// The repairs compare these with ==, both to find a setting and to recognise one they made, so a
// constant with another last digit would no longer match stored presets.
constexpr float kElevenThirtyFifths = 0.31428573f;
constexpr float kFilterInput = 0.5974843f;
constexpr float kFourThirteenths = 0.30769232f;
constexpr float kTwoTwentyThirds = 0.08695652f;
constexpr float kFiveFourteenths = 0.35714287f;

// The bound is inclusive: a preset saved with exactly the reference version still gets the rule.
bool SavedAtMost(const std::string& saved, const char* reference)
{
    return ParseVersion(saved) <= ParseVersion(reference);
}

// Texts hold their number as four little-endian bytes; shorter texts hold none.
bool ReadIndex(const std::string& text, uint32_t& index)
{
    if (text.size() < 4)
        return false;
    index = 0;
    // Starts with the most significant byte, which is stored last. The cast to unsigned char keeps
    // bytes from 0x80 up from being sign-extended over the bits already read.
    for (int i = 3; i >= 0; --i)
        index = (index << 8) | static_cast<unsigned char>(text[static_cast<size_t>(i)]);
    return true;
}

// The inverse of ReadIndex, independent of the byte order of the machine: 0x80000001 becomes the
// bytes 01 00 00 80.
std::string IndexBytes(uint32_t index)
{
    std::string bytes(4, '\0');
    for (size_t i = 0; i < 4; ++i)
        bytes[i] = static_cast<char>((index >> (8 * i)) & 0xFFu);
    return bytes;
}

std::string MappedName(const std::string& prefix, const std::string& macro, int slot)
{
    return prefix + macro + "_Mapped" + std::to_string(slot);
}

// Reading a value the repairs name adds it with 0 when absent, as the rules
// were made on presets that always held them.
class Values
{
public:
    // Holds a reference to the preset's map, so it must not outlive the preset, and writes through
    // it change the preset directly.
    explicit Values(PresetData& preset) : mValues(preset.paramValues) {}

    float& operator[](const std::string& name) { return mValues[name]; }
    // For rules that must tell a missing value from a stored 0; unlike operator[] it adds nothing
    // to the map.
    const float* Find(const std::string& name) const
    {
        const auto it = mValues.find(name);
        return it != mValues.end() ? &it->second : nullptr;
    }

private:
    std::map<std::string, float>& mValues;
};

// Gives one modulation slot a fixed route unless a slot already has it. The search for a slot with
// input 0.8 runs from 8 down to 1, so with slots 2 and 5 at 0.8 slot 5 is changed. The route it
// sets is the one the first loop looks for, so the next load leaves the preset alone.
void RepairModulationRouting3(Values& v)
{
    const auto name = [](int slot, const char* part)
    { return "MODULATION0" + std::to_string(slot) + "_" + part; };
    bool routed = false;
    for (int j = 1; j <= 8; ++j)
        routed = routed ||
                 (v[name(j, "INPUT")] == kEightFifteenths && v[name(j, "OUTPUT")] == kElevenThirtyFifths);
    if (routed)
        return;
    for (int j = 8; j >= 1; --j)
    {
        if (v[name(j, "INPUT")] == 0.8f)
        {
            v[name(j, "INPUT")] = kEightFifteenths;
            v[name(j, "AMOUNT")] = 0.5f;
            v[name(j, "OUTPUT")] = kElevenThirtyFifths;
            return;
        }
    }
}

// Places module type 0.6 in the highest-numbered free pedal, if no pedal has it yet and the
// keyboard model is 0. With types 0.2, 0, 0 and 0.4 in pedals 1 to 4, pedal 3 is taken. A missing
// type reads as 0 and counts as free.
void RepairPedals59(Values& v)
{
    const float keyboardModel = v["Keyboard Model"];
    const auto pedal = [](int n, const char* suffix) { return "Tolvar_Pedal" + std::to_string(n) + suffix; };
    for (int n = 4; n >= 1; --n)
    {
        if (v[pedal(n, "_ModuleType")] == 0.6f)
            return;
    }
    if (keyboardModel != 0.0f)
        return;
    for (int n = 4; n >= 1; --n)
    {
        if (v[pedal(n, "_ModuleType")] == 0.0f)
        {
            v[pedal(n, "_ModuleType")] = 0.6f;
            v[pedal(n, "_StereoPan_LFO_MidiSync")] = 1.0f;
            v[pedal(n, "_StereoPan_RateSync")] = 0.625f;
            v[pedal(n, "_Wet")] = 0.0f;
            return;
        }
    }
}

// The filter inputs instrument 2's repair may set, in the order it tries
// them, each with its amount.
constexpr std::pair<const char*, const char*> kFilterInputs2[] = {{"IN_FM2_FILTRE1", "AMOUNT_FM2_FILTRE1"},
                                                                  {"IN_FM3_FILTRE1", "AMOUNT_FM3_FILTRE1"},
                                                                  {"IN_FM1_FILTRE1", "AMOUNT_FM1_FILTRE1"},
                                                                  {"IN_RM1_FILTRE1", "AMOUNT_RES_FILTRE1"}};

// Every load repairs a factory preset: one that was saved after its repair
// holds the input the repair set, and setting the next input too would
// change the sound again at each load.
bool FilterInputRepaired2(const Values& v)
{
    for (const auto& [input, amount] : kFilterInputs2)
    {
        const float* in = v.Find(input);
        const float* of = v.Find(amount);
        // Input and amount must both match, as either value alone could be a sound's own setting.
        if (in != nullptr && of != nullptr && *in == kFilterInput && *of == 0.5f)
            return true;
    }
    return false;
}

void SetFirstFilterInput2(Values& v)
{
    // The first two inputs always qualify; the third only for a filter type
    // the resonance input does not suit, the fourth only for one it does
    // (read only then, as a missing value reads as a new 0).
    const auto qualifies = [&v](size_t n)
    {
        if (n < 2)
            return true;
        const float select = v["SELECT_FILTRE1"];
        // True for the third input when the filter type is neither 0 nor 1, and for the fourth
        // when it is one of them. With the first two inputs in use and type 1, the third is passed
        // over and the fourth is set.
        return (select == 0.0f || select == 1.0f) == (n == 3);
    };
    for (size_t n = 0; n < std::size(kFilterInputs2); ++n)
    {
        const auto& [input, amount] = kFilterInputs2[n];
        // The input is tested first, so the filter type is looked up only for an input that is
        // still 0. If no input qualifies, the preset stays as it is.
        if (v[input] == 0.0f && qualifies(n))
        {
            v[input] = kFilterInput;
            v[amount] = 0.5f;
            return;
        }
    }
}

void RepairFilterInputs2(Values& v)
{
    if (!FilterInputRepaired2(v))
        SetFirstFilterInput2(v);
    // Independent of the filter repair above, so it also applies to presets already repaired
    // there. Once the fourth value is 0.5 the condition no longer holds.
    if (v["TRANCHE2U_1"] != 0.5f && v["TRANCHE2U_2"] != 0.5f && v["TRANCHE2U_3"] != 0.5f &&
        v["TRANCHE2U_4"] == 1.0f)
        v["TRANCHE2U_4"] = 0.5f;
}

// Fills the fifth envelope with a fixed shape if it has no destination. The destination it writes
// is not 0, so a later load returns early and keeps the shape as it is then.
void RepairEnvelope27(Values& v)
{
    const auto envelope = [](int e, const char* suffix)
    { return "ModEnvelope_" + std::to_string(e) + "_FunctionGenerator_" + suffix; };
    // Summed before the shape is written, because the fifth destination is about to become nonzero
    // and would hide that no envelope was in use.
    float sum = 0.0f;
    for (int e = 1; e <= 5; ++e)
        sum += v[envelope(e, "Destination")];
    if (v[envelope(5, "Destination")] != 0.0f)
        return;
    const std::pair<const char*, float> shape[] = {{"Destination", kFiveFourteenths},
                                                   {"Amount", 0.5f},
                                                   {"RateSynced", 0.4f},
                                                   {"RateUnSynced", 0.4f},
                                                   {"Mode", 1.0f},
                                                   {"PointX1", 0.0f},
                                                   {"PointY1", 0.5f},
                                                   {"PointX2", 0.25f},
                                                   {"PointY2", 1.0f},
                                                   {"PointX3", 0.75f},
                                                   {"PointY3", 0.0f},
                                                   {"PointX4", 1.0f},
                                                   {"PointY4", 0.5f},
                                                   {"LastActivePointIndex", 0.2f}};
    for (const auto& [suffix, value] : shape)
        v[envelope(5, suffix)] = value;
    // The switch is turned on only if the destinations summed to 0; otherwise its stored state is
    // kept.
    if (sum == 0.0f)
        v["Zornwell_ModEnvelopes_OnOff"] = 1.0f;
}

// Adds a modulation with source 1.0 in the first free slot, provided that no source is 1.0 yet and
// no equivalent route exists. With slots 1 and 2 in use and slot 3 at 0, slot 3 is filled. Its new
// source makes noneIsOne false on the next load.
void RepairModulation8(Values& v)
{
    const auto slot = [](int m, const char* part) { return "Modulation " + std::to_string(m) + " " + part; };
    bool noneIsOne = v["VCF Modulation Source"] != 1.0f && v["VCO1 Modulation Source"] != 1.0f &&
                     v["VCO2 Modulation Source"] != 1.0f;
    for (int m = 1; m <= 8 && noneIsOne; ++m)
        noneIsOne = v[slot(m, "Source")] != 1.0f;
    bool routed = v["VCF Modulation Source"] == 0.5f;
    for (int m = 1; m <= 8 && !routed; ++m)
        routed = v[slot(m, "Source")] == 0.875f && v[slot(m, "Destination")] == kFourThirteenths;
    // If all eight sources are nonzero, the loop below finds no slot and nothing is changed.
    if (!noneIsOne || routed)
        return;
    for (int m = 1; m <= 8; ++m)
    {
        if (v[slot(m, "Source")] == 0.0f)
        {
            v[slot(m, "Source")] = 1.0f;
            v[slot(m, "Amount")] = 0.5f;
            v[slot(m, "Destination")] = kFourThirteenths;
            return;
        }
    }
}

// Works in two stages: it first returns the amounts of source 1 to the neutral 0.5 if the step
// values are all 0.5, and then routes source 2 to an output. The first stage has to come first,
// because an output counts as free only if its amounts are neutral.
void RepairSequencer36(Values& v)
{
    const auto amount = [](int source, int output)
    { return "GroupModulations_Src" + std::to_string(source) + "_Out" + std::to_string(output) + "_Amount"; };
    bool sequencerInUse = false;
    bool amountsSet = false;
    for (int k = 0; k <= 3; ++k)
    {
        const float* value = v.Find(amount(1, k));
        amountsSet = amountsSet || (value != nullptr && *value != 0.5f);
    }
    if (amountsSet)
    {
        // The steps are examined only if an amount is set. A missing step is added as 0, which
        // differs from 0.5 and so counts as in use.
        for (int s = 1; s <= 32; ++s)
            sequencerInUse =
                sequencerInUse || v["GroupModulations_StepSeq_StepVal" + std::to_string(s)] != 0.5f;
        if (!sequencerInUse)
        {
            for (int k = 0; k <= 3; ++k)
            {
                if (v.Find(amount(1, k)) != nullptr)
                    v[amount(1, k)] = 0.5f;
            }
        }
    }
    if (v["Sequencer_KeyboardTranspose"] == 1.0f || sequencerInUse)
        return;

    // Outputs count from 0 and parameters from 1: output 0 belongs to Param1_ModDest.
    const auto destination = [](int g) { return "Param" + std::to_string(g + 1) + "_ModDest"; };
    bool anyRouted = false;
    for (int g = 0; g <= 3; ++g)
    {
        if (v[destination(g)] == kTwoTwentyThirds)
        {
            anyRouted = true;
            // An existing route keeps its amount; just a missing one is filled in.
            if (v.Find(amount(2, g)) == nullptr)
                v[amount(2, g)] = 0.501f;
        }
    }
    if (anyRouted)
        return;
    // Takes the first output where all six sources are missing or at 0.5. If source 3 has 0.7 on
    // output 0 and output 1 is neutral, Param2_ModDest is set. On the next load that destination
    // is found by the loop above, so no second output is used.
    for (int g = 0; g <= 3; ++g)
    {
        bool free = true;
        for (int s = 1; s <= 6 && free; ++s)
        {
            const float* value = v.Find(amount(s, g));
            free = value == nullptr || *value == 0.5f;
        }
        if (free)
        {
            v[destination(g)] = kTwoTwentyThirds;
            v[amount(2, g)] = 0.501f;
            return;
        }
    }
}

// Sets the entries named to value when the switch is 0.
void ZeroWhenOff(Values& v, const char* offSwitch, std::initializer_list<const char*> names)
{
    // A missing switch reads as a new 0 and therefore counts as off.
    if (v[offSwitch] != 0.0f)
        return;
    for (const char* name : names)
        v[name] = 0.0f;
}

// Maps 0 to 0 and 1 to 1 but lifts the middle: 0.5 gives d = 0.5 and a result of about 0.89. Both
// exponential branches yield 0.5 at v = 0.5, so the curve has no jump there. The last factor is 1
// / 6.5, where 6.5 is the logarithm reached at d = 1.
float VibratoCurve(float v)
{
    const float d = v <= 0.5f ? 0.51556885f * std::exp(7.0f * v - 3.5f) - 0.015568852f
                              : 1.0155689f - 0.51556885f * std::exp(3.5f - 7.0f * v);
    return std::log(664.14166f * d + 1.0f) * 0.15384616f;
}

} // namespace

void ApplyValueRescales(PresetData& preset, const UpdatePass& pass)
{
    if (pass.instrumentId == 25)
    {
        // The 32-step algorithm grid became a 31-step one.
        float& algorithm = preset.paramValues.at(pass.prefix + "Algorithm");
        // Both grid tests use the saved value, since algorithm may already be changed by the
        // first. 0.5 is step 16 of 32 and becomes 16/31. 1.0 fits both grids: the first test makes
        // it 32/31, and the second brings it back to 1.
        const float saved = algorithm;
        const float steps32 = 32.0f * saved;
        // Infinity equals its own truncation, so it has to be excluded explicitly.
        if (std::isfinite(steps32) && steps32 == std::trunc(steps32))
            algorithm = steps32 / 31.0f;
        const float steps31 = 31.0f * saved;
        if (std::isfinite(steps31) && steps31 == std::trunc(steps31))
            algorithm = steps31 / 31.0f;
    }
    // The rules below name the preset's own parameters: a slot pass would
    // apply them to those again.
    if (pass.instrumentId != 51 || pass.childIndex != 0)
        return;
    if (IsVersionLowerOrEqual(preset.id.instrumentVersion, "0.90.1.B"))
    {
        for (const char* name :
             {"FX1_Compressor_InputGain", "FX2_Compressor_InputGain", "FX3_Compressor_InputGain"})
        {
            float& gain = preset.paramValues[name];
            // Stretches the middle half of the range over the whole: 0.25 becomes 0, 0.5 stays and
            // 0.75 becomes 1. Values beyond that are clamped, and so is a missing gain, which
            // reads as 0.
            gain = std::clamp(2.0f * gain - 0.5f, 0.0f, 1.0f);
        }
    }
    if (IsVersionLowerOrEqual(preset.id.instrumentVersion, "0.90.5.B"))
    {
        float& depth = preset.paramValues["Vibrato_Depth"];
        depth = VibratoCurve(depth);
    }
}

void ApplyFactoryRepairs(PresetData& preset, const UpdatePass& pass)
{
    // The repairs name the preset's own parameters: the preset's pass only.
    if (!preset.id.isFactory || pass.childIndex != 0)
        return;
    Values v(preset);
    switch (pass.instrumentId)
    {
    case 3:
        RepairModulationRouting3(v);
        break;
    case 28:
        for (const char* shelf : {"Low", "High"})
        {
            const std::string active = std::string("Equalizer ") + shelf + " Shelf Active";
            if (v[active] == 0.0f)
            {
                v[active] = 1.0f;
                v[std::string("Equalizer ") + shelf + " Shelf Gain"] = 0.5f;
            }
        }
        break;
    case 11:
        ZeroWhenOff(v, "Tremolo On/Off", {"Tremolo Depth", "Tremolo Rate"});
        ZeroWhenOff(v, "Vibrato On/Off", {"Vibrato Depth", "Vibrato Rate"});
        break;
    case 59:
        // With the switch at 0 the two values are set again on each load, always to the same
        // numbers, so repetition changes nothing further.
        if (v["Preamp Vibrato On"] == 0.0f)
        {
            v["Preamp Vibrato Intensity"] = 0.0f;
            v["Preamp Vibrato Speed"] = 0.5f;
        }
        RepairPedals59(v);
        break;
    case 38:
        ZeroWhenOff(v, "Chorus Upper", {"Organ Chorus Type"});
        break;
    case 2:
        RepairFilterInputs2(v);
        break;
    case 14:
        ZeroWhenOff(v, "Tremolo On/Off", {"Tremolo Rate", "Tremolo Ratio"});
        ZeroWhenOff(v, "AR Env On/Off", {"AR Env Attack", "AR Env Release"});
        break;
    case 13:
        // Applies only if all four vibrato amounts are 0. Three of them become 1.0, so the
        // condition fails on the next load; Vibrato_Amp stays 0.
        if (v["Vibrato_Amp"] == 0.0f && v["Voice1_Osc1_Vibrato"] == 0.0f &&
            v["Voice1_Osc2_Vibrato"] == 0.0f && v["Voice1_Filter_Vibrato"] == 0.0f)
        {
            v["Voice1_Osc1_Vibrato"] = 1.0f;
            v["Voice1_Osc2_Vibrato"] = 1.0f;
            v["Voice1_Filter_Vibrato"] = 1.0f;
        }
        break;
    case 26:
        // Each voice is judged by itself, so voices with a vibrato setting of their own keep it
        // while silent ones get the speed 0.62.
        for (int voice = 1; voice <= 10; ++voice)
        {
            const std::string base = "Voice" + std::to_string(voice) + "_Ormund_Voice_";
            if (v[base + "VibratoToFilter"] == 0.0f && v[base + "VibratoToLevel"] == 0.0f &&
                v[base + "VibratoSpeed"] == 0.0f)
                v[base + "VibratoSpeed"] = 0.62f;
        }
        break;
    case 12:
        if (v["Resonator Mode"] == 0.0f)
        {
            for (const char* cutoff : {"Resonator Cutoff 1", "Resonator Cutoff 2", "Resonator Cutoff 3"})
                v[cutoff] = 0.83f;
            v["Resonator Gain 1"] = 1.0f;
            v["Resonator Gain 2"] = 0.0f;
            v["Resonator Gain 3"] = 0.0f;
        }
        break;
    case 15:
        for (const char* n : {"1", "2"})
        {
            const std::string sustain = std::string("Index Envelope Sustain ") + n;
            if (v[std::string("Partial Modulation ") + n] == 0.0f && v[sustain] == 0.0f)
                v[sustain] = 1.0f;
        }
        break;
    case 27:
        RepairEnvelope27(v);
        break;
    case 8:
        RepairModulation8(v);
        break;
    case 36:
        if (preset.id.pack != "Factory")
            RepairSequencer36(v);
        break;
    default:
        break;
    }
}

// Turns plain indexes in __Mapped__ entries into an offset within the instrument's range plus the
// top bit. For instrument 38, 370 becomes 370 - 369 = 1 and is stored as 0x80000001. An entry
// already encoded lies above each range here, so a second run does not change it. Factory presets
// are left out.
void ReencodeMappingEntries(PresetData& preset)
{
    struct Range
    {
        int32_t instrumentId;
        const char* savedAtMost;
        uint32_t low;
        uint32_t high;
    };
    static constexpr Range kRanges[] = {
        {38, "2.1.1", 369, 386}, {4, "3.5.1", 1004, 1009}, {11, "2.5.1", 108, 132}, {27, "1.5.1", 254, 256}};
    if (preset.id.isFactory)
        return;
    for (const Range& range : kRanges)
    {
        if (preset.id.instrumentId != range.instrumentId ||
            !SavedAtMost(preset.id.instrumentVersion, range.savedAtMost))
            continue;
        for (auto& [name, value] : preset.paramTexts)
        {
            uint32_t index = 0;
            // The name has to begin with __Mapped__, so __HW_Mapped__ entries and those with a
            // child prefix are passed over.
            if (name.rfind("__Mapped__", 0) != 0 || !ReadIndex(value, index) || index == kNoTarget)
                continue;
            if (range.low <= index && index <= range.high)
                value = IndexBytes((index - range.low) | kEncodedBit);
        }
    }
}

// Moves encoded targets listed in oldIndexes to a new start while keeping their distances: with
// 10566, 10567 and 10579 and base 0 the results are 0, 1 and 13. The first index has to be the
// smallest, or the unsigned difference would wrap.
void RemapMacroTargets(PresetData& preset, const std::string& prefix, const std::string& macro,
                       const std::vector<uint32_t>& oldIndexes, int32_t base)
{
    if (oldIndexes.empty())
        return;
    for (int i = 1; i <= kMacroSlots; ++i)
    {
        const auto entry = preset.paramTexts.find(MappedName(prefix, macro, i));
        uint32_t target = 0;
        if (entry == preset.paramTexts.end() || !ReadIndex(entry->second, target) || target == kNoTarget)
            continue;
        // The list holds plain indexes and the entries encoded ones, so the top bit is added for
        // the comparison. A target without that bit does not match.
        const auto found = std::find_if(oldIndexes.begin(), oldIndexes.end(),
                                        [target](uint32_t old) { return target == (old | kEncodedBit); });
        if (found != oldIndexes.end())
        {
            const uint32_t moved = static_cast<uint32_t>(base) + (*found - oldIndexes.front());
            entry->second = IndexBytes(moved | kEncodedBit);
        }
    }
}

// Makes room for inserted parameters by raising each target at or above a threshold. Thresholds
// and deltas are paired by position; lists of different length change nothing.
void ShiftMacroTargets(PresetData& preset, const std::string& prefix, const std::string& macro,
                       const std::vector<uint32_t>& thresholds, const std::vector<uint32_t>& deltas)
{
    if (thresholds.size() != deltas.size())
        return;
    for (int i = 1; i <= kMacroSlots; ++i)
    {
        const auto entry = preset.paramTexts.find(MappedName(prefix, macro, i));
        uint32_t stored = 0;
        if (entry == preset.paramTexts.end() || !ReadIndex(entry->second, stored) || stored == kNoTarget)
            continue;
        uint32_t shifted = stored;
        for (size_t j = 0; j < thresholds.size(); ++j)
        {
            // Compares the value as shifted so far, so the order of the thresholds matters: with
            // 92 and 136 and deltas 2 and 1, 134 becomes 136 and then 137, while 100 stops at 102.
            if (shifted >= thresholds[j])
                shifted += deltas[j];
        }
        // A sum that came out as kNoTarget would turn a mapping into an empty slot, so such an
        // entry is kept as stored.
        if (shifted != stored && shifted != kNoTarget)
            entry->second = IndexBytes(shifted);
    }
}

void ApplyMacroTargetMigrations(PresetData& preset, const UpdatePass& pass)
{
    const std::string& p = pass.prefix;
    // Uses the version and prefix of the pass, not those of the preset, so that a part of a preset
    // can be migrated by its own version.
    const auto savedAtMost = [&pass](const char* reference) { return SavedAtMost(pass.version, reference); };
    switch (pass.instrumentId)
    {
    case 25:
        if (savedAtMost("1.8.0"))
            RemapMacroTargets(preset, p, "Macro1", {11390}, 0);
        break;
    case 36:
        if (savedAtMost("1.4.0"))
            RemapMacroTargets(preset, p, "Macro4", {11030, 11031, 11032, 11033}, 20);
        break;
    case 15:
        if (savedAtMost("2.8.0"))
            RemapMacroTargets(preset, p, "Macro3", {10514}, 0);
        break;
    case 68:
        if (savedAtMost("0.90.0.B"))
        {
            for (const char* macro : {"Macro1", "Macro2", "Macro3", "Macro4"})
                ShiftMacroTargets(preset, p, macro, {92, 136, 269, 402}, {2, 1, 1, 1});
        }
        break;
    case 75:
        // A shift cannot be repeated without harm: 91 becomes 96 and a second run would make it
        // 101. The version bound is what keeps presets saved later out.
        if (savedAtMost("0.90.1.2234"))
        {
            for (const char* macro : {"Macro1", "Macro2", "Macro3", "Macro4"})
                ShiftMacroTargets(preset, p, macro, {91}, {5});
        }
        break;
    case 52:
        if (savedAtMost("1.1.1"))
        {
            RemapMacroTargets(preset, p, "Macro1", {10566, 10567, 10579}, 0);
            std::vector<uint32_t> voiceTargets;
            // Builds 12 groups of three neighbouring indexes, 9 apart: 10444 to 10446, then 10453
            // to 10455. The gaps survive the move, so 10453 becomes 22 + 9 = 31.
            for (uint32_t q = 0; q < 12; ++q)
            {
                for (uint32_t r = 0; r < 3; ++r)
                    voiceTargets.push_back(10444 + 9 * q + r);
            }
            RemapMacroTargets(preset, p, "Macro4", voiceTargets, 22);
        }
        break;
    case 35:
        if (savedAtMost("1.4.0"))
        {
            std::vector<uint32_t> targets;
            // Yields 24 indexes 18 apart, from 10448 to 10862. With base 6 the second one, 10466,
            // becomes 24.
            for (uint32_t q = 0; q < 24; ++q)
                targets.push_back(10448 + 18 * q);
            RemapMacroTargets(preset, p, "Macro3", targets, 6);
        }
        break;
    default:
        break;
    }
}

} // namespace Brenvik::JuceBrenvikLib
