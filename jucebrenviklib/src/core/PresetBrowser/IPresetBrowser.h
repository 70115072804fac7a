#pragma once

#include <cstdint>
#include <string>

namespace juce
{
class Component;
}

namespace Brenvik::JuceBrenvikLib
{

class PresetBrowserController;

// What the browser's parts (bank tiles, lists) ask of the preset browser
// they report to. Message thread only.
class IPresetBrowser
{
public:
    virtual ~IPresetBrowser() = default;

    // Null while the browser has no controller.
    virtual PresetBrowserController* GetController() const = 0;
    // Shows the banks and presets again.
    virtual void Refresh() = 0;
    // The controller filtered its presets again.
    virtual void RefreshResultList(bool /*selectCurrent*/) {}
    // Lights the row (none below 0), telling the browser's listeners when
    // notify.
    virtual void SetSelectedRow(int /*row*/, bool /*notify*/) {}
    // The preset of the controller's row is liked, or no longer: its row
    // shows it.
    virtual void ShowRowLiked(int /*row*/, bool /*liked*/) {}
    // The search field shows no text, and the controller searches none.
    virtual void ClearSearchField() {}
    // A filter item's information, with where the item sits in its row;
    // a browser without an information panel ignores it.
    virtual void ShowItemInfo(juce::Component& /*item*/, bool /*startsRow*/, bool /*endsRow*/, float /*size*/)
    {
    }
    // The filter panels go back to their closed state.
    virtual void ResetFilterPanels() {}
    // A filter click extends the filters' selection (multiple) or replaces
    // it.
    virtual void OnMultipleSelection(bool /*multiple*/) {}
    // While the preset folders are scanned: found files so far, of which
    // done are in; scanning false once the scan ended.
    virtual void ShowScanProgress(uint64_t /*found*/, uint64_t /*done*/, bool /*scanning*/) {}
    // Another program holds the preset database: what changed waits for it
    // (ShowScanProgress ends the message).
    virtual void ShowDatabaseWaiting() {}
    // A bank's deletion: presets done of total; an empty bank once it ended.
    virtual void ShowBankDeletion(const std::string& /*bank*/, uint64_t /*done*/, uint64_t /*total*/) {}
    // An image file was removed: the view forgets what it cached of it, so
    // that a bank made again under the same name shows no old picture.
    virtual void RemoveCachedImage(const std::string& /*path*/) {}
    // Some of the product's files are not installed: the user is told, and
    // offered the product's resources page. Nothing without a message popup.
    virtual void DisplayMissingFilePopup() {}
};

} // namespace Brenvik::JuceBrenvikLib
