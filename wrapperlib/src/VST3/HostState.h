#pragma once

#include <cstdint>
#include <string>

#include <pluginterfaces/base/ibstream.h>

#include "jucebrenviklib/src/Preset/PresetData.h"

namespace Brenvik::WrapperLib
{

// The host's project state on the controller's side: the state stream's
// reader and writer, the state the host set last, the component part one
// host delivers apart, the start-up's default preset, and the debug dumps
// of what was read and written.
class HostState
{
public:
    // Reads a state stream, with the fallbacks for VST 2 banks and archives
    // behind other bytes: 0 read, 1 failed, 2 nothing to read. target
    // changes only when the answer is 0.
    static int32_t readState(Steinberg::IBStream* stream, JuceBrenvikLib::PresetData& target);
    static void WritePresetDataToStream(Steinberg::IBStream* stream, const JuceBrenvikLib::PresetData& data);
    // Only while "state" logs at debug level.
    static void DumpPresetDataToDebugFile(const JuceBrenvikLib::PresetData& data,
                                          const std::string& fileName);
    // The stream's bytes from its position on, as setState's dump number
    // received them; the position stays. Only while "state" logs at debug
    // level.
    static void DumpStreamToDebugFile(Steinberg::IBStream* stream, int32_t number);
    // Where the state debug files go.
    static std::string GetStateDumpFolder();
    // The number of the next setState's dump files, from 1.
    int32_t NextDumpNumber() { return ++mDumpCounter; }

    // Set once a setState read a state.
    bool IsStateRestored() const { return mStateRestored; }
    void SetStateRestored(bool restored) { mStateRestored = restored; }
    JuceBrenvikLib::PresetData& GetRestoredState() { return mRestoredState; }
    // The component part of the state, from setComponentState.
    JuceBrenvikLib::PresetData& GetComponentState() { return mComponentState; }
    // Filled by the default preset lookup, applied by the start-up.
    JuceBrenvikLib::PresetData& GetDefaultPreset() { return mDefaultPreset; }
    // The user's opening preset file, beside the product's temporary files.
    static std::string GetDefaultPresetFilePath();
    bool IsDefaultPresetApplied() const { return mDefaultPresetApplied; }
    void SetDefaultPresetApplied(bool applied) { mDefaultPresetApplied = applied; }

private:
    JuceBrenvikLib::PresetData mRestoredState;
    bool mStateRestored = false;
    JuceBrenvikLib::PresetData mComponentState;
    JuceBrenvikLib::PresetData mDefaultPreset;
    bool mDefaultPresetApplied = true;
    int32_t mDumpCounter = 0;
};

// Logs a failed step of reading or applying a state under the controller's
// name, at line of the calling file.
void LogStateFailure(int32_t line, const std::string& message);

} // namespace Brenvik::WrapperLib
