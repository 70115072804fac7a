#include <gtest/gtest.h>

#include "basictools/CException.h"
#include "basictools/testing/LogCapture.h"
#include "jucebrenviklib/src/PresetDatabase/fixtures/SqliteFixture.h"
#include "jucebrenviklib/src/SoundStore/SoundStoreController.h"
#include "wrapperlib/src/VST3/PresetBrowserSetup.h"
#include "wrapperlib/src/VST3/PresetManager.h"
#include "wrapperlib/src/VST3/fixtures/ControllerRig.h"
#include "wrapperlib/src/actions/ActionsContext.h"

namespace Brenvik::WrapperLib
{
namespace
{

using fixture::ControllerRig;

// Records what each actions file hands the builder.
class ActionsController : public fixture::TestController
{
public:
    using BaseController::mActionsXML;
    using BaseController::mGUIXML;
    using BaseController::mSlots;

    void BuildActionsNode(const SlotData&, const XmlNode* element, ActionsContext& context,
                          const std::string&) override
    {
        mTags.emplace_back(NameOf(element));
        mSyntax = context.mSyntaxVersion;
        mNewSyntax = context.mNewSyntax;
    }

    std::vector<std::string> mTags;
    int32_t mSyntax = -1;
    bool mNewSyntax = false;
};

// As initialisation sets the browser up.
void ConfigurePresetDatabase(ActionsController& controller)
{
    PresetBrowserSetup(controller.mPresetManager.get(), controller.mSlots[0].mPreferences)
        .ConfigurePresetDatabase(controller.mGUIXML, controller.IsUrlAudioPlayerEnabled());
}

TEST(BaseControllerActionsTest, ActionsFileRootSyntaxAndElements)
{
    ControllerRig rig;
    struct Case
    {
        std::string text;
        bool throws;
        int32_t syntax;
    };
    const Case cases[] = {
        {R"(<rootnode><param_forcer/><constants/><param_reseter/></rootnode>)", false, 0},
        {R"(<rootnode syntax_version="2"><param_forcer/><param_reseter/></rootnode>)", false, 2},
        {R"(<root><param_forcer/></root>)", true, -1},
        {R"(<rootnode><param)", true, -1},
    };
    for (const Case& test : cases)
    {
        auto* controller = new ActionsController();
        controller->mActionsXML = rig.Write("Morv V_actions.xml", test.text);
        const SlotData slotData = controller->SlotDataOf(0, false);
        bool threw = false;
        try
        {
            controller->CreateAndAddAllParamActions(slotData, "");
        }
        catch (const CException&)
        {
            threw = true;
        }
        EXPECT_EQ(threw, test.throws) << test.text;
        if (!test.throws)
        {
            EXPECT_EQ(controller->mTags, (std::vector<std::string>{"param_forcer", "param_reseter"}));
            EXPECT_EQ(controller->mSyntax, test.syntax);
            EXPECT_EQ(controller->mNewSyntax, test.syntax >= 2);
        }
        controller->release();
    }

    // A slot other than 0 without its file has no behaviours: nothing built.
    auto* controller = new ActionsController();
    controller->CreateAndAddAllParamActions(controller->SlotDataOf(1, false), rig.Resources() + "/Pad");
    EXPECT_TRUE(controller->mTags.empty());
    controller->release();
}

class ProductAction : public IParamAction
{
public:
    void OnParamChanged(uint32_t, const ParamValue&, ParamSource) override {}
};

// Builds behaviours the real way; the product knows "product_action".
class BuildingController : public fixture::TestController
{
public:
    using BaseController::mActionsXML;

    std::unique_ptr<IParamAction> CreateProductAction(const SlotData&, const XmlNode* element,
                                                      ActionsContext&,
                                                      std::function<uint32_t(std::string)> nameToId) override
    {
        if (NameOf(element) != "product_action")
            return nullptr;
        mNameToIdGiven = static_cast<bool>(nameToId);
        return std::make_unique<ProductAction>();
    }
    bool mNameToIdGiven = false;
};

TEST(BaseControllerActionsTest, BuildingWalksIncludesAndRefusesWhatItCannotBuild)
{
    ControllerRig rig;
    rig.Write("more.xml", R"(<rootnode><product_action/></rootnode>)");
    rig.Write("loop_a.xml", R"(<rootnode><xmlfile_actions filename="loop_b.xml"/></rootnode>)");
    rig.Write("loop_b.xml", R"(<rootnode><xmlfile_actions filename="loop_a.xml"/></rootnode>)");
    rig.Write("noroot.xml", R"(<other/>)");
    struct Case
    {
        std::string text;
        size_t built;
        std::string error;
    };
    const Case cases[] = {
        {R"(<constants/>)", 0, ""},
        {R"(<product_action/><samplesmanager/><product_action/>)", 1,
         "[SamplesManager] Preset Manager not initialized"},
        {R"(<xmlfile_actions filename="more.xml"/><product_action/>)", 2, ""},
        {R"(<xmlfile_actions filename="missing.xml"/><product_action/>)", 1, ""},
        // Letter case counts: not the behaviour's tag, and not the product's.
        {R"(<product_action/><Param_forcer/><product_action/>)", 1, "Unknown action: Param_forcer"},
        {R"(<xmlfile_actions/>)", 0, "Attribute (filename) required not defined"},
        {R"(<xmlfile_actions filename="noroot.xml"/>)", 0, "Node (rootnode) required not defined"},
        {R"(<xmlfile_actions filename="Morv V_actions.xml"/>)", 0, "includes itself: Morv V_actions.xml"},
        {R"(<xmlfile_actions filename="loop_a.xml"/>)", 0, "includes itself: loop_a.xml"},
        {R"(<poly_limiter slot_id="2"/><poly_limiter slot_id="3"/>)", 0, "slot_id out of range: 3"},
        // Loops multiply: 90 000 steps of nothing once ran for minutes.
        {R"(<customablepresetparam><for src="i" from="1" to="300"><for src="j" from="1" to="300"/></for>)"
         R"(</customablepresetparam>)",
         0, "The actions file expands to more than 50000 elements through its loops"},
    };
    for (const Case& test : cases)
    {
        auto* controller = new BuildingController();
        controller->mActionsXML = rig.Write("Morv V_actions.xml", "<rootnode>" + test.text + "</rootnode>");
        ::Brenvik::testing::LogCapture capture({"description"});
        std::string error;
        try
        {
            controller->CreateAndAddAllParamActions(controller->SlotDataOf(0, false), "");
        }
        catch (const std::exception& thrown)
        {
            error = thrown.what();
        }
        if (test.error.empty())
        {
            EXPECT_EQ(error, "") << test.text;
        }
        else
        {
            EXPECT_NE(error.find(test.error), std::string::npos) << test.text << " threw " << error;
        }
        EXPECT_EQ(controller->mSlots[0].mOwnedObjects[ControllerSlot::kBehaviourList].size(), test.built)
            << test.text;
        EXPECT_EQ(controller->mNameToIdGiven, test.built != 0);
        const size_t missingLines = test.text.find("missing.xml") != std::string::npos ? 1 : 0;
        EXPECT_EQ(capture.Matching("[XML] Could not get file: missing.xml").size(), missingLines);
        controller->release();
    }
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
        controller->mGUIXML = rig.Write("Morv V_gui.xml", fixture::GuiXml(test.database));
        controller->mPresetManager = std::make_unique<PresetManager>(controller);
        controller->mPresetManager->SetPresetsRootFolder(rig.Folder() / "presets");
        std::string error;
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
            EXPECT_EQ(browser->GetDatabasePath(), rig.Folder() / "data/Brenvik/preset/db.db3");
            EXPECT_EQ(browser->GetFactoryPresetsRoot(), rig.Folder() / "presets");
            EXPECT_TRUE(browser->ArePresetFoldersIntact());
            EXPECT_FALSE(browser->DatabaseExisted());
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
        controller->mGUIXML = rig.Write("Morv V_gui.xml", fixture::GuiXml("<database/>"));
        controller->mPresetManager = std::make_unique<PresetManager>(controller);
        controller->mPresetManager->SetPresetsRootFolder(rig.Folder() / "presets");
        Preferences& preferences = controller->mSlots[0].mPreferences;
        if (test.url != nullptr)
        {
            preferences.SetGuiString(JuceBrenvikLib::SoundStoreController::kBaseUrlPreference, test.url);
        }
        ConfigurePresetDatabase(*controller);
        auto* store = dynamic_cast<JuceBrenvikLib::SoundStoreController*>(
            controller->mPresetManager->GetBrowserController());
        EXPECT_EQ(store != nullptr, test.store) << (test.url != nullptr ? test.url : "none");
        if (store != nullptr)
        {
            EXPECT_NE(store->GetDownloadService(), nullptr);
            store->SetStoreVisible(true);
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
    for (const bool existedBefore : {false, true})
    {
        auto* controller = new ActionsController();
        controller->mGUIXML = rig.Write("Morv V_gui.xml", fixture::GuiXml("<database/>"));
        controller->mPresetManager = std::make_unique<PresetManager>(controller);
        controller->mPresetManager->SetPresetsRootFolder(presets);
        ConfigurePresetDatabase(*controller);
        const JuceBrenvikLib::PresetBrowserController* browser =
            controller->mPresetManager->GetBrowserController();
        ASSERT_NE(browser, nullptr);
        EXPECT_TRUE(browser->DatabaseExisted()) << existedBefore;
        controller->release();
    }
    EXPECT_EQ(
        Brenvik::testing::RunSqliteShell(rig.Folder() / "data/Brenvik/preset/db.db3", "SELECT x FROM Kept;"),
        "5\n");
    EXPECT_EQ(Brenvik::testing::RunSqliteShell(earlier, "SELECT x FROM Kept;"), "5\n");
}

} // namespace
} // namespace Brenvik::WrapperLib
