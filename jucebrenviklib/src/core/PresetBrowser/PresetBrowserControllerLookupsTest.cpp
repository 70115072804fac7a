/*
 * Runs the controller's lookups against a rig that writes presets and starts a controller on them.
 * The first test checks existence, counts and paths; the second follows the result rows as a
 * variation is chosen, missed and cleared. Presets are written before Start, and the tests assert
 * the row or preset count before relying on it.
 */
#include "jucebrenviklib/src/core/PresetBrowser/PresetBrowserController.h"

#include <gtest/gtest.h>

#include "basictools/testing/LogCapture.h"
#include "jucebrenviklib/src/core/PresetBrowser/fixtures/ControllerEditRig.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using Brenvik::testing::ControllerEditRig;

TEST(PresetBrowserControllerLookupsTest, PresetsAndBanksAreFoundByTheirNames)
{
    ControllerEditRig rig;
    // The apostrophes in bank and preset name would break a statement that had them pasted into
    // its text.
    rig.Write("O'Brien", "Bell's");
    rig.Write("O'Brien", "Pad", true);
    rig.Write("Mine", "Lead");
    PresetBrowserController& controller = rig.Start();
    ASSERT_EQ(controller.GetPresetCount(), 3u);
    EXPECT_EQ(controller.GetInstrumentPresetCount(), 3u);

    struct Case
    {
        const char* name;
        const char* bank;
        bool factory;
        bool compareKind;
        bool exists;
    };
    // "Bell's" is a user preset: asked for as factory it is missing while kinds are compared, and
    // found once they aren't. "Lead" is not found in "O'Brien" even then, as the bank name must
    // still match. The last name, pasted into the SQL, would match "Lead" in "Mine"; bound as a
    // value it is just an unknown name.
    const Case cases[] = {
        {"Bell's", "O'Brien", false, true, true}, {"Bell's", "O'Brien", true, true, false},
        {"Bell's", "O'Brien", true, false, true}, {"Pad", "O'Brien", true, true, true},
        {"Pad", "O'Brien", false, true, false},   {"Lead", "O'Brien", false, false, false},
        {"Lead", "Mine", false, true, true},      {"x' OR '1'='1", "Mine", false, false, false},
    };
    for (const Case& c : cases)
    {
        PresetDataId id;
        id.name = c.name;
        id.pack = c.bank;
        id.isFactory = c.factory;
        id.instrumentId = PresetBrowserController::kProductInstrumentKey;
        EXPECT_EQ(controller.PresetExists(id, c.compareKind), c.exists) << c.name << " in " << c.bank;
    }
    EXPECT_TRUE(controller.HasPresetNamed("Bell's"));
    // A shortened name must not match, so the comparison is on the whole name.
    EXPECT_FALSE(controller.HasPresetNamed("Bell"));
    EXPECT_TRUE(controller.HasPackNamed("O'Brien"));
    EXPECT_FALSE(controller.HasPackNamed("O'Brie"));

    const std::string lead = rig.root + "/Morv V/User/Mine/Lead";
    EXPECT_EQ(controller.GetPresetFilePathByKey(rig.KeyOf(lead)), lead);
    EXPECT_EQ(controller.GetPresetFilePathByKey(9999), "");
    // The test writes no default preset itself; the path is expected all the same.
    EXPECT_EQ(controller.GetDefaultPresetPath(), rig.root + "/Morv V/Factory/Factory/Default");
    PresetDataId copy;
    copy.name = "Lead";
    copy.pack = "Other";
    copy.instrumentId = PresetBrowserController::kProductInstrumentKey;
    // The kind was left unset in the copy, and the path lands under User.
    EXPECT_EQ(controller.GetPresetDestinationPath(copy), rig.root + "/Morv V/User/Other/Lead");
}

TEST(PresetBrowserControllerLookupsTest, AVariationNarrowsTheResultList)
{
    ControllerEditRig rig;
    const std::string warm = rig.Write("B", "Warm one");
    rig.Write("B", "Plain");
    PresetBrowserController& controller = rig.Start();
    // The preset refers to the variation by its key, 77, not by its index, 1.
    rig.Query(
        "INSERT INTO Variations (key_id, name, variation_idx, instrument_id) VALUES (77, 'Warm', 1, 51);"
        "UPDATE Preset_Id SET instrument_variation_key_id = 77 WHERE name = 'Warm one';");
    ASSERT_EQ(controller.GetRows().size(), 2u);

    // "Warm" is looked up as "77", stored as 77, and the rows shrink from two to one.
    controller.SelectVariation("Warm");
    EXPECT_TRUE(controller.ListState().IsVariationSelected());
    ASSERT_EQ(controller.GetRows().size(), 1u);
    EXPECT_EQ(controller.GetRows()[0].filePath, warm);

    // An unknown name shows every variation again, and says so.
    Brenvik::testing::LogCapture log({"preset"});
    controller.SelectVariation("Cold");
    EXPECT_FALSE(controller.ListState().IsVariationSelected());
    EXPECT_EQ(controller.GetRows().size(), 2u);
    EXPECT_EQ(log.Matching("Could not find variation Cold in database !").size(), 1u);
    // The name is unchanged, so nothing is refiltered, yet the lookup runs and logs again: two
    // messages in total.
    controller.SelectVariation("Cold");
    EXPECT_EQ(log.Matching("Could not find variation Cold in database !").size(), 2u);
    // An empty name skips the lookup but still counts as a change.
    controller.SelectVariation("");
    EXPECT_EQ(controller.GetRows().size(), 2u);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
