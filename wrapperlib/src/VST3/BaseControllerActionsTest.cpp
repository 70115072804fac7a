#include <gtest/gtest.h>

#include "basictools/CException.h"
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
        {R"(<database instruments="Morv V,,Halvec V"/>)", {}, "Error: Unknown instrument name '' in gui xml. "},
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
            controller->ConfigurePresetDatabase();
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
            EXPECT_EQ(browser->GetDatabasePath(), rig.Folder() / "presets/db.db3");
            EXPECT_FALSE(browser->DatabaseExisted());
            EXPECT_TRUE(browser->IsStarted());
        }
        controller->release();
    }
}

} // namespace
} // namespace Brenvik::WrapperLib
