/*
 * Fills and orders the preset browser's pack and sound designer filters from the database. Each
 * controller first loads side data through a row callback, product ids for packs and preset counts
 * for designers, and then lets SmartFilledController refresh the items. PacksController also
 * builds the pack query and hands the items to its views, while SortItems orders designers by the
 * counts loaded before it.
 */
#include "jucebrenviklib/src/PresetBrowser/FilterControllers.h"

#include <algorithm>

#include "jucebrenviklib/src/PresetBrowser/SimpleFilledComponent.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// Points into the controller's own members, so the callback writes its results straight there.
struct StorePackRows
{
    std::map<std::string, int32_t>* productIds;
    std::string* iconsFolder;
};

int StorePackRowCallback(void* context, int columnCount, char** values, char** /*names*/)
{
    auto* rows = static_cast<StorePackRows*>(context);
    // A pack that comes in several rows keeps the product id of the last one; rows with a null
    // name or id are skipped.
    if (columnCount >= 2 && values[0] != nullptr && values[1] != nullptr)
        (*rows->productIds)[values[0]] = static_cast<int32_t>(LeadingNumber(values[1]));
    if (columnCount >= 3 && values[2] != nullptr)
        *rows->iconsFolder = values[2];
    return 0;
}

int RankingRowCallback(void* context, int columnCount, char** values, char** /*names*/)
{
    if (columnCount >= 2 && values[0] != nullptr && values[1] != nullptr)
        static_cast<std::vector<std::pair<std::string, int32_t>>*>(context)->emplace_back(
            values[0], static_cast<int32_t>(LeadingNumber(values[1])));
    return 0;
}

} // namespace

SqlFragment PacksController::BuildQuery(const std::string& joins, const SqlFragment& where,
                                        const std::string& alias, const std::string& extraSelect,
                                        const SqlFragment& prefix)
{
    SqlFragment query = prefix;
    query.text += "SELECT DISTINCT p.name AS packname " + extraSelect + " FROM Preset_Id pi " + joins;
    query.text += where.text;
    // Values must stand in the order of the ? marks: prefix, conditions, then the factory pack
    // added below.
    query.values.insert(query.values.end(), where.values.begin(), where.values.end());
    // The comparison yields 0 or 1, so ascending order puts the factory pack, at 1, after all
    // others.
    query.text += " ORDER BY packname = ? ASC, LOWER(" + alias + ".factory) DESC, LOWER(p.name) ASC";
    query.values.emplace_back(std::string(kFactoryPack));
    return query;
}

void PacksController::RefreshItems(const SqlFragment& query, bool prune)
{
    productIdByPack.clear();
    if (Database* database = GetDatabase())
    {
        StorePackRows rows{&productIdByPack, &iconsFolder};
        // The pack query is nested as a subquery, so its values bind unchanged and its text must
        // not end in a semicolon.
        database->execute("SELECT DISTINCT pp.name, pp.product_id, pp.icons_folder FROM Purchasable_Packs pp "
                          " WHERE pp.name IN (" +
                              query.text + ");",
                          query.values, StorePackRowCallback, &rows);
    }
    SmartFilledController::RefreshItems(query, prune);
}

void PacksController::UpdateComponents()
{
    for (SimpleFilledComponent* view : components)
    {
        if (view == nullptr)
            continue;
        view->SetItems(items, false, true);
        view->UpdateTitleColour();
    }
    // The home page shows no banks when the factory bank is the only one.
    if (homeComponent != nullptr)
    {
        const bool onlyFactory = items.size() == 1 && items.front() == kFactoryPack;
        homeComponent->SetItems(onlyFactory ? std::vector<std::string>() : items, false, true);
    }
}

void FilterDesignersController::RefreshItems(const SqlFragment& query, bool prune)
{
    designerRanking.clear();
    if (Database* database = GetDatabase())
        database->execute("SELECT sd.name, count(pi.key_id) FROM Sound_Designers sd JOIN Preset_Id pi ON "
                          "pi.sound_designer = sd.key_id GROUP BY sd.name ORDER BY count(pi.key_id) DESC;",
                          RankingRowCallback, &designerRanking);
    SmartFilledController::RefreshItems(query, prune);
}

// Ranked names with at least kMinimumPresets come first, by falling count; ranked names below that
// are dropped, and unranked ones follow in their old order. If the minimum were 5, a ranking of A
// 9, B 2 would turn B, C, A into A, C. With an empty ranking the list stays as it was.
void FilterDesignersController::SortItems(std::vector<std::string>& list)
{
    std::vector<std::string> sorted;
    for (const auto& [name, count] : designerRanking)
        if (count >= kMinimumPresets && std::find(list.begin(), list.end(), name) != list.end())
            sorted.push_back(name);
    for (const std::string& name : list)
    {
        const bool ranked = std::any_of(designerRanking.begin(), designerRanking.end(),
                                        [&name](const auto& entry) { return entry.first == name; });
        if (!ranked)
            sorted.push_back(name);
    }
    list = std::move(sorted);
}

} // namespace Brenvik::JuceBrenvikLib
