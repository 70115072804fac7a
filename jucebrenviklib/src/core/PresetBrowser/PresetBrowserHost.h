#pragma once

#include <cstdint>
#include <string>

#include "jucebrenviklib/src/core/PresetBrowser/PresetFolders.h"
#include "jucebrenviklib/src/model/Preset/PresetData.h"
#include "jucebrenviklib/src/model/PresetDatabase/PresetBrowserModel.h"

namespace Brenvik::WrapperLib
{
class PresetManager;
}

namespace Brenvik::JuceBrenvikLib
{

// The instrument key of this product's own presets.
inline constexpr int32_t kProductPresetInstrumentKey = 51;

// Where a preset load comes from; the numbers are the ones the roads have
// always passed. Loads of the whole instrument from the asynchronous road
// (the list, the arrows, playlists, the store) are read and applied on the
// preset manager's loader thread, where it has one: the message thread
// never waits for the file. Every other road loads before the call returns.
enum class PresetLoadOrigin : int32_t
{
    kImmediate = 0,
    kAsynchronous = 1,
    // The hardware emptying a part.
    kHardwarePart = 3,
};

// A road's load flags. kRequest reaches the preset manager in the request;
// kCallerOnly is cleared before it.
enum class PresetLoadFlags : int32_t
{
    kNone = 0,
    kRequest = 1,
    kCallerOnly = 2,
    // What the editor's roads pass.
    kEditor = kRequest | kCallerOnly,
};

constexpr PresetLoadFlags WithoutFlag(PresetLoadFlags flags, PresetLoadFlags cleared)
{
    return static_cast<PresetLoadFlags>(static_cast<int32_t>(flags) & ~static_cast<int32_t>(cleared));
}

// What the preset manager is asked to load.
struct PresetLoadRequest
{
    std::string path;
    int32_t part = 0;
    int32_t instrumentKey = kProductPresetInstrumentKey;
    PresetLoadFlags flags = PresetLoadFlags::kNone;
    bool flag = false;
    PresetLoadOrigin origin = PresetLoadOrigin::kImmediate;
};

// The plug-in around the preset browser as the browser meets it: the
// preset manager's loader and what it plays, and the requests of the
// keyboards, which this browser declines or leaves alone. Tests put a host
// of their own in place. Message thread.
class PresetBrowserHost
{
public:
    // folders outlives the host; presetManager may be null.
    PresetBrowserHost(const PresetFolders& folders, WrapperLib::PresetManager* presetManager)
        : mFolders(folders), mPresetManager(presetManager)
    {
    }
    virtual ~PresetBrowserHost() = default;
    PresetBrowserHost(const PresetBrowserHost&) = delete;
    PresetBrowserHost& operator=(const PresetBrowserHost&) = delete;

    // ---- Loading ----
    // The file a road may load for path: canonical, inside the presets
    // root, the factory bank or the user presets folder (a relative path
    // lies in the latter), or a file the store's working folder holds,
    // links resolved; empty for anything else.
    std::string ResolveLoadablePresetFile(const std::string& path) const;
    // Hands the request to the preset manager's loader; false without one,
    // for a file ResolveLoadablePresetFile refuses, or when the preset was
    // not loaded.
    virtual bool SubmitPresetLoad(const PresetLoadRequest& request);
    // The row of the model's current preset; while none was loaded from the
    // list, the row of the preset the manager plays. -1 when it is not
    // listed or without a model.
    int32_t FindLoadedPresetRow(const PresetBrowserModel* model) const;

    // A hardware request to move from one processor slot to another;
    // whether the browser took it. The browser keeps nothing per slot: the
    // mapping's tab may follow.
    virtual bool SelectProcessorSlot(uint32_t fromSlot, uint32_t toSlot)
    {
        (void)fromSlot;
        (void)toSlot;
        return true;
    }

    // ---- Requests this browser declines ----
    // The keyboard's multi-filter button; whether the browser took it. This
    // browser has no multi-filter.
    virtual bool SelectMultiFilter(bool on)
    {
        (void)on;
        return false;
    }
    // The second keyboard model's stored filter snapshot (1 up) of its
    // filter display's item; this browser stores none.
    virtual void ApplyDorvelMk2FilterSnapshot(int32_t displayItem, int32_t snapshot)
    {
        (void)displayItem;
        (void)snapshot;
    }
    // The keyboard's active-filter-category button; nothing here.
    virtual void ActivateFilterCategory() {}
    // The part the hardware browses a preset for (1 or 2), 0 for whole
    // presets, which is all this browser offers.
    virtual int32_t GetMultiPartMode() const { return 0; }
    // The part a controller's browsing adds or replaces: this product's
    // browser adds none.
    int32_t GetPartToLoad() const { return 0; }
    // Controller browsing of the presets of a part; a one-part browser has
    // nothing to switch.
    bool BrowsePresetsWithController(int32_t /*part*/) { return true; }
    // The connected keyboard shows the browsing state again (a playlist
    // was picked); nothing without a preset manager or a keyboard.
    virtual void UpdateHardwareDisplay();
    // The preset manager saved a preset; nothing here follows it.
    virtual void NotifyPresetSaved(const PresetData& /*preset*/) {}

protected:
    WrapperLib::PresetManager* GetPresetManager() const { return mPresetManager; }

private:
    const PresetFolders& mFolders;
    WrapperLib::PresetManager* mPresetManager;
};

} // namespace Brenvik::JuceBrenvikLib
