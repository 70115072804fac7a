#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "jucebrenviklib/src/core/PresetBrowser/SmartFilledController.h"

// The filter lists whose tables do not fit the plain one-lookup-table
// pattern: each changes how its list is read, ordered or shown.
namespace Brenvik::JuceBrenvikLib
{

// Banks: factory packs before user packs, the pack named "Factory" last,
// and the store's product id of each pack.
class PacksController : public SmartFilledController
{
public:
    static constexpr const char* kFactoryPack = "Factory";

    SqlFragment BuildQuery(const std::string& joins, const SqlFragment& where, const std::string& alias,
                           const std::string& extraSelect, const SqlFragment& prefix) override;
    void RefreshItems(const SqlFragment& query, bool prune) override;
    void UpdateComponents() override;
    // A store pack's downloaded icon becomes the bank's icon in the views'
    // image folders first, under the pack's name.
    std::string GetItemImagePath(const std::string& name) override;

    const std::map<std::string, int32_t>& GetProductIds() const { return productIdByPack; }
    const std::string& GetIconsFolder() const { return iconsFolder; }

private:
    std::map<std::string, int32_t> productIdByPack;
    std::string iconsFolder;
};

// Sound designers, ranked by how many presets of the whole database they
// made; those with too few are not listed.
class FilterDesignersController : public SmartFilledController
{
public:
    static constexpr int32_t kMinimumPresets = 15;

    void RefreshItems(const SqlFragment& query, bool prune) override;
    void SortItems(std::vector<std::string>& list) override;

private:
    std::vector<std::pair<std::string, int32_t>> designerRanking;
};

// Types in the fixed display order; the selected subtypes join the type
// condition, a type covered by one of its subtypes giving way to it.
class FilterTypesController : public SmartFilledController
{
public:
    void SortItems(std::vector<std::string>& list) override;
    void UpdateComponents() override;
    void OnSelectionReplaced() override;
    void GetCondition(const std::string& separator, SqlFragment& condition, std::string& joins) override;
};

// Subtypes, grouped by the type they belong to; with a type selected the
// navigation runs over that type's subtypes only.
class FilterSubtypesController : public SmartFilledController
{
public:
    FilterSubtypesController() { showEmptyItems = false; }

    void RemoveComponent(FilterListView* view) override;
    void DetachComponents() override;
    void RefreshItems(const SqlFragment& query, bool prune) override;
    void UpdateComponents() override;
    void SetHighlightedIndex(int32_t index) override;
    std::vector<int32_t> GetVisibleItemIndexes() const override;
    std::vector<std::string> GetVisibleItems() const override;
    int32_t GetNextVisibleIndex(int32_t current, int32_t step, bool unitStep) const override;
    std::string GetItemAt(int32_t index) const override;

    // The grouped view shows the subtypes of type in view.
    void AddTypeGroup(const std::string& type, FilterListView* view);
    // view becomes type's one group: an earlier view of that type leaves its
    // parent. The view fills itself.
    void ReplaceTypeGroup(const std::string& type, FilterListView* view);
    // The view of type's group; null when none.
    FilterListView* GetTypeGroupView(const std::string& type) const;
    // Empty for a type without subtypes.
    const std::vector<std::string>& GetSubtypesOfType(const std::string& type) const;
    const std::vector<std::pair<std::string, std::vector<std::string>>>& GetSubtypesByType() const
    {
        return subtypesByType;
    }

private:
    // The subtypes of the first selected type; null without a selected type.
    const std::vector<std::string>* SelectedTypeList() const;

    std::vector<std::pair<std::string, FilterListView*>> typeGroups;
    std::vector<std::pair<std::string, std::vector<std::string>>> subtypesByType;
};

// Characteristics, many to a preset, grouped by category ("Styles",
// "Genres", ...); a preset must carry every selected one.
class FilterCharacteristicsController : public SmartFilledController
{
public:
    SqlFragment BuildQuery(const std::string& joins, const SqlFragment& where, const std::string& alias,
                           const std::string& extraSelect, const SqlFragment& prefix) override;
    void RefreshItems(const SqlFragment& query, bool prune) override;
    void DetachComponents() override;
    bool HasViewShownIn(const juce::Component& root) const override;
    void UpdateComponents() override;
    void SetHighlightedIndex(int32_t index) override;
    std::vector<int32_t> GetVisibleItemIndexes() const override;
    std::vector<std::string> GetVisibleItems() const override;
    int32_t GetNextVisibleIndex(int32_t current, int32_t step, bool unitStep) const override;
    std::string GetItemAt(int32_t index) const override;
    // 0 for a name that is not listed.
    int32_t IndexOfItem(const std::string& name) const override;
    void GetCondition(const std::string& separator, SqlFragment& condition, std::string& joins) override;

    // view shows the names of the category's last word; a view of the same
    // name for the same category replaces the older one.
    void AddCategoryComponent(const std::string& category, FilterListView* view);
    const std::map<std::string, std::vector<std::string>>& GetNamesByCategory() const
    {
        return namesByCategory;
    }

    // The category hardware browsing and the tile views work on.
    std::string currentCategory;

private:
    // The names of currentCategory; null when it has none.
    const std::vector<std::string>* CurrentList() const;

    std::vector<std::pair<std::string, FilterListView*>> categoryViews;
    std::map<std::string, std::vector<std::string>> namesByCategory;
};

// Instrument variations by display name, without the superseded
// instruments; "Multi" alone stands for the presets that layer two
// instruments.
class FilterVariationsController : public SmartFilledController
{
public:
    static constexpr const char* kMultiItem = "Multi";
    // The instrument whose presets layer two others.
    static constexpr int32_t kMultiInstrument = 60;

    FilterVariationsController() { useDisplayName = true; }

    SqlFragment BuildQuery(const std::string& joins, const SqlFragment& where, const std::string& alias,
                           const std::string& extraSelect, const SqlFragment& prefix) override;
    std::string GetItemImagePath(const std::string& name) override;
    void GetCondition(const std::string& separator, SqlFragment& condition, std::string& joins) override;
};

} // namespace Brenvik::JuceBrenvikLib
