/*
 * Runs the preset browser setup in a scratch folder and checks the outcome: the instrument names
 * taken from the gui XML, whether the browser is a sound store, and where the preset database ends
 * up. Each test writes a gui XML through the rig, gives a controller a PresetManager and a presets
 * root, and then calls ConfigurePresetDatabase, which relies on all three. The browser is read
 * back through the manager, and release() gives up the controller before the next case begins.
 */
#include <gtest/gtest.h>

#include "basictools/CException.h"
#include "jucebrenviklib/src/core/SoundStore/SoundStoreController.h"
#include "jucebrenviklib/src/model/PresetDatabase/fixtures/SqliteFixture.h"
#include "wrapperlib/src/core/VST3/Presets/PresetBrowserSetup.h"
#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"
#include "wrapperlib/src/core/VST3/fixtures/ControllerRig.h"

namespace Brenvik::WrapperLib
{
namespace
{

using fixture::ControllerRig;

// Slot 0 has to be reachable from the tests because its preferences are handed to the setup.
class ActionsController : public fixture::TestController
{
public:
    using BaseController::mSlots;
};

// As initialisation sets the browser up.
void ConfigurePresetDatabase(ActionsController& controller)
{
    // The manager goes in as a raw pointer, so mPresetManager must be set before this is called.
    PresetBrowserSetup(controller.mPresetManager.get(), controller.mSlots[0].mPreferences)
        .ConfigurePresetDatabase(controller.GetResourcePaths().mGUIXML,
                                 controller.GetAudioPreview().IsUrlAudioPlayerEnabled());
}

TEST(BaseControllerActionsTest, PresetDatabaseInstrumentNames)
{
    ControllerRig rig;
    struct Case
    {
        std::string database;
        std::vector<std::string> names;
        std::string error;
    };
    // Blanks around a name are trimmed, while the one inside "Morv V" stays. An empty entry
    // between two commas is an error and not skipped, and "Morv" fails because a name must match
    // in full. Without the attribute the list is the single name "Morv V", which is also how the
    // gui file's name begins.
    const Case cases[] = {
        {R"(<database instruments=" Morv V , Halvec V "/>)", {"Morv V", "Halvec V"}, ""},
        {R"(<database instruments="Halvec 4"/>)", {"Halvec 4"}, ""},
        {R"(<database instruments="Morv V,,Halvec V"/>)",
         {},
         "Error: Unknown instrument name '' in gui xml. "},
        {R"(<database instruments="Morv"/>)", {}, "Error: Unknown instrument name 'Morv' in gui xml. "},
        {R"(<database/>)", {"Morv V"}, ""},
        {"", {"Morv V"}, ""},
    };
    for (const Case& test : cases)
    {
        auto* controller = new ActionsController();
        controller->GetResourcePaths().mGUIXML = rig.Write("Morv V_gui.xml", fixture::GuiXml(test.database));
        controller->mPresetManager = std::make_unique<PresetManager>(controller);
        controller->mPresetManager->SetPresetsRootFolder(rig.Folder() / "presets");
        std::string error;
        // Caught here so that a rejected list is compared with the case's expected text and the
        // remaining cases still run.
        try
        {
            ConfigurePresetDatabase(*controller);
        }
        catch (const CException& exception)
        {
            error = exception.what();
        }
        if (!test.error.empty())
        {
            EXPECT_NE(error.find(test.error), std::string::npos) << error;
        }
        else
        {
            const JuceBrenvikLib::PresetBrowserController* browser =
                controller->mPresetManager->GetBrowserController();
            ASSERT_NE(browser, nullptr) << test.database;
            EXPECT_EQ(browser->GetInstrumentNames(), test.names) << test.database;
            // In the user's data folder; the presets root is walked beside it.
            EXPECT_EQ(browser->Folders().GetDatabasePath(), rig.Folder() / "data/Brenvik/preset/db.db3");
            EXPECT_EQ(browser->Folders().GetFactoryPresetsRoot(), rig.Folder() / "presets");
            EXPECT_TRUE(browser->Folders().ArePresetFoldersIntact());
            EXPECT_FALSE(browser->Population().DatabaseExisted());
            EXPECT_TRUE(browser->IsStarted());
        }
        controller->release();
    }
}

// The store is on only where the user's preferences give it a web address;
// it then fetches its packs from there and counts the packs it showed.
TEST(BaseControllerActionsTest, TheStoreIsOnOnlyWithAWebAddressInThePreferences)
{
    ControllerRig rig;
    const struct
    {
        const char* url;
        bool store;
    } cases[] = {
        {nullptr, false}, {"  ", false}, {"file:///etc/passwd", false}, {" http://127.0.0.1:9/store ", true}};
    for (const auto& test : cases)
    {
        auto* controller = new ActionsController();
        controller->GetResourcePaths().mGUIXML = rig.Write("Morv V_gui.xml", fixture::GuiXml("<database/>"));
        controller->mPresetManager = std::make_unique<PresetManager>(controller);
        controller->mPresetManager->SetPresetsRootFolder(rig.Folder() / "presets");
        Preferences& preferences = controller->mSlots[0].mPreferences;
        // A null address leaves the preference unset, which is a different case from a blank one.
        // The preference must be stored before the setup runs, because the setup picks the type of
        // browser from it.
        if (test.url != nullptr)
        {
            preferences.SetGuiString(JuceBrenvikLib::SoundStoreController::kBaseUrlPreference, test.url);
        }
        ConfigurePresetDatabase(*controller);
        // The browser's type tells whether the store is on: for a plain preset browser the cast
        // gives null.
        auto* store = dynamic_cast<JuceBrenvikLib::SoundStoreController*>(
            controller->mPresetManager->GetBrowserController());
        EXPECT_EQ(store != nullptr, test.store) << (test.url != nullptr ? test.url : "none");
        if (store != nullptr)
        {
            EXPECT_NE(store->GetDownloadService(), nullptr);
            store->SetStoreVisible(true);
            // Starts at a value no count can have, so the 0 expected below must really have been
            // read from the preferences.
            float viewed = -1.0f;
            EXPECT_TRUE(preferences.GetGuiValue(JuceBrenvikLib::SoundStoreController::kPacksViewedPreference,
                                                viewed));
            EXPECT_EQ(viewed, 0.0f);
        }
        controller->release();
    }
}

TEST(BaseControllerActionsTest, AnEarlierDatabaseInThePresetsRootMovesToTheUsersFolder)
{
    ControllerRig rig;
    const std::string presets = rig.Folder() / "presets";
    std::filesystem::create_directories(presets);
    const std::string earlier = presets + "/db.db3";
    ASSERT_EQ(
        Brenvik::testing::RunSqliteShell(earlier, "CREATE TABLE Kept (x); INSERT INTO Kept VALUES (5);"), "");
    // On the first pass only the presets root holds a database; on the second the user's folder
    // has one too. Both must be reported as existing, and the flag only labels a failure.
    for (const bool existedBefore : {false, true})
    {
        auto* controller = new ActionsController();
        controller->GetResourcePaths().mGUIXML = rig.Write("Morv V_gui.xml", fixture::GuiXml("<database/>"));
        controller->mPresetManager = std::make_unique<PresetManager>(controller);
        controller->mPresetManager->SetPresetsRootFolder(presets);
        ConfigurePresetDatabase(*controller);
        const JuceBrenvikLib::PresetBrowserController* browser =
            controller->mPresetManager->GetBrowserController();
        ASSERT_NE(browser, nullptr);
        EXPECT_TRUE(browser->Population().DatabaseExisted()) << existedBefore;
        controller->release();
    }
    // The row 5 written above has reached the user's folder and outlived the second start.
    EXPECT_EQ(
        Brenvik::testing::RunSqliteShell(rig.Folder() / "data/Brenvik/preset/db.db3", "SELECT x FROM Kept;"),
        "5\n");
    // The earlier file still holds its row, so the data is copied and the source stays in place.
    EXPECT_EQ(Brenvik::testing::RunSqliteShell(earlier, "SELECT x FROM Kept;"), "5\n");
}

} // namespace
} // namespace Brenvik::WrapperLib
