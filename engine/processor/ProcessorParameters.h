#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace Brenvik::Processor
{

// The engine id of the processor's first own parameter: the modules' ids
// come before it (MorvModuleTree.h checks the sum).
inline constexpr uint32_t kFirstOwnParamId = 2341;

// How one row of the processor's own parameters is made. A row is one
// record, or copies of it named stem + n + suffix for n from firstNumber.
struct OwnParamRow
{
    enum class Form : uint8_t
    {
        kPlain,
        kSteps,
        kMapped,
    };

    std::string_view stem;
    Form form = Form::kPlain;
    // Steps: the count of values and the first one.
    uint32_t steps = 0;
    float first = 0.0f;
    // Mapped: the knob-mapping type, the range and the shape.
    int32_t mapping = 0;
    float min = 0.0f;
    float max = 1.0f;
    float shape = 1.0f;
    // Real value 0, the normalized value derived on first read.
    bool startsAtZero = false;
    // 0: one record named stem.
    uint32_t copies = 0;
    uint32_t firstNumber = 1;
    std::string_view suffix = {};

    constexpr uint32_t Count() const { return copies == 0 ? 1 : copies; }
};

namespace OwnParamForms
{

inline constexpr int32_t kLinear = 1;
inline constexpr int32_t kExponential = 4;
inline constexpr int32_t kBipolarExponential = 5;

constexpr OwnParamRow Plain(std::string_view name)
{
    return OwnParamRow{.stem = name};
}

constexpr OwnParamRow Steps(std::string_view name, uint32_t count, float first = 0.0f)
{
    return OwnParamRow{.stem = name, .form = OwnParamRow::Form::kSteps, .steps = count, .first = first};
}

constexpr OwnParamRow Mapped(std::string_view name, int32_t type, float min, float max, float shape = 1.0f)
{
    return OwnParamRow{.stem = name,
                       .form = OwnParamRow::Form::kMapped,
                       .mapping = type,
                       .min = min,
                       .max = max,
                       .shape = shape};
}

constexpr OwnParamRow StartsAtZero(OwnParamRow row)
{
    row.startsAtZero = true;
    return row;
}

constexpr OwnParamRow Numbered(OwnParamRow row, uint32_t copies, uint32_t firstNumber = 1,
                               std::string_view suffix = {})
{
    row.copies = copies;
    row.firstNumber = firstNumber;
    row.suffix = suffix;
    return row;
}

} // namespace OwnParamForms

// The processor's own parameters in engine id order: the one declaration of
// their names, ids and records. The plug-in binds them by name, so names,
// order, kinds and ranges are a contract; SynthProcessor reads the first
// nine and the meters by their places.
inline constexpr auto kOwnParamRows = []
{
    using namespace OwnParamForms;
    return std::array{
        Mapped("VST3_PitchBend", kLinear, -1.0f, 1.0f),
        Plain("VST3_CtrlModWheel"),
        Plain("VST3_CtrlSustainOnOff"),
        Plain("VST3_CtrlAllNotesOff"),
        Plain("VST3_AfterTouch"),
        Steps("Panic", 2),
        Steps("PresetLoading", 2),
        Plain("GUI Visible"),
        StartsAtZero(Mapped("Synth_Master_Volume", kExponential, -60.0f, 0.0f, -3.0f)),
        Steps("MPE_Enabled", 2),
        Mapped("MPE_PitchRange", kLinear, 2.0f, 96.0f),
        Steps("MPE_SlideMode", 3),
        Plain("MPE_GlobalBrightness"),
        Steps("MTS_HasMaster", 2),
        Steps("MTS_Retuning_Mode", 2),
        Plain("VU_LevelLeft"),
        Plain("VU_LevelRight"),
        Numbered(StartsAtZero(Mapped("MPE_PitchBend_", kLinear, -1.0f, 1.0f)), 16, 0),
        Numbered(Plain("MPE_Aftertouch_"), 16, 0),
        Numbered(Plain("MPE_Brightness_"), 16, 0),
        // Declared plain; construction re-maps it to decibels.
        Plain("Master_Volume"),
        Plain("Chord"),
        Plain("MasterTune"),
        Steps("PitchBendRange", 9),
        Steps("UnisonNb", 8, 1.0f),
        Steps("Polyphony", 10),
        Steps("ArpSeq_ArpModeInternal", 6),
        Mapped("Portamento", kExponential, 0.0f, 3.8f, 2.8f),
        Steps("Portamento_Quantized", 2),
        Plain("Osc2_Detune"),
        Plain("LFO_TriWave"),
        Plain("LFO_SquareWave"),
        Plain("LFO_SawWave"),
        Plain("UnisonOn"),
        Steps("Aftertouch Type", 2),
        Steps("Spread_Mode", 2),
        Plain("Spread_Global_Amount"),
        Plain("Spread_Global_Amount_WithModulation"),
        Mapped("Osc_Spread_Global_Amount", kBipolarExponential, -0.25f, 0.25f),
        Mapped("Filter_Spread_Global_Amount", kBipolarExponential, -0.25f, 0.25f),
        Steps("ArpSeq_On", 2),
        Numbered(Steps("Func", 2), 4, 1, "_Poly"),
        Steps("Legato_Modulations_Mode", 2),
        Steps("BendOsc2Only", 2),
        Mapped("Modulation_Depth", kExponential, 0.0f, 1.0f, 6.5f),
        Steps("VolumeMod", 2),
        Steps("SelectedFunc", 4),
        Numbered(Steps("Chord_Key", 2), 25),
        Numbered(Mapped("Pan_Voice", kLinear, -1.0f, 1.0f), 8),
        Numbered(Steps("VoicePlaying", 2), 8),
        // No spread until the engine reports one: an engine at rest reads narrow.
        StartsAtZero(Mapped("OutOscSpread", kLinear, -1.0f, 1.0f)),
        StartsAtZero(Mapped("OutFilterSpread", kLinear, -1.0f, 1.0f)),
        StartsAtZero(Mapped("OutLFOSpread", kLinear, -1.0f, 1.0f)),
        Steps("Envelope1_Dispersion_Seed", 100),
        Steps("Envelope2_Dispersion_Seed", 100),
        Steps("EnvRetrigMode", 2),
        Steps("Condition", 4),
        Plain("PitchDispersionAmount"),
        Plain("PWDispersionAmount"),
        Plain("CutoffDispersionAmount"),
        Plain("ResoDispersionAmount"),
        Plain("EnvDispersionAmount"),
        Plain("ModDispersionAmount"),
    };
}();

inline constexpr uint32_t kOwnParamCount = []
{
    uint32_t count = 0;
    for (const OwnParamRow& row : kOwnParamRows)
        count += row.Count();
    return count;
}();

namespace OwnParamLookup
{

// The number n when name is stem + n + suffix of a numbered row, else -1.
constexpr int64_t NumberIn(const OwnParamRow& row, std::string_view name)
{
    if (row.copies == 0 || name.size() <= row.stem.size() + row.suffix.size() ||
        name.substr(0, row.stem.size()) != row.stem ||
        name.substr(name.size() - row.suffix.size()) != row.suffix)
        return -1;
    const std::string_view digits =
        name.substr(row.stem.size(), name.size() - row.stem.size() - row.suffix.size());
    // No leading zeros: "Chord_Key01" is not "Chord_Key1".
    if (digits.size() > 1 && digits[0] == '0')
        return -1;
    int64_t number = 0;
    for (const char c : digits)
    {
        if (c < '0' || c > '9' || number > row.firstNumber + row.copies)
            return -1;
        number = number * 10 + (c - '0');
    }
    return number >= row.firstNumber && number < row.firstNumber + row.copies ? number : -1;
}

// Reached only by an OwnParamId of a name the table lacks; not constexpr, so
// that such a name fails the build where a constant is made of it.
inline uint32_t NoSuchOwnParameter()
{
    return UINT32_MAX;
}

} // namespace OwnParamLookup

// The engine id of the own parameter name ("Pan_Voice3" for a numbered
// row). A constant made of a name the table lacks does not build.
constexpr uint32_t OwnParamId(std::string_view name)
{
    uint32_t id = kFirstOwnParamId;
    for (const OwnParamRow& row : kOwnParamRows)
    {
        if (row.copies == 0 && row.stem == name)
            return id;
        if (const int64_t number = OwnParamLookup::NumberIn(row, name); number >= 0)
            return id + static_cast<uint32_t>(number - row.firstNumber);
        id += row.Count();
    }
    return OwnParamLookup::NoSuchOwnParameter();
}

// The copies of a numbered row, 1 for a row of one record, 0 for none.
constexpr uint32_t OwnParamCopies(std::string_view stem)
{
    for (const OwnParamRow& row : kOwnParamRows)
    {
        if (row.stem == stem)
            return row.Count();
    }
    return 0;
}

} // namespace Brenvik::Processor
