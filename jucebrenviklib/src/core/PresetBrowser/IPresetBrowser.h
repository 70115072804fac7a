#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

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
    // Lights several rows, telling the browser's listeners.
    virtual void SetSelectedRows(const std::vector<int>& /*rows*/) {}
    // An encoder or a key browses the list: a browser that shows its home
    // page shows the list of every preset instead.
    virtual void ShowAllSoundsIfHome() {}
    // The browsed row (not loaded yet) is lit and scrolled into view; the
    // fraction of a step the encoder moved beyond it comes with it.
    virtual void ShowBrowsedRow(int /*row*/, float /*remainder*/) {}
    // The connected hardware controller (empty: none), with its switch of
    // the browser's own option; and who drives the keyboard's browsing.
    virtual void ShowHardwareController(const std::string& /*name*/, bool /*option*/) {}
    virtual void ShowBrowserMode(int32_t /*mode*/) {}
    // Something the browser shows changed elsewhere (the hardware's state).
    virtual void OnControllerNotification() {}
    // The result list shows its first rows.
    virtual void ScrollResultListToTop() {}
    // The controller's current preset changed (a load, or the browsed row
    // loaded): its row is lit in place of the browsed one.
    virtual void ShowCurrentPreset() {}
    // The preset of the controller's row is liked, or no longer: its row
    // shows it.
    virtual void ShowRowLiked(int /*row*/, bool /*liked*/) {}
    // The search field shows no text, and the controller searches none.
    virtual void ClearSearchField() {}
    // The result list's header goes back to its first columns, unsorted.
    virtual void ResetResultHeader() {}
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
    // The result list's header, which the controller sets up from the
    // stored preferences when the browser shows (ApplyResultListPreferences).
    // A browser without a result list has no column and ignores the rest.
    virtual size_t GetResultColumnCount() const { return 0; }
    // The contents the column can show, in the order of their indexes.
    virtual std::vector<std::string> GetResultColumnChoices(size_t /*column*/) const { return {}; }
    // The column shows the content of that index, under its text as title.
    virtual void ChooseResultColumnContent(size_t /*column*/, size_t /*choice*/) {}
    // The favourites or the featured button goes on or off, and the result
    // list's listeners are told its new state, as after a click.
    virtual void SetResultListFavorites(bool /*on*/) {}
    virtual void SetResultListFeatured(bool /*on*/) {}
    // Some of the product's files are not installed: the user is told, and
    // offered the product's resources page. Nothing without a message popup.
    virtual void DisplayMissingFilePopup() {}
};

} // namespace Brenvik::JuceBrenvikLib
