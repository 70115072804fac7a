#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace Brenvik::JuceBrenvikLib
{

class IPresetManager;
class IPresetParamWrapper;
struct PresetData;
struct PresetDataId;

// One request to load a preset file; plain value, copied into queues.
struct PresetToLoad
{
    // For a part (slot 1 or more), a path naming no file empties the part.
    std::string path;
    // 0 the whole instrument, N part N of the current multi preset.
    uint32_t slot = 0;
    // Instrument table index of the instrument that receives the preset.
    int32_t targetInstrument = 0;
    // Handed unchanged to PresetData::ReadPresetFile.
    int32_t readOptions = 1;
    // After a synchronous load the preset counts as modified and the
    // manager's listeners are told.
    bool markModified = false;
    // Served by the asynchronous loader: the after-load work is its own.
    bool asynchronous = false;
};

// Turns a load request into a preset the instrument plays: reads and checks
// the file (missing, unreadable, newer version, preset-player conversion),
// then hands it to the preset manager. The manager owns one; the plug-in's
// manager runs the checks on its loader's worker. Message thread, but for
// CheckPresetFile and LoadPreset, which touch no shared state.
class PresetLoader
{
public:
    // What InitPresetToLoad answers.
    static constexpr int kPrepared = 0;
    static constexpr int kFileMissing = 1;
    static constexpr int kRefused = 2;

    explicit PresetLoader(IPresetManager& manager) : mManager(manager) {}
    virtual ~PresetLoader() = default;
    PresetLoader(const PresetLoader&) = delete;
    PresetLoader& operator=(const PresetLoader&) = delete;

    // Prepares then applies; true when the preset was applied, failures
    // logged. Propagates the manager's error when it has no browser
    // controller.
    virtual bool Load(const PresetToLoad& request);
    // The manager's application of prepared data; true when applied.
    virtual bool ApplyPresetData(PresetData& data, const PresetToLoad& request, IPresetParamWrapper& wrapper);
    virtual void Stop() {}
    virtual bool IsLoading() const { return false; }

    // Step one: records the request, reads and checks the file and converts
    // it for the target; undo stores the current state first.
    int InitPresetToLoad(const PresetToLoad& request, PresetData& data, bool undo);
    // Step two: the manager applies the prepared data; true when it did.
    bool LoadInitializedPreset(const PresetToLoad& request, PresetData& data);
    // The read and checks of an existing file for the request, with no
    // manager state touched: any thread.
    static int CheckPresetFile(const PresetToLoad& request, PresetData& data);
    // Why this build cannot play a preset its instrument saved with the
    // id's version (a newer major number, or one that does not read as a
    // number); empty when it can. Any thread.
    static std::string VersionRefusal(const PresetDataId& id);
    // The timed application through the wrapper; a preset without name or
    // bank is refused.
    static bool LoadPreset(PresetData& data, uint32_t slot, IPresetParamWrapper& wrapper, bool mainMode,
                           bool asynchronous);

    // While a request is copied in and not applied yet; any thread.
    bool IsReady() const { return mReady.load(std::memory_order_acquire); }
    const PresetToLoad& GetCurrentRequest() const { return mCurrentRequest; }
    const std::string& GetLastWholeInstrumentPath() const { return mLastWholeInstrumentPath; }
    // A state applied by the controller forgets the request.
    void Reset();

private:
    IPresetManager& mManager;
    PresetToLoad mCurrentRequest;
    std::atomic<bool> mReady{false};
    std::string mLastWholeInstrumentPath;
};

} // namespace Brenvik::JuceBrenvikLib
