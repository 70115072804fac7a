/*
 * Picks the MIDI-learn file for a slot's instrument and fills the slot's table that leads from the
 * host's controller helper names to global parameter ids. FillSlotMidiControllers tries the slot
 * instrument's own name table first. When that fails, it goes from the main instrument's parameter
 * to a MIDI controller, and from that controller through the given configuration to a parameter of
 * the slot's instrument. Ids stay local to the instrument while they are looked up and checked,
 * and the slot offset is added last.
 */
#include "wrapperlib/src/core/VST3/Parameters/SlotMidiControllers.h"

#include <fstream>
#include <optional>
#include <vector>

#include "jucebrenviklib/src/model/Midi/MidiConfigManager.h"
#include "jucebrenviklib/src/model/basics/InstrumentTable.h"
#include "wrapperlib/src/model/Params/ParamIds.h"
#include "wrapperlib/src/model/Params/ParameterDescriptors.h"

namespace Brenvik::WrapperLib
{

namespace
{

// The multi-instrument product that keeps its slots' instruments' files.
constexpr int32_t kMultiInstrumentProduct = 60;

// Entry 0 stands for any channel and keeps the bare name. Entry 3 of a name "X" becomes
// "Channel3_X".
std::string HelperName(const std::string& name, uint32_t entry)
{
    return entry == 0 ? name : "Channel" + std::to_string(entry) + "_" + name;
}

// The host MIDI controller whose helper entry is the main instrument's
// parameter index.
std::optional<int32_t> ControllerOfHelper(const ParameterDescriptors& main, uint32_t index, uint32_t entry)
{
    // Lists may be shorter than the entry asked for, so the size is tested before the element. If
    // several controllers hold the same index, the first in iteration order wins.
    for (const auto& [controller, entries] : main.GetMidiChannelParams())
    {
        if (entry < entries.size() && entries[entry] && *entries[entry] == index)
            return controller;
    }
    return std::nullopt;
}

// Takes an id without the slot offset. An assignment can hold an index that this instrument's
// tables do not reach, and such an index would land outside the slot's parameters once the offset
// is added.
bool IsWithinInstrument(uint32_t instrument, int32_t id)
{
    const ParameterDescriptors* tables = InstrumentParamDescArray::GetInstance()->Find(instrument);
    if (tables == nullptr || id < 0)
        return false;
    const auto index = static_cast<uint32_t>(id);
    return IsInternalParamId(index)
               ? (index & ~kInternalParamFlag) < tables->GetInternalParamDescriptors().size()
               : index < tables->GetVstParamDescriptors().size();
}

} // namespace

std::unique_ptr<JuceBrenvikLib::MidiConfigManager> LoadSlotMidiConfigs(const std::string& programData,
                                                                       const std::string& name,
                                                                       const std::string& controllerName)
{
    auto manager = std::make_unique<JuceBrenvikLib::MidiConfigManager>();
    const std::string base = programData + "/Brenvik/";
    const std::string candidates[] = {
        base + name + "/tmp/plugin.prefmidi.xml",
        base + name + "/resources/plugin.prefmidi.xml",
        base + JuceBrenvikLib::GetInstrumentName(kMultiInstrumentProduct, /*withVersion=*/true) +
            "/resources/" + name + "/resources/plugin.prefmidi.xml",
    };
    for (size_t k = 0; k < std::size(candidates); ++k)
    {
        // The stream is a temporary used only as a probe, and it is closed before the path goes to
        // the manager.
        if (!std::ifstream(candidates[k]).is_open())
            continue;
        manager->LoadMIDIConfigs(candidates[k], /*factory=*/k != 0);
        // Files are not merged: the first one that opens ends the search.
        break;
    }
    // Runs even when no file was loaded, so the caller gets a manager in either case.
    manager->SelectConfigForController(controllerName);
    return manager;
}

void FillSlotMidiControllers(InternalParamIds& tables, uint32_t slot, int32_t instrument,
                             int32_t mainInstrument, const JuceBrenvikLib::MidiAssignmentConfig* config)
{
    if (slot >= InternalParamIds::kSlotCount)
        return;
    const auto own = static_cast<uint32_t>(instrument);
    const ParameterDescriptors* main =
        InstrumentParamDescArray::GetInstance()->Find(static_cast<uint32_t>(mainInstrument));
    // With 1000000 ids per slot, slot 2 has the offset 2000000, and its local index 15 becomes
    // 2000015.
    const uint32_t offset = slot * kParamIdsPerSlot;
    std::array<InternalParamIds::MidiHelperRecord, InternalParamIds::kMidiHelperCount>& records =
        tables.GetMidiHelpers(slot);
    for (uint32_t helper = 0; helper < InternalParamIds::kMidiHelperCount; ++helper)
    {
        const std::string name(InternalParamIds::GetMidiHelperNames()[helper]);
        for (uint32_t entry = 0; entry < InternalParamIds::kMidiHelperEntryCount; ++entry)
        {
            InternalParamIds::MidiHelperEntry& target = records[helper][entry];
            // Clearing first means a refill after an instrument change leaves no id of the
            // previous instrument behind.
            target = {};
            const std::string helperName = HelperName(name, entry);
            // A parameter of the slot's own instrument wins, and the configuration is then not
            // consulted for this entry.
            if (const std::optional<uint32_t> index =
                    ParameterDescriptors::FindParamIdByName(own, helperName))
            {
                target = {static_cast<int32_t>(*index + offset), true};
                continue;
            }
            const std::optional<uint32_t> mainIndex =
                main != nullptr ? main->FindParamIndex(helperName) : std::nullopt;
            // A set mainIndex implies that main is not null, which is what makes the dereference
            // valid.
            const std::optional<int32_t> controller =
                mainIndex ? ControllerOfHelper(*main, *mainIndex, entry) : std::nullopt;
            if (config == nullptr || !controller)
                continue;
            // Any channel reads the first channel's assignment.
            const auto channel = static_cast<int32_t>(entry == 0 ? 0 : entry - 1);
            // Entries 0 and 1 both ask for channel 0, and entry 16 asks for channel 15.
            const JuceBrenvikLib::MidiCCAssignment* assignment =
                config->FindCCAssignment(*controller, channel);
            // The range check needs the local id, so it comes before the offset is added. A
            // rejected assignment leaves the entry in its cleared state.
            if (assignment != nullptr && assignment->paramId != -1 &&
                IsWithinInstrument(own, assignment->paramId))
                target = {static_cast<int32_t>(static_cast<uint32_t>(assignment->paramId) + offset), true};
        }
    }
}

} // namespace Brenvik::WrapperLib
