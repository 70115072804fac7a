/*
 * Checks an incrementally maintained preset listing against a direct query of the same library.
 * Each sort and filter setup gets its own rig, on which one fixed sequence of library changes is
 * played. After each change a KeptListing yields its rows twice, from its PresetListing and from a
 * new query, and Describe turns both into text for the comparison. A counter in the listing's read
 * callback tells whether the update fell back to a whole read. The changes build on one another,
 * so their order matters.
 */
#include "jucebrenviklib/src/core/PresetBrowser/PresetBrowserController.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "jucebrenviklib/src/core/PresetBrowser/fixtures/ControllerEditRig.h"
#include "jucebrenviklib/src/model/PresetDatabase/PresetInfoData.h"
#include "jucebrenviklib/src/model/PresetDatabase/PresetListing.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using Brenvik::testing::ControllerEditRig;

constexpr int32_t kProduct = PresetBrowserController::kProductInstrumentKey;

// One line per row, in list order, so a text comparison catches wrong order as well as wrong
// content. Key 3, name Pad, bank Mine with sort values 1 and 'Pad' gives "3 Pad/Mine [1,'Pad',]".
// The sort values are printed too, so a row left with stale ones fails even where its position
// happens to be right.
std::string Describe(const std::vector<PresetListingRow>& rows)
{
    std::string text;
    for (const PresetListingRow& row : rows)
    {
        text += std::to_string(row.key) + " " + row.name + "/" + row.bank + " [";
        for (const SqlValue& value : row.sortValues)
        {
            if (const auto* number = std::get_if<int64_t>(&value))
                text += std::to_string(*number) + ",";
            else if (const auto* word = std::get_if<std::string>(&value))
                text += "'" + *word + "',";
            else
                text += "null,";
        }
        text += "]\n";
    }
    return text;
}

// A listing of one sort order and filter, kept by a PresetListing over the
// controller's database; whole counts its reads of everything.
struct KeptListing
{
    PresetQueryState state;
    std::string bank;
    int32_t origin = PresetQueries::kBoth;
    PresetListing listing;
    int32_t whole = 0;

    // Goes straight to the queries with no key list, leaving listing and whole untouched, so
    // taking the reference rows never affects the count.
    std::vector<PresetListingRow> Fresh(PresetBrowserModel& model) const
    {
        PresetQueries queries(model, state);
        return queries.ReadListingRows(
            queries.BuildListingQuery(PresetModeFilter::kBoth, bank, origin, kProduct, nullptr));
    }
    std::vector<PresetListingRow> Kept(PresetBrowserModel& model)
    {
        PresetQueries queries(model, state);
        // Neither bank nor origin enters the criteria; set both before the first Kept call and
        // leave them alone afterwards.
        const PresetListing::Criteria criteria{"kept", {kProduct}, queries.GetListingDirections()};
        const auto& parts = listing.Update(model.GetDatabase(), criteria,
                                           [&](int32_t id, const std::vector<int64_t>* keys)
                                           {
                                               // A null keys pointer asks for every row of the
                                               // filter, otherwise only the given keys are read;
                                               // just the first kind is counted.
                                               whole += keys == nullptr ? 1 : 0;
                                               return queries.ReadListingRows(queries.BuildListingQuery(
                                                   PresetModeFilter::kBoth, bank, origin, id, keys));
                                           });
        // The criteria name a single product, so its rows are in the first part. They are returned
        // as a copy, independent of later updates.
        return parts.empty() ? std::vector<PresetListingRow>{} : parts[0].rows;
    }
};

struct View
{
    const char* name;
    bool favouritesFirst;
    PresetSortKind primary;
    bool primaryDescending;
    PresetSortKind secondary;
    bool secondaryDescending;
    const char* bank;
    int32_t origin;
};

// One change to the library; wholeAllowed where it writes a bank, a type or
// comes through another connection, which read everything again.
struct Change
{
    const char* name;
    std::function<void(ControllerEditRig&)> apply;
    bool wholeAllowed;
};

// Registers a preset file already on disk under the id read from it. A failed ASSERT leaves only
// this helper, so the caller's loop still goes on to its comparisons.
void SaveFile(ControllerEditRig& rig, const std::string& path)
{
    PresetData read;
    ASSERT_TRUE(PresetData::ReadPresetFile(path, read, 0)) << path;
    rig.controller->AddOrUpdatePreset(read.id, path);
}

// Starts from the stored info, so the fields the edit does not touch are written back as they
// were.
void Edit(ControllerEditRig& rig, const std::string& path, const std::function<void(PresetInfoData&)>& edit)
{
    const int64_t key = rig.KeyOf(path);
    PresetInfoData info = InitInfoFromKey(key, *rig.controller->GetModel());
    edit(info);
    ASSERT_TRUE(rig.controller->UpdatePresetInfo(info, std::to_string(key), false)) << path;
}

// Later entries rely on earlier ones: the type change needs the saved Arp, the delete needs Lead
// already renamed to Zed, the bank rename needs the bank New, and the last update needs a preset
// still named Arp. In the view of bank Mine, by name descending, the rows go Pad, Lead; then Pad,
// Lead, Arp; Zed, Pad, Arp after the rename; Zed, Arp once Pad changes bank; and Arp after the
// delete.
std::vector<Change> Changes()
{
    // Captured by value in the lambdas below, since they run after this function has returned.
    const auto user = [](ControllerEditRig& rig, const std::string& bank, const std::string& name)
    { return rig.root + "/Morv V/User/" + bank + "/" + name; };
    return {
        {"save as new", [](ControllerEditRig& rig) { SaveFile(rig, rig.Write("Mine", "Arp")); }, false},
        {"overwrite",
         [](ControllerEditRig& rig)
         { SaveFile(rig, rig.Write("Mine", "Pad", /*factory=*/false, /*favourite=*/true)); },
         false},
        {"rename",
         [user](ControllerEditRig& rig)
         { Edit(rig, user(rig, "Mine", "Lead"), [](auto& info) { info.name = "Zed"; }); },
         false},
        {"favourite",
         [user](ControllerEditRig& rig) {
             ASSERT_TRUE(
                 rig.controller->SetFavorite(rig.KeyOf(user(rig, "Other", "lead")), true, false, -1, true));
         },
         false},
        {"type of another preset",
         [user](ControllerEditRig& rig)
         {
             // Looked up when the change runs, because keys exist only once the rig has started.
             // Names and keys are copied together so that Arp takes a type that already exists and
             // no new one has to be written.
             const PresetInfoData strings =
                 InitInfoFromKey(rig.KeyOf(user(rig, "Other", "Strings")), *rig.controller->GetModel());
             Edit(rig, user(rig, "Mine", "Arp"),
                  [&](PresetInfoData& info)
                  {
                      info.typeName = strings.typeName;
                      info.typeKey = strings.typeKey;
                      info.subtypeName = strings.subtypeName;
                      info.subtypeKey = strings.subtypeKey;
                  });
         },
         false},
        {"bank of another preset",
         [user](ControllerEditRig& rig)
         { Edit(rig, user(rig, "Mine", "Pad"), [](auto& info) { info.packName = "Other"; }); },
         false},
        {"delete",
         [user](ControllerEditRig& rig)
         {
             // The renamed preset is looked up by a path ending in its new name, so this step also
             // depends on the rename having changed the path.
             const std::string path = user(rig, "Mine", "Zed");
             ASSERT_TRUE(rig.controller->DeletePreset(rig.KeyOf(path), path));
         },
         false},
        {"save into a new bank", [](ControllerEditRig& rig) { SaveFile(rig, rig.Write("New", "Keys")); },
         true},
        {"bank renamed",
         [](ControllerEditRig& rig) { ASSERT_TRUE(rig.controller->RenameBank("New", "Newer")); }, true},
        {"another connection's commit",
         [](ControllerEditRig& rig) { rig.Query("UPDATE Preset_Id SET name = 'Aaa' WHERE name = 'Arp'"); },
         true},
    };
}

// After each change the listing kept row by row holds what a listing read
// whole holds, row for row and in its order, under several sort orders and
// filters; a change of preset rows alone reads nothing whole.
TEST(PresetBrowserControllerListingTest, AListingKeptRowByRowEqualsOneReadWhole)
{
    using Kind = PresetSortKind;
    const View views[] = {
        {"by name", false, Kind::kName, false, Kind::kType, false, "", PresetQueries::kBoth},
        {"favourites, by bank down", true, Kind::kBank, true, Kind::kName, true, "", PresetQueries::kBoth},
        {"user presets by type", false, Kind::kType, false, Kind::kSoundDesigner, true, "", 1},
        {"one bank", false, Kind::kName, true, Kind::kNone, false, "Mine", PresetQueries::kBoth},
    };
    for (const View& view : views)
    {
        // A new library for each view, since the changes use up the presets they work on and
        // cannot be played twice.
        ControllerEditRig rig;
        rig.Write("Mine", "Lead");
        rig.Write("Mine", "Pad");
        // The same name but for its case: the sort terms tie.
        rig.Write("Other", "lead");
        rig.Write("Factory", "Bell", /*factory=*/true);
        const std::string stringsPath = rig.Write("Other", "Strings");
        PresetBrowserController& controller = rig.Start();
        {
            // Another type for the type change to take.
            PresetInfoData info = InitInfoFromKey(rig.KeyOf(stringsPath), *controller.GetModel());
            info.typeName = "Strings";
            info.subtypeName = "Ensemble";
            // Done before the listing's first read, so this edit is not among the changes whose
            // reads are counted.
            ASSERT_TRUE(controller.UpdatePresetInfo(info, std::to_string(rig.KeyOf(stringsPath)), false));
        }
        PresetListOptions& options = controller.ListState().GetListOptions();
        // Assigned through the reference into the controller's own state, which the comparison at
        // the end of the loop depends on. The values are positional and must follow the member
        // order of PresetListOptions.
        options = {PresetListOptions{}.listMode,
                   view.favouritesFirst,
                   false,
                   static_cast<int32_t>(view.primary),
                   view.primaryDescending,
                   static_cast<int32_t>(view.secondary),
                   view.secondaryDescending};
        KeptListing kept;
        // The query state repeats the options set above; if the two differed, the final comparison
        // with the controller's listing would fail for that reason alone.
        kept.state.instrumentKeys = {kProduct};
        kept.state.favouritesFirst = view.favouritesFirst;
        kept.state.sortKind = options.sortColumn;
        kept.state.sortDescending = view.primaryDescending;
        kept.state.secondarySortKind = options.secondarySortColumn;
        kept.state.secondaryDescending = view.secondaryDescending;
        kept.bank = view.bank;
        kept.origin = view.origin;
        // Fills the listing, so its initial read is over before any count is taken. It also makes
        // sure the comparisons do not start from two empty lists, which would match trivially.
        ASSERT_FALSE(kept.Kept(*controller.GetModel()).empty()) << view.name;
        for (const Change& change : Changes())
        {
            const int32_t wholeBefore = kept.whole;
            change.apply(rig);
            const std::vector<PresetListingRow> fresh = kept.Fresh(*controller.GetModel());
            // The Kept call is what brings the listing up to date with the change, so the count
            // below has to be checked after it.
            EXPECT_EQ(Describe(kept.Kept(*controller.GetModel())), Describe(fresh))
                << view.name << ", after " << change.name;
            // Where a whole read is allowed it is not demanded either; only the rows are compared
            // then.
            if (!change.wholeAllowed)
            {
                EXPECT_EQ(kept.whole, wholeBefore) << view.name << ", after " << change.name;
            }
        }
        // The remote listing's own, under the same options, reads the same.
        const PresetListing& listing = controller.GetPresetListing(view.bank, view.origin, {kProduct});
        // Stops the test before the index below could run past an empty list; one product was
        // asked for, so one part is expected.
        ASSERT_EQ(listing.GetParts().size(), 1u);
        EXPECT_EQ(Describe(listing.GetParts()[0].rows), Describe(kept.Fresh(*controller.GetModel())))
            << view.name;
    }
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
