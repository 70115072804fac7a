#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "jucebrenviklib/src/core/PresetBrowser/SmartFilledController.h"

// The store's pack lists and genre filters: each reads its items from the
// store's catalogue tables and turns its selection into a condition that
// the store's other queries apply. Message thread only.
namespace Brenvik::JuceBrenvikLib
{

class SoundStoreController;

// One list of pack tiles; its kind adds one condition to the list's query.
class PurchasablePacksController : public SmartFilledController
{
public:
    enum Kind : int32_t
    {
        kAllPacks = 0,
        kOwnedPacks = 1,
        kOfferPacks = 2,
        kRegularPacks = 3,
        kFreePacks = 5,
    };

    // The store is the browser when it is a store controller; the items keep
    // the order of the query.
    void Setup(const FilterListDescription& setup, PresetBrowserController* browser) override;
    // The packs of the catalogue under where, newest first after the order
    // prefix; joins is not used (the genre joins are always there).
    SqlFragment BuildQuery(const std::string& joins, const SqlFragment& where, const std::string& alias,
                           const std::string& extraSelect, const SqlFragment& prefix) override;
    // Also the product id of every pack of the table.
    void RefreshItems(const SqlFragment& query, bool prune) override;
    // The selected packs' presets (on Preset_Id pi), with the join it needs;
    // "1=0" while the store shows and nothing is selected.
    void GetCondition(const std::string& separator, SqlFragment& condition, std::string& joins) override;
    // Every view of the list scrolls to the focused pack, not only the first.
    void SetHighlightedIndex(int32_t index) override;

    void SetKind(int32_t value) { kind = value; }
    int32_t GetKind() const { return kind; }
    // Put first in ORDER BY; empty for none.
    void SetOrderPrefix(std::string prefix) { orderPrefix = std::move(prefix); }
    const std::map<std::string, int32_t>& GetProductIds() const { return productIdByPack; }
    const std::string& GetIconsFolder() const { return iconsFolder; }
    SoundStoreController* GetStore() const { return store; }

private:
    int32_t kind = kAllPacks;
    SoundStoreController* store = nullptr;
    std::string orderPrefix;
    std::map<std::string, int32_t> productIdByPack;
    std::string iconsFolder;
};

class FilterStoreController : public SmartFilledController
{
public:
    void Setup(const FilterListDescription& setup, PresetBrowserController* browser) override;
    SoundStoreController* GetStore() const { return store; }

protected:
    SoundStoreController* store = nullptr;
};

// The genres of the packs under the store's search; a genre narrowed to
// some of its sub-genres stands for those sub-genres alone.
class FilterGenresController : public FilterStoreController
{
public:
    SqlFragment BuildQuery(const std::string& joins, const SqlFragment& where, const std::string& alias,
                           const std::string& extraSelect, const SqlFragment& prefix) override;
    void SortItems(std::vector<std::string>& /*list*/) override {}
    void ClearSelection(bool notify) override;
    void UpdateComponents() override;
    // A genre picked in single selection drops the sub-genres.
    void OnSelectionReplaced() override;
    // On the pack lists' genre joins: a selected genre none of whose
    // sub-genres is selected, or a selected sub-genre.
    void GetCondition(const std::string& separator, SqlFragment& condition, std::string& joins) override;
};

// The sub-genres of the selected genres, and of the genres of the selected
// sub-genres.
class FilterSubgenresController : public FilterStoreController
{
public:
    SqlFragment BuildQuery(const std::string& joins, const SqlFragment& where, const std::string& alias,
                           const std::string& extraSelect, const SqlFragment& prefix) override;
    void UpdateComponents() override;
    // What the views show; the controller's own items are not shown.
    std::vector<std::string> GetShownItems() const;
};

} // namespace Brenvik::JuceBrenvikLib
