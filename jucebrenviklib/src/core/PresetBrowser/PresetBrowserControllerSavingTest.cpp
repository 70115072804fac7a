#include "jucebrenviklib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucebrenviklib/src/core/PresetBrowser/PresetNameLookups.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "basictools/testing/LogCapture.h"
#include "jucebrenviklib/src/core/PresetBrowser/fixtures/ControllerEditRig.h"
#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using Brenvik::testing::ControllerEditRig;

TEST(PresetBrowserControllerSavingTest, PresetInfoIsReadByKeyAndByPath)
{
    ControllerEditRig rig;
    const std::string bell = rig.Write("O'Brien", "Bell's", true, true);
    rig.Write("Mine", "Lead");
    PresetBrowserController& controller = rig.Start();
    const int64_t key = rig.KeyOf(bell);
    const std::string keyText = std::to_string(key);
    rig.Query(
        "INSERT INTO Variations (key_id, name, variation_idx, instrument_id) VALUES (77, 'Warm', 3, 51);"
        "UPDATE Preset_Id SET instrument_variation_key_id = 77, comment = 'it''s' WHERE key_id = " +
        keyText +
        ";"
        "INSERT INTO Characteristics_Types (key_id, name) VALUES (901, 'Mood'), (902, 'Timbre');"
        "INSERT INTO Characteristics (key_id, name, type_key) VALUES (911, 'Dark', 901), "
        "(912, 'Soft', 901), (913, 'Airy', 902);"
        "INSERT INTO Preset_Characteristics (preset_key, characteristic_key) VALUES (" +
        keyText + ", 911), (" + keyText + ", 913);" +
        "INSERT INTO Preset_Metadata (preset_key, name, value) VALUES (" + keyText + ", 'Origin', 'x');");

    for (const PresetBrowserController::PresetInfo& info :
         {controller.GetPresetInfoByKey(key), controller.GetPresetInfoByPath(bell)})
    {
        EXPECT_EQ(info.key, keyText);
        EXPECT_EQ(info.id.name, "Bell's");
        EXPECT_EQ(info.id.pack, "O'Brien");
        EXPECT_TRUE(info.id.isFactory);
        EXPECT_TRUE(info.id.isFavorite);
        EXPECT_EQ(info.id.type, "Keys");
        EXPECT_EQ(info.id.subtype, "Piano");
        EXPECT_EQ(info.id.soundDesigner, "Ann");
        EXPECT_EQ(info.id.comment, "it's");
        EXPECT_EQ(info.id.instrumentId, PresetBrowserController::kProductInstrumentKey);
        EXPECT_EQ(info.id.variationIndex, 3);
        const std::map<std::string, std::vector<std::string>> characteristics{{"Mood", {"Dark"}},
                                                                              {"Timbre", {"Airy"}}};
        EXPECT_EQ(info.id.characteristics, characteristics);
        const std::map<std::string, std::string> metadata{
            {"Origin", "x"}, {"Subtype", "Piano"}, {"Type", "Keys"}};
        EXPECT_EQ(info.id.metadata, metadata);
    }

    // A key or path without a row: the default identity and no key.
    for (const PresetBrowserController::PresetInfo& info :
         {controller.GetPresetInfoByKey(999999), controller.GetPresetInfoByPath(bell + "x"),
          controller.GetPresetInfoByPath("x' OR '1'='1")})
    {
        EXPECT_EQ(info.key, "");
        EXPECT_EQ(info.id.name, "");
        EXPECT_EQ(info.id.variationIndex, 0);
        EXPECT_TRUE(info.id.characteristics.empty());
        EXPECT_TRUE(info.id.metadata.empty());
    }
}

class SavingManager : public WrapperLib::PresetManager
{
public:
    SavingManager() : WrapperLib::PresetManager(nullptr) {}
    bool IsSoundDesignMode() override { return soundDesign; }
    using WrapperLib::PresetManager::AddUsageEvent;
    void AddUsageEvent(const std::string& category, const std::string& action, const std::string& content,
                       int32_t) override
    {
        events.push_back(category + "/" + action);
        contents.push_back(content);
    }
    bool IsCurrentPresetLocked() override { return locked; }
    bool SavePreset(const PresetData& preset, uint32_t slot, bool viewFlag) override
    {
        saved.push_back(preset);
        savedSlots.push_back(slot);
        EXPECT_TRUE(viewFlag);
        return true;
    }
    bool soundDesign = false;
    bool locked = false;
    std::vector<std::string> events;
    std::vector<std::string> contents;
    std::vector<PresetData> saved;
    std::vector<uint32_t> savedSlots;
};

TEST(PresetBrowserControllerSavingTest, PrepareSaveAsksForSaveAsWhereAPlainSaveCannotOverwrite)
{
    ControllerEditRig rig;
    SavingManager manager;
    PresetBrowserController controller(rig.database, &manager, {"Morv V"},
                                       Brenvik::testing::SystemSqliteLibrary());
    struct Case
    {
        const char* name;
        const char* bank;
        bool factory;
        int32_t playlist;
        bool soundDesign;
        bool saveAs;
    };
    const Case cases[] = {
        {"Lead", "Mine", false, 0, false, false},   {"Lead", "Factory", true, 0, false, true},
        {"Lead", "Factory", true, 1, false, false}, {"Lead", "Factory", true, 0, true, false},
        {"Lead", "", false, 0, false, true},        {"", "Mine", false, 0, false, true},
    };
    for (const Case& c : cases)
    {
        PresetDataId& id = manager.GetCurrentPreset().id;
        id.name = c.name;
        id.pack = c.bank;
        id.isFactory = c.factory;
        id.playlistPreset = c.playlist;
        id.soundDesigner = "Maker";
        id.instrumentId = PresetBrowserController::kProductInstrumentKey;
        manager.soundDesign = c.soundDesign;
        PresetBrowserController::SaveRequest request{false, 2};
        const PresetData data = controller.PrepareSave(request);
        EXPECT_EQ(data.id.name, c.name);
        EXPECT_EQ(data.id.pack, c.bank);
        EXPECT_EQ(request.saveAs, c.saveAs) << c.name << " in " << c.bank;
        // A factory sound saved as the user's own is offered under the
        // user's author, which the save dialog accepts as it stands.
        const bool usersCopy = c.factory && c.playlist == 0 && !c.soundDesign;
        EXPECT_EQ(data.id.soundDesigner, usersCopy ? "User" : "Maker") << c.name << " in " << c.bank;
        // This product saves whole presets.
        EXPECT_EQ(request.kind, 0);
    }
    EXPECT_EQ(manager.events.front(), "Preset/Save As Part");
    // The event names the preset that is being saved.
    EXPECT_NE(manager.contents.front().find("\"preset_name\":\"Lead\""), std::string::npos)
        << manager.contents.front();

    // A part of the multi-part player is saved on its own.
    PresetData& current = manager.GetCurrentPreset();
    current.id.instrumentId = 60;
    current.id.mode = 1;
    current.id.name = "Both";
    current.children.resize(2);
    current.children[1].name = "Second";
    current.children[1].pack = "Mine";
    PresetBrowserController::SaveRequest request{false, 2};
    EXPECT_EQ(controller.PrepareSave(request).id.name, "Second");
    EXPECT_EQ(request.kind, 2);
    EXPECT_FALSE(request.saveAs);
}

TEST(PresetBrowserControllerSavingTest, SavesGoThroughThePresetManagerAndTheToolbar)
{
    ControllerEditRig rig;
    SavingManager manager;
    PresetBrowserController controller(rig.database, &manager, {"Morv V"},
                                       Brenvik::testing::SystemSqliteLibrary());
    manager.GetCurrentPreset().paramValues["Cutoff"] = 0.25f;
    PresetDataId id;
    id.name = "New";
    id.pack = "Mine";
    ASSERT_TRUE(controller.SavePreset(id, 0));
    ASSERT_EQ(manager.saved.size(), 1u);
    EXPECT_EQ(manager.saved[0].id.name, "New");
    EXPECT_EQ(manager.saved[0].paramValues.at("Cutoff"), 0.25f);
    EXPECT_EQ(manager.savedSlots[0], 0u);

    // Nothing is saved without a name or a bank, or into a part that is not there.
    PresetDataId nameless = id;
    nameless.name.clear();
    PresetDataId bankless = id;
    bankless.pack.clear();
    EXPECT_FALSE(controller.SavePreset(nameless, 0));
    EXPECT_FALSE(controller.SavePreset(bankless, 0));
    EXPECT_FALSE(controller.SavePreset(id, 1));
    EXPECT_EQ(manager.saved.size(), 1u);
    PresetBrowserController alone(rig.database, nullptr, {"Morv V"}, Brenvik::testing::SystemSqliteLibrary());
    EXPECT_FALSE(alone.SavePreset(id, 0));

    // The shortcut reaches the toolbar's save only once one is attached.
    std::vector<PresetBrowserController::SaveRequest> requests;
    controller.RequestToolbarSave(true);
    controller.Toolbar().SetSave([&](PresetBrowserController::SaveRequest request)
                                 { requests.push_back(request); });
    controller.RequestToolbarSave(true);
    controller.RequestToolbarSave(false);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_TRUE(requests[0].saveAs);
    EXPECT_FALSE(requests[1].saveAs);
    EXPECT_EQ(requests[1].kind, 0);
    // A preset that failed its signature check is not saved over.
    manager.locked = true;
    controller.RequestToolbarSave(false);
    EXPECT_EQ(requests.size(), 2u);
    manager.locked = false;
    controller.Toolbar().SetSave({});
    controller.RequestToolbarSave(true);
    EXPECT_EQ(requests.size(), 2u);
}

// A name is taken when a row of the filtered list has it, byte for byte;
// the filtering decides which rows count.
TEST(PresetBrowserControllerSavingTest, ANameIsUnusedUnlessARowOfTheFilteredListHasIt)
{
    ControllerEditRig rig;
    rig.Write("Mine", "Lead");
    rig.Write("Factory", "Bass", true);
    PresetBrowserController& controller = rig.Start();
    struct Case
    {
        const char* search;
        const char* name;
        bool unused;
    };
    const Case cases[] = {
        {"", "Lead", false}, {"", "Bass", false}, {"", "lead", true},     {"", "Lead ", true},
        {"", "Pad", true},   {"", "", true},      {"Bass", "Lead", true}, {"Bass", "Bass", false},
    };
    for (const Case& c : cases)
    {
        controller.ListState().SetSearchText(c.search);
        controller.FilterPresetList();
        EXPECT_EQ(controller.IsNameUnused(c.name), c.unused) << c.search << " / " << c.name;
    }
}

TEST(PresetBrowserControllerSavingTest, RemoteControlFindsPresetsBanksAndInstrumentsByName)
{
    ControllerEditRig rig;
    const std::string bell = rig.Write("O'Brien", "Bell's");
    const std::string other = rig.Write("Mine", "Bell's");
    rig.Write("Mine", "Bellow");
    rig.Write("Mine", "Pad");
    PresetBrowserController& controller = rig.Start();
    const int32_t product = PresetBrowserController::kProductInstrumentKey;

    const auto paths = [](const std::vector<PresetBrowserController::PresetLocation>& found)
    {
        std::vector<std::string> texts;
        for (const auto& location : found)
            texts.push_back(location.path + "@" + std::to_string(location.instrumentKey));
        std::sort(texts.begin(), texts.end());
        return texts;
    };
    EXPECT_EQ(paths(FindPresetFiles(controller, "Bell's", "O'Brien", 0)),
              std::vector<std::string>{bell + "@51"});
    EXPECT_EQ(paths(FindPresetFiles(controller, "Bell's", "", product)).size(), 2u);
    // An instrument the controller does not show finds nothing.
    EXPECT_TRUE(FindPresetFiles(controller, "Bell's", "", 3).empty());
    EXPECT_TRUE(GetPresetNamesStartingWith(controller, "Bel", "", 3).empty());

    struct Case
    {
        const char* prefix;
        const char* bank;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"bel", "", {"Bell's", "Bellow"}}, {"Bell'", "Mine", {"Bell's"}}, {"", "O'Brien", {"Bell's"}},
        {"x' OR '1'='1", "", {}},          {"_ad", "", {"Pad"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetPresetNamesStartingWith(controller, c.prefix, c.bank, 0), c.names) << c.prefix;
    EXPECT_EQ(GetBankNamesStartingWith(controller, "o'", "", product), std::vector<std::string>{"O'Brien"});
    EXPECT_EQ(GetBankNamesStartingWith(controller, "", "Pad", 0), std::vector<std::string>{"Mine"});
    EXPECT_EQ(GetInstrumentNamesStartingWith(controller, "mor", "Pad", "Mine"),
              std::vector<std::string>{"Morv V"});
    EXPECT_TRUE(GetInstrumentNamesStartingWith(controller, "mor", "Pad", "O'Brien").empty());
    (void)other;
}

TEST(PresetBrowserControllerSavingTest, OneTypeAloneIsNoActiveFilter)
{
    ControllerEditRig rig;
    PresetBrowserController& controller = rig.Start();
    struct Case
    {
        std::vector<std::string> types;
        bool bank;
        const char* search;
        bool active;
        bool exceptTypes;
    };
    const Case cases[] = {
        {{}, false, "", false, false},
        {{"Keys"}, false, "", false, false},
        {{"Keys", "Pads"}, false, "", true, false},
        {{}, true, "", true, true},
        {{"Keys"}, false, " ", true, true},
    };
    for (const Case& c : cases)
    {
        controller.ClearFilters(false, true);
        controller.FilterLists().Types().SetSelectedItems(c.types, /*notify=*/false);
        if (c.bank)
            controller.FilterLists().Banks().SetSelectedItems({"Mine"}, /*notify=*/false);
        controller.ListState().SetSearchText(c.search);
        EXPECT_EQ(controller.HasActiveFilters(), c.active) << c.types.size() << c.bank << c.search;
        EXPECT_EQ(controller.HasActiveFiltersExceptTypes(), c.exceptTypes) << c.types.size() << c.bank;
    }
}

TEST(PresetBrowserControllerSavingTest, RemovalFailuresAreLoggedInTheirFixedWords)
{
    ControllerEditRig rig;
    PresetBrowserController& controller = rig.Start();
    // A folder with content is never removed.
    const std::string folder = rig.root + "/a\"b&c";
    std::filesystem::create_directories(folder + "/inside");
    testing::LogCapture log({"preset"});
    RemoveFileIfExists(folder);
    RemoveFileIfExists(rig.root + "/missing");
    EXPECT_TRUE(std::filesystem::exists(folder + "/inside"));
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].find("Failed to remove:`\"" + rig.root + "/a&\"b&&c\"` with error:`"),
              std::string::npos)
        << log.Lines()[0];
    EXPECT_EQ(log.Lines()[0].substr(log.Lines()[0].find_last_not_of('\n')), "`\n");

    EXPECT_FALSE(controller.DeletePreset(5, rig.folder / "elsewhere"));
    ASSERT_EQ(log.Matching("[DeletePreset] Failed to remove preset 5 with error : ").size(), 1u);
    EXPECT_EQ(log.Matching("PresetBrowserControllerEdits.cpp:").size(), 1u);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
