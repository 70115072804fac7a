#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "basictools/files/fixtures/TempFolder.h"
#include "jucebrenviklib/src/model/Preset/ImportedPresets.h"
#include "jucebrenviklib/src/model/Preset/fixtures/UserPresetFixture.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using testing::ReadWhole;
using testing::TempFolder;

// The imported presets saved in slices, as the toolbar's import does, with
// no preset manager and no browser behind them: the bank keeps its name and
// takes the waiting image; a preset whose user file exists is saved under
// the next free numbered name; every save holds the browser's lists back,
// each slice lets them go again, and without a browser there are no lists
// to refresh.
TEST(ImportedPresetsTest, SlicesSaveUnderFreeNamesWithTheListsHeldBack)
{
    const TempFolder folder;
    folder.Write("images/__Bank_Image", "png");
    // Existing user files, saves made, list refreshes, and whether the lists
    // are held, with no preset manager and no browser.
    class Targets final : public IPresetImportTargets
    {
    public:
        PresetBrowserModel* GetPresetDatabase() override { return nullptr; }
        bool PresetFileExists(const PresetDataId& id) override
        {
            return !id.isFactory && files.count(id.pack + "/" + id.name) > 0;
        }
        bool SavePreset(const PresetData& preset, bool) override
        {
            saves.push_back(preset.id.pack + "/" + preset.id.name + (skipLists ? " held" : " free"));
            files.insert(preset.id.pack + "/" + preset.id.name);
            return true;
        }
        void UpdateBrowserLists() override { ++listUpdates; }
        void HoldListRefresh(bool held) override { skipLists = held; }
        const std::string& GetBankImageFileName() const override { return waitingName; }

        std::set<std::string> files{"Pads/Lead", "Pads/Lead_1"};
        bool skipLists = false;
        std::vector<std::string> saves;
        int32_t listUpdates = 0;
        const std::string waitingName = "__Bank_Image";
    } targets;
    ImportedPresets imports(targets);
    imports.SetPackImagesFolder(folder / "images");

    std::vector<PresetData> presets{fixtures::UserPreset("Pads", "Lead"),
                                    fixtures::UserPreset("Other", "Bass"),
                                    fixtures::UserPreset("Pads", "Lead")};
    presets[2].id.isFactory = true;
    const std::string bank = imports.PrepareBank(presets);
    EXPECT_EQ(bank, "Pads");
    EXPECT_EQ(ReadWhole(folder / "images/Pads.png"), "png");

    imports.Save(presets, bank, 0, 1, /*keepInstrumentVersion=*/true);
    EXPECT_FALSE(targets.skipLists);
    imports.Save(presets, bank, 1, 3, /*keepInstrumentVersion=*/true);
    EXPECT_FALSE(targets.skipLists);
    imports.Finish();
    EXPECT_EQ(targets.saves,
              (std::vector<std::string>{"Pads/Lead_2 held", "Pads/Bass held", "Pads/Lead_3 held"}));
    EXPECT_FALSE(presets[2].id.isFactory);
    EXPECT_EQ(targets.listUpdates, 0);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
