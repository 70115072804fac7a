#pragma once

#include <cstdint>

namespace Brenvik::WrapperLib
{

// Where a parameter change comes from; it steers undo, the preset-modified
// mark, macro handling and whether the value goes to the host or the
// engine. Codes from kFirstRegistered up are handed out one by one to the
// editor's parameter controllers and the behaviours, so that a listener can
// tell its own changes. The numbers travel in posted messages: keep them.
enum class ParamSource : int32_t
{
    // A controller not registered yet.
    kUnregistered = -1,
    // Host automation and host notifications; never sent back to the host.
    kHost = 0,
    // Stored without telling listeners.
    kSilent = 1,
    // Program-driven changes: editor actions, undo and redo, behaviours,
    // hardware screens.
    kController = 2,
    // Values the engine cache sends again.
    kEngine = 3,
    // The refresh after an instrument change; stored without telling
    // listeners.
    kInstrumentChange = 4,
    // Controllers the host delivers as MIDI (learned assignments), MIDI
    // activity and values read back from the engine.
    kMidiLearned = 5,
    // Shown while a takeover waits; never stored.
    kDisplayOnly = 6,
    kReserved = 7,
    // The mapping manager re-setting a macro, and "PresetLoading".
    kMapping = 8,
    // The mapping manager moving a mapped target.
    kMappedTarget = 9,
    // A whole host gesture in one call.
    kCompleteEdit = 10,
    // The macro panel's own edits; handled as registered codes are.
    kMacroEdit = 11,
    // RPN and NRPN messages.
    kRpn = 12,
    kFirstRegistered = 13,
};

constexpr int32_t ToCode(ParamSource source)
{
    return static_cast<int32_t>(source);
}

constexpr ParamSource SourceOfCode(int32_t code)
{
    return static_cast<ParamSource>(code);
}

// The editor's own gestures: registered codes and the two codes handled
// like them.
constexpr bool IsEditorSource(ParamSource source)
{
    return ToCode(source) >= ToCode(ParamSource::kMacroEdit);
}

} // namespace Brenvik::WrapperLib
