#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace Brenvik::WrapperLib
{

// Where the helper parameters that the plug-in itself drives (keyboard notes,
// preset loading, MPE, hardware controls, macro mapping...) are found in each
// processor slot. The instrument's contents decide which of them exist; the
// controller fills the tables by name when it creates a slot's parameters,
// and everyone else reaches the helpers through them by table and index.
class InternalParamIds
{
public:
    static constexpr uint32_t kSlotCount = 3;
    static constexpr uint32_t kInternalCount = 69;
    static constexpr uint32_t kReservedVstCount = 34;
    static constexpr uint32_t kReservedInternalCount = 25;
    static constexpr uint32_t kMidiHelperCount = 14;
    // Omni, then MIDI channels 1 to 16.
    static constexpr uint32_t kMidiHelperEntryCount = 17;
    static constexpr int32_t kAbsent = -1;

    // Which parameter set the tables describe.
    static constexpr int32_t kNormalMode = 0;
    static constexpr int32_t kLiveMode = 1;

    // Per-slot internal parameters the controller reads itself.
    enum InternalIndex : uint32_t
    {
        kKeyboardNote1 = 0,
        kPresetLoading = 4,
        kMultiCore = 18,
        kMpeEnabled = 44,
        kMpeGlobalChannel = 45,
        kMpeNoteChannelsNb = 46,
        kMpeSlideCC = 47,
        kMidiControllerLock = 67,
    };

    // Reserved internal parameters the controller reads itself.
    enum ReservedInternalIndex : uint32_t
    {
        kMidiAssign = 2,
        kMidiChannel = 5,
        kCpu = 6,
        kMidiController = 7,
        kPreviewMode = 10,
        kPolyLimiter = 16,
        kPolyBudget = 17,
        kPolyMaxAllowedCpu = 18,
    };

    struct MidiHelperEntry
    {
        int32_t mId = kAbsent;
        bool mFound = false;
    };
    using MidiHelperRecord = std::array<MidiHelperEntry, kMidiHelperEntryCount>;

    struct SlotTables
    {
        std::array<int32_t, kInternalCount> mInternal;
        std::array<int32_t, kReservedVstCount> mReservedVst;
        std::array<int32_t, kReservedInternalCount> mReservedInternal;
    };

    explicit InternalParamIds(int32_t mode);

    int32_t GetMode() const { return mMode; }

    // Absent for an index or slot out of range (negative ones included) and
    // for a helper the slot's instrument lacks.
    std::optional<uint32_t> GetInternalParamId(int32_t index, int32_t slot) const;
    std::optional<uint32_t> GetReservedVstParamId(int32_t index, int32_t slot) const;
    std::optional<uint32_t> GetReservedInternalParamId(int32_t index, int32_t slot) const;

    // The tables of slot 0 to 2, written when a slot's parameters are made.
    SlotTables& GetSlotTables(uint32_t slot) { return mSlots.at(slot); }
    const SlotTables& GetSlotTables(uint32_t slot) const { return mSlots.at(slot); }
    // A slot's host MIDI controller helpers, by helper index; slot 0's by
    // default.
    std::array<MidiHelperRecord, kMidiHelperCount>& GetMidiHelpers(uint32_t slot = 0)
    {
        return mMidiHelpers.at(slot);
    }
    const std::array<MidiHelperRecord, kMidiHelperCount>& GetMidiHelpers(uint32_t slot = 0) const
    {
        return mMidiHelpers.at(slot);
    }

    // Every entry of a slot absent and every MIDI helper of it not found.
    void ClearSlot(uint32_t slot);

    // The names looked up for each table, by index.
    static const std::array<std::string_view, kInternalCount>& GetInternalNames();
    static const std::array<std::string_view, kReservedVstCount>& GetReservedVstNames();
    static const std::array<std::string_view, kReservedInternalCount>& GetReservedInternalNames();
    static const std::array<std::string_view, kMidiHelperCount>& GetMidiHelperNames();

private:
    int32_t mMode;
    std::array<SlotTables, kSlotCount> mSlots;
    std::array<std::array<MidiHelperRecord, kMidiHelperCount>, kSlotCount> mMidiHelpers;
};

} // namespace Brenvik::WrapperLib
