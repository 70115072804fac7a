/*
 * Builds the SQL behind the store's pack lists and genre filters, and turns what is selected in
 * them into conditions for other queries. Text and bound values travel together in an SqlFragment,
 * and the order of the values must match the order of the question marks. The genre and sub-genre
 * filters reach each other through the store: clearing or redrawing the genres does the same to
 * the sub-genres, and the genre condition takes in the sub-genre one. Without a store controller
 * as browser, the store pointer is null and those links are skipped.
 */
#include "jucebrenviklib/src/core/SoundStore/StoreListControllers.h"

#include <algorithm>

#include "jucebrenviklib/src/core/PresetBrowser/FilterListView.h"
#include "jucebrenviklib/src/core/SoundStore/SoundStoreController.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// Lets the row callback write straight into the controller's fields; the pointers are used only
// while the query runs.
struct PackRows
{
    std::map<std::string, int32_t>* productIds;
    std::string* iconsFolder;
};

int PackRowCallback(void* context, int columnCount, char** values, char** /*names*/)
{
    auto* rows = static_cast<PackRows*>(context);
    // A row without a name or an id is passed over. If a name comes twice, the later id wins.
    if (columnCount >= 2 && values[0] != nullptr && values[1] != nullptr)
        (*rows->productIds)[values[0]] = static_cast<int32_t>(LeadingNumber(values[1]));
    // One folder serves the whole list: the last row that has a value decides it.
    if (columnCount >= 3 && values[2] != nullptr)
        *rows->iconsFolder = values[2];
    return 0;
}

// The condition each kind of pack list adds. Empty texts are written with
// apostrophes: double quotes would name a column.
const char* KindCondition(int32_t kind)
{
    // For filled columns, offers and regular packs are exact opposites: a pack with price 49 and
    // base_price 99 is an offer, while one at 99 and 99 with no discount and not currently free is
    // regular. The parentheses keep the OR together once the text is joined with AND. A null
    // result, as for kAllPacks, adds no condition.
    switch (kind)
    {
    case PurchasablePacksController::kOwnedPacks:
        return " owned=1 ";
    case PurchasablePacksController::kOfferPacks:
        return " (is_currently_free=1 OR NOT discount='' OR price != base_price)";
    case PurchasablePacksController::kRegularPacks:
        return " (is_currently_free=0 AND discount='' AND price == base_price)";
    case PurchasablePacksController::kFreePacks:
        return " is_free=1 ";
    default:
        return nullptr;
    }
}

void AppendStoreFragment(SqlFragment& to, const SqlFragment& from)
{
    // Both halves must be appended in the same step, or later values would be bound to the wrong
    // question marks.
    to.text += from.text;
    to.values.insert(to.values.end(), from.values.begin(), from.values.end());
}

// Drops the closing ")" of first and the opening "(" of second.
SqlFragment JoinConditions(const SqlFragment& first, const SqlFragment& second)
{
    // Both conditions must be non-empty and wrapped in one outer pair of parentheses. "(a=? OR
    // b=?)" and "(c=?)" give "(a=? OR b=? OR c=?)", with the values of first ahead of those of
    // second.
    SqlFragment joined;
    joined.text = first.text.substr(0, first.text.size() - 1) + " OR " + second.text.substr(1);
    joined.values = first.values;
    joined.values.insert(joined.values.end(), second.values.begin(), second.values.end());
    return joined;
}

// The genre lists' query up to its inner query's end: the packs under the
// store's search, kept to the store's instrument as the pack lists are.
SqlFragment GenreListHead(const std::string& joins, const SqlFragment& where, const std::string& alias,
                          const std::string& extraSelect, const SqlFragment& prefix)
{
    // The inner SELECT is left open, and the caller must go on with ") AS res" and the joins that
    // define alias. Values run in the order prefix, where, instrument.
    SqlFragment query = prefix;
    query.text += "SELECT DISTINCT " + alias + ".name FROM (SELECT pp.product_id " + extraSelect +
                  " FROM Purchasable_Packs pp " + joins;
    AppendStoreFragment(query, where);
    // A non-empty where brings its own WHERE keyword, so the instrument test is added with AND;
    // otherwise it has to open the clause itself.
    query.text += (where.text.empty() ? " WHERE " : " AND ") + std::string("pp.instrument_id = ?");
    query.values.emplace_back(static_cast<int64_t>(SoundStoreController::kInstrumentId));
    return query;
}

} // namespace

void PurchasablePacksController::Setup(const FilterListDescription& setup, PresetBrowserController* browser)
{
    SmartFilledController::Setup(setup, browser);
    store = dynamic_cast<SoundStoreController*>(browser);
    // Set after the base call, so that nothing done there can turn sorting back on and undo the
    // ORDER BY of BuildQuery.
    description.sortItems = false;
}

SqlFragment PurchasablePacksController::BuildQuery(const std::string& /*joins*/, const SqlFragment& where,
                                                   const std::string& alias, const std::string& extraSelect,
                                                   const SqlFragment& prefix)
{
    SqlFragment query = prefix;
    // LEFT JOIN keeps packs that have no sub-genre. A pack with several sub-genres comes out of
    // the joins several times, which DISTINCT folds back into one row.
    query.text += "SELECT DISTINCT " + alias + ".name " + extraSelect + " FROM " + description.tableName +
                  " " + alias + " LEFT JOIN Purchasable_Packs_SubGenres ppg ON ppg.product_id = " + alias +
                  ".product_id LEFT JOIN Subgenres sg ON sg.key_id = ppg.subgenre_id LEFT JOIN Genres g ON "
                  "g.key_id = sg.genre_id ";
    // The separator holds what must precede the next condition: a space right after WHERE, and AND
    // once a condition has been written.
    std::string separator = " ";
    if (!where.text.empty())
    {
        query.text += separator;
        AppendStoreFragment(query, where);
        separator = " AND ";
    }
    else
    {
        query.text += " WHERE ";
    }
    if (!description.conditionColumn.empty())
    {
        query.text += separator + alias + "." + description.conditionColumn + " = ?";
        query.values.emplace_back(description.conditionValue);
        separator = " AND ";
    }
    if (const char* condition = KindCondition(kind))
    {
        query.text += separator + condition;
        separator = " AND ";
    }
    // The order prefix goes in as SQL text without a bound value, and the comma is added here. A
    // prefix "x DESC" with alias p gives "ORDER BY x DESC, date(p.issued_on) DESC".
    query.text += " ORDER BY " + (orderPrefix.empty() ? std::string() : orderPrefix + ", ") + "date(" +
                  alias + ".issued_on) DESC";
    return query;
}

void PurchasablePacksController::RefreshItems(const SqlFragment& query, bool prune)
{
    productIdByPack.clear();
    if (Database* database = GetDatabase())
    {
        PackRows rows{&productIdByPack, &iconsFolder};
        // The LEFT JOIN keeps packs that the list's query filters out, so their ids are known too.
        // The query is embedded whole, which is why its values are passed along.
        database->execute(
            "SELECT DISTINCT p.name, p.product_id, p.icons_folder FROM Purchasable_Packs p LEFT JOIN (" +
                query.text + ") AS r ON r.name = p.name",
            query.values, PackRowCallback, &rows);
    }
    // Runs even without a database; the id map is then empty, while the icons folder keeps its
    // last value.
    SmartFilledController::RefreshItems(query, prune);
}

void PurchasablePacksController::GetCondition(const std::string& separator, SqlFragment& condition,
                                              std::string& joins)
{
    // Without a store the caller's condition is left as it was, not cleared.
    if (store == nullptr)
        return;
    condition = {};
    Database* database = GetDatabase();
    if (selection.empty() || database == nullptr)
    {
        // "1=0" matches no row, so an empty selection in the visible store yields no presets. In
        // the other cases here the condition stays empty and restricts nothing.
        if (selection.empty() && store->GetStoreView() != nullptr && store->IsStoreVisible())
            condition.text = "1=0";
        return;
    }
    SqlFragment lookup;
    // The names come first because their placeholders stand before the one for the condition
    // column.
    lookup.values.assign(selection.begin(), selection.end());
    lookup.text = "SELECT product_id FROM " + description.tableName + " WHERE name IN (" +
                  SqlPlaceholders(selection.size()) + ")";
    if (!description.conditionColumn.empty())
    {
        lookup.text += " AND " + description.conditionColumn + " = ?";
        lookup.values.emplace_back(description.conditionValue);
    }
    std::vector<std::string> ids;
    database->execute(lookup.text, lookup.values, FirstColumnListRowCallback, &ids);
    // Leaving before the join is added keeps joins unchanged when no selected name has a product.
    if (ids.empty())
        return;
    joins += " LEFT OUTER JOIN Preset_ProductIds prod_ids ON pi.key_id = prod_ids.preset_key ";
    for (const std::string& id : ids)
    {
        // The first id opens the parenthesis and later ones follow the separator: ids 12 and 15
        // with " OR " give "(prod_ids.product_id=? OR prod_ids.product_id=?)".
        condition.text += (condition.text.empty() ? "(" : separator) + "prod_ids.product_id=?";
        condition.values.emplace_back(LeadingNumber(id.c_str()));
    }
    condition.text += ")";
}

void PurchasablePacksController::SetHighlightedIndex(int32_t index)
{
    SmartFilledController::SetHighlightedIndex(index);
    // A negative index would become a huge number in the cast to size_t below.
    if (index < 0)
        return;
    // The base has scrolled the first view.
    for (size_t view = 1; view < components.size(); ++view)
        if (components[view] != nullptr)
            components[view]->ScrollToIndex(static_cast<size_t>(index));
}

void FilterStoreController::Setup(const FilterListDescription& setup, PresetBrowserController* browser)
{
    SmartFilledController::Setup(setup, browser);
    store = dynamic_cast<SoundStoreController*>(browser);
}

SqlFragment FilterGenresController::BuildQuery(const std::string& joins, const SqlFragment& where,
                                               const std::string& alias, const std::string& extraSelect,
                                               const SqlFragment& prefix)
{
    SqlFragment query = GenreListHead(joins, where, alias, extraSelect, prefix);
    // Closes the inner query, then goes from pack to sub-genre to genre, as packs are tied to
    // genres only through sub-genres here. These are inner joins, so a pack without a sub-genre
    // contributes no genre.
    query.text +=
        ") AS res JOIN Purchasable_Packs_SubGenres ppg ON res.product_id = ppg.product_id JOIN SubGenres sg "
        "ON sg.key_id = ppg.subgenre_id JOIN Genres " +
        alias + " ON sg.genre_id = " + alias + ".key_id ";
    return query;
}

void FilterGenresController::ClearSelection(bool notify)
{
    SmartFilledController::ClearSelection(notify);
    // Sub-genres left selected would go on filtering, since GetCondition adds them even when no
    // genre is selected.
    if (store != nullptr)
        store->GetSubgenreFilter().ClearSelection(notify);
}

void FilterGenresController::UpdateComponents()
{
    SmartFilledController::UpdateComponents();
    // What the sub-genre views show depends on the genre selection, so they are refreshed along
    // with the genres.
    if (store != nullptr)
        store->GetSubgenreFilter().UpdateComponents();
}

void FilterGenresController::OnSelectionReplaced()
{
    if (store != nullptr)
        store->GetSubgenreFilter().ClearSelection(false);
}

void FilterGenresController::GetCondition(const std::string& separator, SqlFragment& condition,
                                          std::string& joins)
{
    condition = {};
    // A copy, because narrowed genres are erased below while the user's selection must stay as it
    // is.
    std::set<std::string> genres = selection;
    if (store != nullptr && !genres.empty())
    {
        const std::set<std::string>& subgenres = store->GetSubgenreFilter().GetSelection();
        for (auto it = genres.begin(); it != genres.end();)
        {
            const std::vector<std::string> ofGenre = store->GetSubgenresOfGenre(*it);
            const bool narrowed =
                std::any_of(ofGenre.begin(), ofGenre.end(),
                            [&subgenres](const std::string& name) { return subgenres.count(name) != 0; });
            // With House and Techno selected and only House's sub-genre Deep House picked, House
            // is dropped and the result is Techno or Deep House. Kept, House would let in all its
            // other sub-genres. erase returns the next element, so the loop goes on correctly.
            it = narrowed ? genres.erase(it) : std::next(it);
        }
    }
    SqlFragment genreCondition;
    if (!genres.empty())
        AppendSelectionCondition(separator, genreCondition, genres);
    SqlFragment subgenreCondition;
    // Always " OR ", whatever separator the caller gave, because the sub-genres widen the choice
    // next to the remaining genres.
    if (store != nullptr)
        store->GetSubgenreFilter().GetCondition(" OR ", subgenreCondition, joins);
    // Merged into a single parenthesis, so that a condition added with AND applies to both parts.
    // If only one part has text it is used as it is, and if neither has, the condition stays
    // empty.
    if (!genreCondition.text.empty() && !subgenreCondition.text.empty())
        condition = JoinConditions(genreCondition, subgenreCondition);
    else
        condition = genreCondition.text.empty() ? subgenreCondition : genreCondition;
}

SqlFragment FilterSubgenresController::BuildQuery(const std::string& joins, const SqlFragment& where,
                                                  const std::string& alias, const std::string& extraSelect,
                                                  const SqlFragment& prefix)
{
    SqlFragment query = GenreListHead(joins, where, alias, extraSelect, prefix);
    // Stops at the sub-genre, whose name is the one listed; the join to Genres drops sub-genres
    // whose genre is not in that table.
    query.text +=
        ") AS res JOIN Purchasable_Packs_SubGenres ppg ON res.product_id = ppg.product_id JOIN SubGenres " +
        alias + " ON sg.key_id = ppg.subgenre_id JOIN Genres g ON g.key_id = " + alias + ".genre_id ";
    return query;
}

std::vector<std::string> FilterSubgenresController::GetShownItems() const
{
    std::vector<std::string> shown;
    if (store == nullptr)
        return shown;
    // A vector keeps the selected genres first; genres reached only through a sub-genre are added
    // behind them.
    std::vector<std::string> genres(store->GetGenreFilter().GetSelection().begin(),
                                    store->GetGenreFilter().GetSelection().end());
    for (const std::string& subgenre : selection)
    {
        const std::optional<std::string> genre = store->GetGenreOfSubgenre(subgenre);
        // A selected sub-genre thus stays visible when its genre is not selected. The search keeps
        // a genre from being added twice, which would list its sub-genres twice, and a sub-genre
        // with no known genre is passed over.
        if (genre && std::find(genres.begin(), genres.end(), *genre) == genres.end())
            genres.push_back(*genre);
    }
    for (const std::string& genre : genres)
    {
        const std::vector<std::string> ofGenre = store->GetSubgenresOfGenre(genre);
        shown.insert(shown.end(), ofGenre.begin(), ofGenre.end());
    }
    return shown;
}

void FilterSubgenresController::UpdateComponents()
{
    // The base version is not called, because the views get the list from GetShownItems instead of
    // the controller's own items. Without a store they are left untouched.
    if (store == nullptr)
        return;
    const std::vector<std::string> shown = GetShownItems();
    for (FilterListView* view : components)
        if (view != nullptr)
            view->SetItems(shown, {.clear = true});
}

} // namespace Brenvik::JuceBrenvikLib
