/*
 * Runs the tag list inside a browser view built from XML, over the fixture's database and tag
 * files, and checks the rows, the signals sent, the controller's state and what was stored. Each
 * test calls Build first, because List() looks its component up in the built view. The tests drive
 * the list by calling its handlers and named slots directly, and Recorded collects the signals
 * sent in between.
 */
#include "jucebrenviklib/src/toolkit/PresetBrowser/TagsListComponent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jucebrenviklib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucebrenviklib/src/model/Json/TagFile.h"
#include "jucebrenviklib/src/model/PresetDatabase/PresetBrowserModel.h"
#include "jucebrenviklib/src/model/basics/PlaylistFileKeys.h"
#include "jucebrenviklib/src/model/basics/PresetNameRules.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/fixtures/UserListsFixture.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/ButtonTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using Names = std::vector<std::string>;
using ButtonTesting::ButtonSignal;
using ButtonTesting::ButtonSlot;

// The layout checks rest on the item height of 20 and the spacing of 2. The h of 10 does not last,
// since the list sets its own height from its rows.
const std::string kTagListStyle = R"(x="0" y="60" w="200" h="10" item-h="20" item-spacing="2" tag-icon-x="4"
    text-color="ffc0c0c0" text-color-active="ff000000" item-active-color="fff0a030" switch-color="ff30c060")";

// The browser view with its "Liked Sounds Button" and the tag list, over
// the rig's real database and tag files.
class TagsListTest : public testing::BrowserViewFixture
{
protected:
    // Gives an empty string when the view could be built, which is what each test asserts. The
    // message popup's markup is added after the browser element.
    std::string Build()
    {
        return BuildView(R"(
            <presetbrowser title="Preset Browser" x="0" y="0" w="1000" h="600">
              <smartfilledcomponent title="List Packs Filter" x="0" y="0" w="200" h="20" item-h="20"/>
              <smartfilledcomponent title="Grid Types Filter" x="0" y="20" w="200" h="20" item-h="20"/>
              <presetbrowserresultlist title="PRL Body" x="200" y="80" w="800" h="480" )" +
                         testing::kResultListStyle + R"(/>
              <button title="Liked Sounds Button" x="0" y="40" w="200" h="20" toggle="1"/>
              <tagslistcomponent title="Tags" )" +
                         kTagListStyle + "/></presetbrowser>" + testing::kMessagePopup);
    }
    // Dereferences the lookup without a check, so it may only be used after Build has succeeded.
    TagsListComponent& List() { return *dynamic_cast<TagsListComponent*>(builder.FindComponent("Tags")); }
    TagsController& Tags() { return rig.browser->GetTagsController(); }
    Names RowNames()
    {
        Names names;
        for (const auto& item : List().GetItems())
            names.push_back(dynamic_cast<TagDetailComponent&>(*item).displayName);
        return names;
    }
    // Signals of the list, in order.
    Names Recorded()
    {
        // The first call connects the signals, so a test makes it before the action it wants to
        // watch; what was sent earlier is not seen. Later calls return what came since the one
        // before.
        if (connections.empty())
        {
            for (const char* name :
                 {"OpenTagsView", "OpenAllSoundsView", "OpenFavoritesView", "HideEditButton"})
                connections.emplace_back(
                    ButtonSignal<void()>(List(), name).connect([this, name] { signals.push_back(name); }));
            // These signals carry a text, which is recorded after the name: "SelectTag Orange".
            for (const char* name : {"SelectTag", "SetEditButtonText"})
                connections.emplace_back(ButtonSignal<void(const std::string&)>(List(), name)
                                             .connect([this, name](const std::string& text)
                                                      { signals.push_back(name + (" " + text)); }));
        }
        return TakeSignals();
    }
};

TEST_F(TagsListTest, TheRowsAreTheShownTagsAndAClickShowsOnesPresets)
{
    ASSERT_EQ(Build(), "");
    // These are the three tags offered in the menus; the edit mode test below finds seven in all.
    EXPECT_EQ(RowNames(), (Names{"Red", "Orange", "Yellow"}));
    EXPECT_EQ(List().GetItems()[1]->getName().toStdString(), "Tags_Item_1");
    EXPECT_EQ(List().createAccessibilityHandler()->getRole(), juce::AccessibilityRole::group);
    // Three rows of 20 with 2 between them.
    EXPECT_EQ(List().getHeight(), 64);
    EXPECT_EQ(List().GetItems()[2]->getY(), 44);

    Recorded();
    List().OnItemClicked(1);
    EXPECT_EQ(Tags().GetCurrentTag(), "Orange");
    EXPECT_EQ(rig.browser->ViewState().GetViewMode(), TagsController::kTagViewMode);
    // The expected pair appears only once, so it comes from this update and not from the click,
    // which changes just the controller's state.
    List().UpdateItems(false);
    EXPECT_EQ(Recorded(), (Names{"OpenTagsView", "SelectTag Orange"}));
    EXPECT_TRUE(List().GetItems()[1]->GetToggleState());
    EXPECT_TRUE(dynamic_cast<TagDetailComponent&>(*List().GetItems()[1]).isCurrent);
    // The "Liked Sounds Button" shows the liked presets.
    List().OnItemClicked(-1);
    List().UpdateItems(false);
    EXPECT_EQ(Recorded(), (Names{"OpenFavoritesView", "SelectTag Liked"}));
    // Clicks beyond the rows are ignored.
    List().OnItemClicked(3);
    EXPECT_EQ(Tags().GetCurrentTag(), "Liked");
}

TEST_F(TagsListTest, AssistiveSoftwareSeesTheTagListAsAGroupAndTheResultListAsAListItem)
{
    ASSERT_EQ(Build(), "");
    // JUCE gives a component an accessibility handler only while it is in a window, so without a
    // display there is nothing to check.
    if (!testing::ShowInWindow(root))
        GTEST_SKIP() << "accessibility handlers need a window on an X display";
    struct Case
    {
        const char* title;
        juce::AccessibilityRole role;
    };
    // The result list is checked beside the tag list to show that the two report different roles
    // while both offer the press action and neither has a value.
    for (const Case& c :
         {Case{"Tags", juce::AccessibilityRole::group}, Case{"PRL Body", juce::AccessibilityRole::listItem}})
    {
        SCOPED_TRACE(c.title);
        juce::AccessibilityHandler* handler = builder.FindComponent(c.title)->getAccessibilityHandler();
        ASSERT_NE(handler, nullptr);
        EXPECT_EQ(handler->getRole(), c.role);
        EXPECT_TRUE(handler->getActions().contains(juce::AccessibilityActionType::press));
        EXPECT_EQ(handler->getValueInterface(), nullptr);
    }
    root.removeFromDesktop();
}

TEST_F(TagsListTest, InEditModeAClickSwitchesTheTagInOrOutOfTheMenus)
{
    ASSERT_EQ(Build(), "");
    Recorded();
    ButtonSlot<void()>(List(), "ToggleEditMode")();
    // Sends nothing in edit mode, hence the single signal expected below.
    ButtonSlot<void()>(List(), "ShouldHideEditButton")();
    EXPECT_EQ(Recorded(), Names{"SetEditButtonText Done"});
    // The rows are rebuilt from the entries reloaded by the slot, which now include the tags not
    // offered in the menus.
    List().UpdateItems(true);
    ASSERT_EQ(RowNames().size(), 7u);
    // Index 3 is the first tag after the three shown ones and is switched off at the start.
    const std::string green = dynamic_cast<TagDetailComponent&>(*List().GetItems()[3]).name;
    EXPECT_FALSE(Tags().GetEntries()[3].shown);
    List().OnItemClicked(3);
    // The new state has to arrive in three places: the controller's entry, the row's own copy and
    // the tag file.
    EXPECT_TRUE(Tags().GetEntries()[3].shown);
    EXPECT_TRUE(dynamic_cast<TagDetailComponent&>(*List().GetItems()[3]).shown);
    EXPECT_TRUE(TagFile(green, *rig.browser->GetModel()).GetData().show_in_menu);
    // A click in edit mode must not make the tag current.
    EXPECT_TRUE(Tags().GetCurrentTag().empty());
    // Back out of edit mode the switched tag is listed.
    ButtonSlot<void()>(List(), "ToggleEditMode")();
    Tags().UpdateTags();
    List().UpdateItems(true);
    // The three tags from the start and the one just switched on.
    EXPECT_EQ(RowNames().size(), 4u);
    ButtonSlot<void()>(List(), "ShouldHideEditButton")();
    EXPECT_EQ(Recorded(), (Names{"SetEditButtonText Edit", "HideEditButton"}));
}

TEST_F(TagsListTest, RenamingChecksTheNewNameAndWritesTheDatabaseAndTheFile)
{
    ASSERT_EQ(Build(), "");
    Recorded();
    const struct
    {
        const char* text;
        const char* error;
    } refused[] = {
        {"Orange", "This tag already exists"},
        {" x", nullptr},
        {"", nullptr},
    };
    for (const auto& c : refused)
    {
        SCOPED_TRACE(c.text);
        std::string error;
        EXPECT_FALSE(List().RenameTag("Red", "Red", c.text, error));
        if (c.error != nullptr)
            EXPECT_EQ(error, c.error);
        else
            EXPECT_EQ(error, GetNameValidityMessage("Tag", CheckNameValidity(c.text)));
        EXPECT_FALSE(error.empty());
    }
    std::string error;
    EXPECT_TRUE(List().RenameTag("Red", "Red", "Red", error));
    // The refused names above sent no signal; the unchanged name is accepted and only announced.
    EXPECT_EQ(Recorded(), Names{"SelectTag Red"});
    // No tag is displayed as "Crimson", so the rename fails although a tag named "Red" exists.
    EXPECT_FALSE(List().RenameTag("Red", "Crimson", "Scarlet", error));
    EXPECT_EQ(error, "This tag does not exist");

    EXPECT_TRUE(List().RenameTag("Red", "Red", "Warm Ones", error));
    EXPECT_EQ(Recorded(), Names{"SelectTag Warm Ones"});
    // The lookup by the new display name still leads to "Red": the tag's own name is not touched
    // by a rename.
    EXPECT_EQ(rig.browser->GetModel()->GetTagNameFromDisplayName("Warm Ones"), "Red");
    EXPECT_EQ(TagFile("Red", *rig.browser->GetModel()).GetData().display_name, "Warm Ones");
}

TEST_F(TagsListTest, PresetsDroppedOnARowAreTaggedOnce)
{
    ASSERT_EQ(Build(), "");
    testing::PresetDragStub source;
    // Collects the file paths of two known presets from the browser's rows; the assertion after it
    // makes sure both were found.
    for (const char* name : {"Alpha", "Gamma"})
        for (const PresetListEntry& row : rig.browser->GetRows())
            if (row.id.name == name)
                source.presets.push_back({{}, row.filePath});
    ASSERT_EQ(source.presets.size(), 2u);
    const juce::Rectangle<int> row = List().GetItems()[2]->getBounds();
    const juce::DragAndDropTarget::SourceDetails details({}, &source, row.getCentre());
    ASSERT_TRUE(List().isInterestedInDragSource(details));
    // The root component is no preset source, so a drag from it is turned down.
    EXPECT_FALSE(List().isInterestedInDragSource({{}, &root, row.getCentre()}));
    // The same two presets are dropped twice, yet the tag file must list two in the end, not four.
    // In each round the row is lit while hovered and goes dark with the drop.
    for (int drop = 0; drop < 2; ++drop)
    {
        List().itemDragEnter(details);
        List().itemDragMove(details);
        EXPECT_TRUE(List().GetItems()[2]->GetToggleState());
        List().itemDropped(details);
        EXPECT_FALSE(List().GetItems()[2]->GetToggleState());
    }
    const std::string yellow = dynamic_cast<TagDetailComponent&>(*List().GetItems()[2]).name;
    EXPECT_EQ(TagFile(yellow, *rig.browser->GetModel()).GetData().presets.size(), 2u);
}

// The favourites shortcut, while the browser shows a tag: the browser opens
// through the toolbar's browser button on the liked presets alone, and the
// tag list's liked entry becomes current, its button lit.
TEST_F(TagsListTest, TheFavouritesShortcutShowsTheLikedPresetsWithTheirEntryCurrent)
{
    // Stands in for the toolbar's browser button and counts the mouse releases that reach it.
    struct PressCounter : juce::Component
    {
        void mouseUp(const juce::MouseEvent&) override { ++presses; }
        int presses = 0;
    } browserButton;
    ASSERT_EQ(Build(), "");
    rig.browser->Toolbar().SetBrowserButton(&browserButton);
    const PresetDataId beta = rig.Find("Beta");
    // Makes Beta the liked preset whose name alone is expected in the rows later.
    for (const PresetListEntry& row : rig.browser->GetRows())
        if (row.id.name == "Beta")
            ASSERT_TRUE(rig.browser->SetFavorite(row.key, /*favourite=*/true, /*notifyViews=*/false, -1,
                                                 /*updateDatabase=*/true));
    // Starts from a tag, so that the checks below prove a change from "Orange" to the liked
    // presets.
    List().OnItemClicked(1);
    ASSERT_EQ(Tags().GetCurrentTag(), "Orange");

    SelectFavoritesCategory(*rig.browser);
    EXPECT_EQ(browserButton.presses, 1);
    EXPECT_EQ(rig.browser->ListState().GetListOptions().listMode, kListFavourites);
    EXPECT_EQ(Tags().GetCurrentTag(), LikedTagName);
    std::vector<std::string> listed;
    for (const PresetListEntry& row : rig.browser->GetRows())
        listed.push_back(row.id.name);
    EXPECT_EQ(listed, Names{beta.name});
    EXPECT_TRUE(dynamic_cast<Button*>(builder.FindComponent("Liked Sounds Button"))->GetToggleState());
    EXPECT_FALSE(List().IsItemSelected(1));
    // Connecting only here keeps signals sent during the shortcut out of the record; the pair
    // below comes from the update alone.
    Recorded();
    List().UpdateItems(false);
    EXPECT_EQ(Recorded(), (Names{"OpenFavoritesView", "SelectTag Liked"}));
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
