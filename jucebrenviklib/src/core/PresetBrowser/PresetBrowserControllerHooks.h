#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "jucebrenviklib/src/core/PresetBrowser/SubMenuSet.h"
#include "jucebrenviklib/src/model/Preset/PresetData.h"

namespace juce
{
class ModifierKeys;
} // namespace juce

namespace Brenvik::JuceBrenvikLib
{

struct PresetListEntry;

// What a derived browser controller may add or answer: its default preset's
// name, its context menus, what it does before a load, which rows take
// clicks, and what it tells a connected keyboard's display of the browsing.
// The base adds nothing and tells nobody. Message thread only.
class PresetBrowserControllerHooks
{
public:
    // What the hardware display shows: the item, the title, a mark beside
    // the item, and whether the item is the current preset.
    struct BrowsingInfo
    {
        std::string firstText;
        std::string secondText;
        std::string thirdText;
        bool current = false;
    };

    virtual ~PresetBrowserControllerHooks() = default;

    virtual std::string GetDefaultPresetName() { return "Default"; }
    // Row selections made by the controller tell the view's listeners.
    virtual bool NotifiesSelection() { return true; }
    // Context menus the controller adds to the browser's own: none here.
    virtual SubMenuSet GetContextSubMenus() { return {}; }
    virtual void OnBeforePresetLoad(const std::string& /*path*/) {}
    // Whether the list's row of the preset takes clicks (drawn faded when
    // not): every preset's does here.
    virtual bool IsPresetEnabled(const PresetListEntry& /*entry*/) const { return true; }
    // A click on a row that is not enabled, as the list was given it.
    virtual void OnDisabledRowClicked(int /*kind*/, int /*row*/, int /*x*/,
                                      const juce::ModifierKeys& /*mods*/)
    {
    }

    // What the hardware output is told; nothing without one.
    virtual void SendBrowsingInfoToHardware(const BrowsingInfo& /*info*/) {}
    virtual void SendPresetInfoToHardware(const PresetDataId& /*id*/) {}
    // The mark the hardware display shows beside a liked preset; none
    // without a hardware output.
    virtual std::string GetHardwareLikedMark() { return {}; }
    virtual void OnBrowsingNodeEntered(int32_t /*action*/) {}
    virtual void OnBrowseStep() {}
    // The list's browsed row moved to another row.
    virtual void OnBrowseIndexChanged() {}
    // The hardware started browsing the filter categories.
    virtual void OnHardwareBrowsingStarted() {}
    // Another list mode leaves the store's pack list; the base has none.
    virtual void LeaveStorePackList() {}
    // The search results' picks of a store pack and of a store pack's
    // preset: the store shows the pack, and the preset on its page. The
    // base has no store.
    enum class StorePick
    {
        kPack,
        kPreset,
    };
    virtual void ShowInStore(StorePick /*pick*/, const std::string& /*name*/) {}
    // A store operation runs (a pack's download): the database's polling
    // waits for its end, so that the lists do not follow its rows half-way.
    bool IsStoreOperationRunning() const { return mStoreOperationRunning && mStoreOperationRunning(); }

protected:
    // How a store answers the query above; none answers false.
    void SetStoreOperationQuery(std::function<bool()> query) { mStoreOperationRunning = std::move(query); }

private:
    std::function<bool()> mStoreOperationRunning;
};

} // namespace Brenvik::JuceBrenvikLib
