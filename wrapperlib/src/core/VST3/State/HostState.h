#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <utility>

#include <pluginterfaces/base/ibstream.h>

#include "jucebrenviklib/src/model/Preset/PresetData.h"

namespace Brenvik::WrapperLib
{

// The host's project state on the controller's side: the state stream's
// reader and writer, the state the host set last, the component part one
// host delivers apart, the start-up's default preset, the debug dumps of
// what was read and written, and the flags that say what the controller is
// applying (a preset, a whole state, initialize).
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

    // Set while a preset is applied; the exchange returns what it was. The
    // audio thread reads it (MIDI controllers wait meanwhile).
    bool IsPresetLoading() const { return mPresetLoading.load(std::memory_order_acquire); }
    bool ExchangePresetLoading(bool loading)
    {
        return mPresetLoading.exchange(loading, std::memory_order_acq_rel);
    }
    // Set while a preset writes the values it stores, before the mappings
    // are rebuilt from them.
    bool IsWritingPresetValues() const { return mWritingPresetValues; }
    bool ExchangeWritingPresetValues(bool writing) { return std::exchange(mWritingPresetValues, writing); }
    // Set while initialize runs.
    bool IsInitialising() const { return mInitialising; }
    void SetInitialising(bool on) { mInitialising = on; }
    // Set while a state is applied: blocks render silence meanwhile. Any
    // thread reads it.
    bool IsStateRestoring() const { return mStateRestoring.load(std::memory_order_acquire) != 0; }
    void SetStateRestoring(bool on) { mStateRestoring.store(on ? 1 : 0, std::memory_order_release); }
    // Nesting of the application of a whole state (a host state, a default
    // preset), whose values go to the engine directly, not as edits, and of
    // a preset's values. Enter is true for the outermost, Leave when it ends.
    bool IsApplyingState() const { return mStateApplyDepth > 0; }
    bool IsApplyingPreset() const { return mPresetApplyDepth > 0; }
    bool EnterStateApply() { return mStateApplyDepth++ == 0; }
    bool LeaveStateApply() { return --mStateApplyDepth == 0; }
    bool EnterPresetApply() { return mPresetApplyDepth++ == 0; }
    bool LeavePresetApply() { return --mPresetApplyDepth == 0; }
    // While a host call's work runs on the message thread, the values-changed
    // restart waits for the host's own thread, where the call returns.
    bool IsRestartDeferred() const { return mRestartDeferred; }
    void SetRestartDeferred(bool deferred) { mRestartDeferred = deferred; }
    void MarkRestartPending() { mRestartPending = true; }
    bool TakeRestartPending() { return mRestartPending.exchange(false); }

private:
    JuceBrenvikLib::PresetData mRestoredState;
    bool mStateRestored = false;
    JuceBrenvikLib::PresetData mComponentState;
    JuceBrenvikLib::PresetData mDefaultPreset;
    bool mDefaultPresetApplied = true;
    int32_t mDumpCounter = 0;
    std::atomic<bool> mPresetLoading{false};
    bool mWritingPresetValues = false;
    bool mInitialising = false;
    std::atomic<uint8_t> mStateRestoring{0};
    int32_t mStateApplyDepth = 0;
    int32_t mPresetApplyDepth = 0;
    std::atomic<bool> mRestartDeferred{false};
    std::atomic<bool> mRestartPending{false};
};

// Logs a failed step of reading or applying a state under the controller's
// name, at line of the calling file.
void LogStateFailure(int32_t line, const std::string& message);

} // namespace Brenvik::WrapperLib
