/*
 * Keeps, for each slot, the ids under which helper parameters are found, together with the fixed
 * names those ids belong to. A name's position in its list is the index of its id in the table of
 * the same kind, so lists and tables are joined by order alone. The three lookups check the slot,
 * then pass the matching table to LookUp, which checks the index and turns kAbsent into an empty
 * optional. Tables start cleared, and ClearSlot brings one slot back to that state.
 */
#include "wrapperlib/src/core/VST3/Parameters/InternalParamIds.h"

namespace Brenvik::WrapperLib
{

namespace
{

// The order must agree with InternalIndex in the header: "PresetLoading" is the fifth name and
// kPresetLoading is 4, "MPE_Enabled" stands at 44 as kMpeEnabled does. A name inserted in the
// middle shifts every later index. Too many names fail to compile, but too few leave empty names
// at the end without an error.
constexpr std::array<std::string_view, InternalParamIds::kInternalCount> kInternalNames = {
    "KeyboardNote1",
    "NoteColor1",
    "SlotActive1",
    "ControllerTabSelect1",
    "PresetLoading",
    "PresetMode",
    "GUI Size",
    "Anti-aliasing",
    "FrameLimiter",
    "Mono",
    "MonoInput",
    "MonoOutput",
    "MapAssignModeOn",
    "MapControllerTab",
    "Macro Edited",
    "CurrentMapAssignTargetParamId",
    "MacroAssignedParamIdChanged",
    "FirstPlayableNote",
    "MultiCore",
    "StandaloneTempo",
    "StandaloneTempoExternalSync",
    "Split Mode",
    "Split Point",
    "Bass On/Off",
    "Grey Keys",
    "Lower Split",
    "Upper Split",
    "MIDI Mode",
    "Piano Model",
    "Slot1_LowNote",
    "Slot1_HighNote",
    "Slot1_MidiChannel",
    "Slot1_Transpose",
    "Slot1_TransposeOctave",
    "Slot2_LowNote",
    "Slot2_HighNote",
    "Slot2_MidiChannel",
    "Slot2_Transpose",
    "Slot2_TransposeOctave",
    "StartPage",
    "SplitPointMode",
    "SplitPointSwap",
    "SplitOnOff",
    "ParamTransferAssignModeOn",
    "MPE_Enabled",
    "MPE_GlobalChannel",
    "MPE_NoteChannelsNb",
    "MPE_SlideCC",
    "MPE_SlideMode",
    "LatencyUpdated",
    "Firmware Update",
    "HardwarePartLEDControl",
    "HardwareDisplayLEDControl1",
    "HardwareDisplayLEDControl2",
    "HardwareDisplayLEDControl3",
    "HardwareDisplayLEDControl4",
    "UrlAudioStreamerPlay",
    "HardwareSaveLEDControl",
    "HardwareUndoLEDControl",
    "HardwareRedoLEDControl",
    "ControlPartShortcuts",
    "HWOctaveMinusLEDColor",
    "HWOctavePlusLEDColor",
    "HWTransposeMinusLEDColor",
    "HWTransposePlusLEDColor",
    "TransposeMinus",
    "TransposePlus",
    "MIDI Controller Lock",
    "MidiEvent",
};

// The header names no index for this list, so a number is tied to a name by position alone:
// "Browse Back" is 13.
constexpr std::array<std::string_view, InternalParamIds::kReservedVstCount> kReservedVstNames = {
    "MPE_PitchBend_0",
    "MPE_Aftertouch_0",
    "MPE_Brightness_0",
    "VST_ProgramChange_0",
    "Select Preset Timeout",
    "Browse Preset",
    "Validate Preset",
    "Browse Filter",
    "Validate Filter",
    "Select Multi Filter",
    "Clear Filters",
    "Active Filter Preset",
    "Active Filter Category",
    "Browse Back",
    "SendValuesToMIDIController",
    "Previous Preset",
    "Next Preset",
    "HW Controller Shift",
    "Oct Minus",
    "Oct Plus",
    "Select DorvelMk2 Filter",
    "MPE_GlobalBrightness",
    "HardwareSaveControl",
    "HardwareUndoControl",
    "HardwareRedoControl",
    "HardwareDisplayControl1",
    "HardwareDisplayControl2",
    "HardwareDisplayControl3",
    "HardwareDisplayControl4",
    "HardwareDisplayControl5",
    "HardwareDisplayControl6",
    "HardwareDisplayControl7",
    "HardwareDisplayControl8",
    "HardwareBackControl",
};

// ReservedInternalIndex follows this order: "MIDI Assign" is 2, "Preview Mode" 10 and
// "PolyMaxAllowedCPU" 18.
constexpr std::array<std::string_view, InternalParamIds::kReservedInternalCount> kReservedInternalNames = {
    "__Mapped__0",
    "__HW_Mapped__0",
    "MIDI Assign",
    "CurrentParamIdSelectedForMidiCCAssignment",
    "ParamIdMidiAssignmentChanged",
    "MIDI Channel",
    "CPU",
    "MIDI Controller",
    "MidiControllerName",
    "Hardware Display",
    "Preview Mode",
    "Hardware DorvelMk2 Filter Mode",
    "Hardware DorvelMk2 Filter Display",
    "MIDITakeOverMode",
    "GUI Visible",
    "PluginHostType",
    "PolyLimiter",
    "PolyBudget",
    "PolyMaxAllowedCPU",
    "HardwareMappingChanged",
    "EnableAccessibility",
    "HardwareReceiveSoftConnect",
    "HardwareSendSoftConnect",
    "WarnSafetyClip",
    "GlobalInputMidiChannel",
};

// Each name has a whole record of ids rather than one: "VST3_CtrlModWheel" is helper 6, and its id
// for MIDI channel 3 belongs in entry 3 of record 6.
constexpr std::array<std::string_view, InternalParamIds::kMidiHelperCount> kMidiHelperNames = {
    "VST3_PitchBend",          "VST3_AfterTouch",       "VST3_CtrlSustainOnOff", "VST3_CtrlSustenutoOnOff",
    "VST3_CtrlSoftPedalOnOff", "VST3_CtrlExpression",   "VST3_CtrlModWheel",     "VST3_CtrlBreath",
    "VST3_CtrlAllNotesOff",    "VST3_CtrlAllSoundsOff", "VST3_CtrlOmniModeOff",  "VST3_CtrlOmniModeOn",
    "VST3_CtrlPolyModeOnOff",  "VST3_CtrlPolyModeOn",
};

// Index and slot compare as unsigned numbers, so negative ones are absent.
template <size_t Count> std::optional<uint32_t> LookUp(const std::array<int32_t, Count>& table, int32_t index)
{
    // The range test comes first and guards the array access after it: index -1 becomes
    // 4294967295, which is beyond the table, so nothing is read.
    if (static_cast<uint32_t>(index) >= Count ||
        table[static_cast<uint32_t>(index)] == InternalParamIds::kAbsent)
        return std::nullopt;
    // Just -1 counts as absent; another negative entry would come out as a large id, -2 as
    // 4294967294.
    return static_cast<uint32_t>(table[static_cast<uint32_t>(index)]);
}

} // namespace

// SlotTables gives its arrays no initial values, so they must be filled here before a lookup reads
// them. The mode is merely stored: both modes start with the same empty tables.
InternalParamIds::InternalParamIds(int32_t mode) : mMode(mode)
{
    for (uint32_t slot = 0; slot < kSlotCount; ++slot)
        ClearSlot(slot);
}

std::optional<uint32_t> InternalParamIds::GetInternalParamId(int32_t index, int32_t slot) const
{
    // operator[] on mSlots checks nothing, so the slot is tested first; slot -1 turns into a huge
    // number and fails like slot 3.
    if (static_cast<uint32_t>(slot) >= kSlotCount)
        return std::nullopt;
    return LookUp(mSlots[static_cast<uint32_t>(slot)].mInternal, index);
}

// An index has meaning in its own table alone: 5 is "Browse Preset" here but "PresetMode" in the
// internal table.
std::optional<uint32_t> InternalParamIds::GetReservedVstParamId(int32_t index, int32_t slot) const
{
    if (static_cast<uint32_t>(slot) >= kSlotCount)
        return std::nullopt;
    return LookUp(mSlots[static_cast<uint32_t>(slot)].mReservedVst, index);
}

std::optional<uint32_t> InternalParamIds::GetReservedInternalParamId(int32_t index, int32_t slot) const
{
    if (static_cast<uint32_t>(slot) >= kSlotCount)
        return std::nullopt;
    return LookUp(mSlots[static_cast<uint32_t>(slot)].mReservedInternal, index);
}

void InternalParamIds::ClearSlot(uint32_t slot)
{
    // at() throws std::out_of_range for a slot of 3 or more, where the lookups answer with an
    // empty optional.
    SlotTables& tables = mSlots.at(slot);
    tables.mInternal.fill(kAbsent);
    tables.mReservedVst.fill(kAbsent);
    tables.mReservedInternal.fill(kAbsent);
    // The MIDI helpers live outside SlotTables and need their own reset: 14 records of 17 entries,
    // each back to id -1 and not found.
    for (MidiHelperRecord& record : mMidiHelpers.at(slot))
        record.fill(MidiHelperEntry{});
}

// The reference is to a constant with static storage, so it stays valid for the whole run.
const std::array<std::string_view, InternalParamIds::kInternalCount>& InternalParamIds::GetInternalNames()
{
    return kInternalNames;
}

const std::array<std::string_view, InternalParamIds::kReservedVstCount>&
InternalParamIds::GetReservedVstNames()
{
    return kReservedVstNames;
}

const std::array<std::string_view, InternalParamIds::kReservedInternalCount>&
InternalParamIds::GetReservedInternalNames()
{
    return kReservedInternalNames;
}

const std::array<std::string_view, InternalParamIds::kMidiHelperCount>& InternalParamIds::GetMidiHelperNames()
{
    return kMidiHelperNames;
}

} // namespace Brenvik::WrapperLib
