#include "jucebrenviklib/src/toolkit/widgets/panels/CopyBlockComponent.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "jucebrenviklib/src/toolkit/actions/ViewActionTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/envelopes/EnvelopeWidgetsTestSupport.h"
#include "wrapperlib/src/core/GUI/X11Threading.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using EnvelopeTesting::EnvelopeParam;

// The menu's items as "id:text".
std::vector<std::string> CopyMenuItems(const CopyBlockComponent& button)
{
    juce::PopupMenu menu;
    button.FillCopyMenu(menu, CopyBlockComponent::kFirstItemId, "Copy to ");
    std::vector<std::string> items;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        items.push_back(std::to_string(it.getItem().itemID) + ":" + it.getItem().text.toStdString());
    return items;
}

// Blocks named "Func"; the order parameter is id 7 (four bytes), a plain
// parameter id 8.
class CopyBlockComponentTest : public ::testing::Test
{
protected:
    CopyBlockComponentTest()
    {
        model.params[7] = EnvelopeParam("Order", 0.0f);
        model.params[7].dataSize = 4;
        model.params[8] = EnvelopeParam("Plain", 0.0f);
    }
    std::unique_ptr<CopyBlockComponent> Make(int32_t index, int32_t count, bool letters = false,
                                             std::vector<std::string> names = {},
                                             uint32_t param = IViewControlled::kNoParamId)
    {
        auto button = std::make_unique<CopyBlockComponent>("copy", &model, param, "Func", index, count,
                                                           letters, &undo, std::move(names));
        testing::ConnectSignal<void(int, int)>(*button, "PerformCopyPaste",
                                               [this](int s, int t)
                                               {
                                                   copies.emplace_back(s, t);
                                                   // The copy runs inside the undo step.
                                                   EXPECT_TRUE(undo.undo.IsTransactionOpen());
                                               });
        testing::ConnectSignal<void()>(*button, "CopyItemClickedVoid", [this] { ++clicked; });
        return button;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    EnvelopeTesting::EnvelopeTestModel model;
    testing::RecordingUndoPresetManager undo;
    std::vector<std::pair<int, int>> copies;
    int clicked = 0;
};

TEST_F(CopyBlockComponentTest, MenuListsTheOtherBlocksAndACopyIsOneNamedUndoStep)
{
    const auto button = Make(2, 4);
    EXPECT_EQ(CopyMenuItems(*button),
              (std::vector<std::string>{"1:Copy to Func 1", "3:Copy to Func 3", "4:Copy to Func 4"}));
    button->PerformCopy(3, CopyBlockComponent::kFirstItemId);
    EXPECT_EQ(copies, (std::vector<std::pair<int, int>>{{1, 2}}));
    EXPECT_EQ(clicked, 1);
    EXPECT_EQ(undo.undo.calls, (std::vector<std::string>{"begin Copy Func 2 into Func 3", "end"}));
    // A dismissed menu and ids beyond the blocks copy nothing.
    for (const int32_t id : {0, 5, -1})
        button->PerformCopy(id, CopyBlockComponent::kFirstItemId);
    EXPECT_EQ(copies.size(), 1u);
    EXPECT_EQ(undo.undo.calls.size(), 2u);
    // Inside a larger edit the copy opens no step of its own.
    undo.undo.BeginTransaction("Bigger", false);
    button->PerformCopy(1, CopyBlockComponent::kFirstItemId);
    undo.undo.EndTransaction(true);
    EXPECT_EQ(undo.undo.calls.back(), "end");
    EXPECT_EQ(undo.undo.calls[2], "begin Bigger");
    EXPECT_EQ(undo.undo.calls.size(), 4u);
    EXPECT_EQ(copies.back(), std::make_pair(1, 0));
}

TEST_F(CopyBlockComponentTest, BlocksAreLabelledByNamesLettersOrNumbers)
{
    struct Case
    {
        const char* what;
        int32_t index, count;
        bool letters;
        std::vector<std::string> names;
        std::vector<std::string> items;
        std::string undoName;
    };
    const std::vector<Case> cases = {
        {"letters",
         1,
         3,
         true,
         {},
         {"2:Copy to Func B", "3:Copy to Func C"},
         "begin Copy Func A into Func B"},
        {"names",
         3,
         3,
         false,
         {"Lo", "Mid", "Hi"},
         {"1:Copy to Func Lo", "2:Copy to Func Mid"},
         "begin Copy Func Hi into Func Lo"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        undo.undo.calls.clear();
        const auto button = Make(c.index, c.count, c.letters, c.names);
        EXPECT_EQ(CopyMenuItems(*button), c.items);
        button->PerformCopy(c.items.front()[0] - '0', CopyBlockComponent::kFirstItemId);
        EXPECT_EQ(undo.undo.calls.front(), c.undoName);
    }
    const auto many = Make(1, 30, true);
    EXPECT_EQ(many->BlockLabel(26), "Z");
    EXPECT_EQ(many->BlockLabel(27), "0");
    // Menu names replace the texts; the current block is still left out.
    many->SetMenuItemNames("a;b;c");
    many->SetIndex(2);
    const std::vector<std::string> items = CopyMenuItems(*many);
    EXPECT_EQ(items[0], "1:a");
    EXPECT_EQ(items[1], "3:c");
    EXPECT_EQ(items[2], "4:Copy to Func D");
}

TEST_F(CopyBlockComponentTest, BoundOrderPicksTheTargetAmongTheRemainingBlocks)
{
    model.params[7].dataSize = 3;
    const auto button = Make(1, 3, false, {}, 7);
    button->UpdateAfterChildrenLoading();
    EXPECT_EQ(button->GetBlockOrder(), (std::vector<uint8_t>{0, 1, 2}));
    model.params[7].data = {2, 0, 1};
    button->ParamChanged(7);
    button->PerformCopy(3, CopyBlockComponent::kFirstItemId);
    EXPECT_EQ(copies.back(), std::make_pair(0, 1));
    // An order naming blocks that do not exist falls back to the position.
    model.params[7].data = {9, 0, 200};
    button->ParamChanged(7);
    button->PerformCopy(3, CopyBlockComponent::kFirstItemId);
    EXPECT_EQ(copies.back(), std::make_pair(0, 1));
}

TEST_F(CopyBlockComponentTest, RefusesNamesAndParametersThatDoNotFitTheBlocks)
{
    struct Case
    {
        const char* what;
        int32_t count;
        std::vector<std::string> names;
        uint32_t param;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"names",
         3,
         {"a", "b"},
         IViewControlled::kNoParamId,
         "CopyBlockComponent: index names must contain as many indexes as the number of blocks"},
        {"not data", 3, {}, 8, "CopyBlockComponent: parameter should be a data."},
        {"too big", 3, {}, 7, "CopyBlockComponent: parameter data size > number of slot. Should be 3 bytes."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        try
        {
            Make(1, c.count, false, c.names, c.param);
            ADD_FAILURE() << "built";
        }
        catch (const CException& error)
        {
            EXPECT_NE(std::string(error.what()).find(c.error), std::string::npos) << error.what();
        }
    }
}

TEST(CopyBlockComponentXmlTest, BuiltFromItsElementAndAClickOpensTheMenuWithoutWaiting)
{
    EnvelopeTesting::EnvelopeEditorRig<CopyBlockComponent> rig;
    rig.root.setBounds(0, 0, 200, 100);
    struct Case
    {
        std::string attributes;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"index=\"2\" nb-blocks=\"4\" block-name=\"Func\"", ""},
        {"index=\"2\" nb-blocks=\"4\"", "Attribute (block-name) required not defined"},
        {"nb-blocks=\"4\" block-name=\"Func\"", "Attribute (index) required not defined"},
        {"index=\"2\" nb-blocks=\"4\" block-name=\"Func\" menu-item-names=\"a;b\"",
         "The number of item names (2) must be the same than the number of block (4)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.attributes);
        rig.root.ClearRecordedChildren();
        rig.builder = std::make_unique<EnvelopeTesting::EnvelopeTestBuilder>(rig.root, rig.model);
        const std::string main = rig.folder.Write(
            "main.xml",
            "<rootnode syntax_version=\"2\"><components><copyblockcomp title=\"c\" x=\"0\" y=\"0\" "
            "w=\"40\" h=\"20\" " +
                c.attributes + "/></components></rootnode>");
        rig.builder->BuildUI(main);
        rig.editor = dynamic_cast<CopyBlockComponent*>(rig.builder->FindComponent("c"));
        const std::string error = rig.builder->GetLastError();
        if (c.error.empty())
        {
            ASSERT_EQ(error, "");
            ASSERT_NE(rig.editor, nullptr);
            EXPECT_EQ(CopyMenuItems(*rig.editor),
                      (std::vector<std::string>{"1:Copy to Func 1", "3:Copy to Func 3", "4:Copy to Func 4"}));
            if (juce::SystemStats::getEnvironmentVariable("DISPLAY", "").isEmpty())
                continue;
            // The menu opens in a window and the click returns at once.
            WrapperLib::InstallX11ErrorHandler();
            rig.root.setVisible(true);
            rig.root.addToDesktop(0);
            rig.editor->mouseDown(EnvelopeTesting::MouseAt(*rig.editor, 5.0f, 5.0f, {}, {5.0f, 5.0f}));
            EXPECT_TRUE(rig.editor->IsMenuShowing());
            EXPECT_TRUE(juce::PopupMenu::dismissAllActiveMenus());
            rig.root.removeFromDesktop();
        }
        else
        {
            EXPECT_EQ(rig.editor, nullptr);
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        }
    }
    rig.root.ClearRecordedChildren();
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
