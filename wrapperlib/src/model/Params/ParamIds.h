#pragma once

#include <cstdint>

namespace Brenvik::WrapperLib
{

// Parameter identifiers: bit 31 marks an internal (non-host) parameter; the
// rest is slot × 1000000 + the parameter's index in its instrument's table.
inline constexpr uint32_t kInternalParamFlag = 0x80000000u;
inline constexpr uint32_t kParamIdsPerSlot = 1000000u;
inline constexpr uint32_t kInvalidParamId = 0xFFFFFFFFu;
// The MIDI controller proxy parameters: 130 controller numbers on each of
// 16 channels.
inline constexpr uint32_t kControllersPerChannel = 130;
inline constexpr uint32_t kMidiProxyCount = 16 * kControllersPerChannel;
// MIDI's channel mode messages that end the sound (All Sound Off, All Notes
// Off): a musician's panic, which acts on the learned controllers' road too
// when nothing is learned on them.
inline constexpr int32_t kAllSoundOffController = 120;
inline constexpr int32_t kAllNotesOffController = 123;

inline constexpr bool IsSoundEndingController(int32_t controller)
{
    return controller == kAllSoundOffController || controller == kAllNotesOffController;
}
// Bank select picks a playlist (MSB) and a song in it (LSB) on the learned
// controllers' road; it is never learned.
inline constexpr int32_t kBankSelectMsb = 0;
inline constexpr int32_t kBankSelectLsb = 32;

inline constexpr bool IsInternalParamId(uint32_t id)
{
    return (id & kInternalParamFlag) != 0;
}

inline constexpr uint32_t GetSlotOfParamId(uint32_t id)
{
    return (id & ~kInternalParamFlag) / kParamIdsPerSlot;
}

// The index into the instrument's descriptor tables, bit 31 kept.
inline constexpr uint32_t GetInSlotIndex(uint32_t id)
{
    return id - GetSlotOfParamId(id) * kParamIdsPerSlot;
}

// The position in the VST or the internal table.
inline constexpr uint32_t GetTableIndex(uint32_t inSlotIndex)
{
    return inSlotIndex & ~kInternalParamFlag;
}

inline constexpr uint32_t MakeParamId(uint32_t slot, uint32_t inSlotIndex)
{
    return inSlotIndex + slot * kParamIdsPerSlot;
}

} // namespace Brenvik::WrapperLib
