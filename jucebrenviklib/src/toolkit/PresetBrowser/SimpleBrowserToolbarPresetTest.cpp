/*
 * Builds the bar from a small XML view on top of a rig with a preset browser, then drives it
 * without opening a real menu: the tests pass result ids straight to ApplyFilterChoice and compare
 * the menu rows, the filter mode and the listed presets. The delete test also goes through the
 * message popup and checks the preset's file on disk. Build must succeed before Bar() or Popup()
 * is used, since both dereference what they look up in the view.
 */
#include "jucebrenviklib/src/toolkit/PresetBrowser/SimpleBrowserToolbarPreset.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "jucebrenviklib/src/core/Preset/fixtures/PresetMenuRig.h"
#include "jucebrenviklib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilder.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ViewFixtures.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/fixtures/BrowserViewFixture.h"
#include "jucebrenviklib/src/toolkit/dialogs/MessagePopup.h"
#include "jucebrenviklib/src/toolkit/graphics/BrenvikImageManager.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/ButtonBase.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/ISliderTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using DeclarativeUI::SmartComponent;
using PresetMenuTesting::MenuRows;
using SimpleBarRows = std::vector<std::string>;

// The compact bar with its name button and the editor's message popup.
class SimpleToolbarTest : public ::testing::Test
{
protected:
    SimpleToolbarTest() { root.setBounds(0, 0, 400, 240); }
    // This body runs before the members are destroyed, so the children recorded in root are
    // dropped while the builder and the rig still exist. The image manager is a shared instance
    // and is destroyed here so that it does not carry over to the next test.
    ~SimpleToolbarTest() override
    {
        root.ClearRecordedChildren();
        BrenvikImageManager::DestroyInstance();
    }
    // Returns the builder's error text, which the tests expect to be empty. The attributes are
    // spliced into the bar's element.
    std::string Build(const std::string& attributes)
    {
        // Build can run more than once in a test, so the previous view's children and registered
        // components are removed first.
        root.ClearRecordedChildren();
        builder.GetShared().mComponents.clear();
        std::string popup = R"(<message-popup title="MessagePopup" x="0" y="40" w="360" h="160">
            <smartcomponent title="MessagePopup Title" x="40" y="8" w="300" h="24"/>
            <smartcomponent title="MessagePopup Message" x="10" y="44" w="340" h="60"/>)";
        // The titles count from 1, while GetButtonComponent counts from 0. The buttons land at x =
        // 140 and x = 260, and the second ends exactly at the popup's width of 360.
        for (int b : {1, 2})
            popup += "<smartcomponent title=\"MessagePopup Buttons " + std::to_string(b) + "\" x=\"" +
                     std::to_string(20 + 120 * b) + "\" y=\"120\" w=\"100\" h=\"28\"/>";
        const std::string main = folder.Write(
            "main.xml",
            "<rootnode syntax_version=\"2\"><components><simple_browser_toolbar_preset title=\"bar\" x=\"0\" "
            "y=\"0\" w=\"300\" h=\"24\" " +
                attributes +
                R"(><button title="Toolbar_Preset_Preset" x="0" y="0" w="200" h="24" toggle="1"/>)"
                R"(<smartcomponent title="Toolbar_Preset_Previous" x="200" y="0" w="20" h="24"/>)"
                R"(<smartcomponent title="Toolbar_Preset_Next" x="220" y="0" w="20" h="24"/>)"
                R"(<button title="Toolbar_Preset_Favorite" x="240" y="0" w="20" h="24"/>)"
                R"(<button title="Toolbar_Settings_Button" x="260" y="0" w="20" h="24" monostable="1"/>)"
                "</simple_browser_toolbar_preset>" +
                popup + "</message-popup>" + testing::kSavePopup + "</components></rootnode>");
        builder.BuildUI(main);
        return builder.GetLastError();
    }
    // Looked up on each call, because a reference kept across a second Build would point at the
    // earlier bar.
    SimpleBrowserToolbarPreset& Bar()
    {
        return *dynamic_cast<SimpleBrowserToolbarPreset*>(builder.FindComponent("bar"));
    }
    MessagePopup& Popup() { return *dynamic_cast<MessagePopup*>(builder.FindComponent("MessagePopup")); }
    // The names keep the order of the browser's rows, so comparisons check order as well as
    // content.
    SimpleBarRows Shown()
    {
        SimpleBarRows names;
        for (const PresetListEntry& row : rig.browser->GetRows())
            names.push_back(row.id.name);
        return names;
    }
    // Sets the current preset through the manager with an id and a path; the rest of the preset
    // data keeps its defaults.
    void MakeCurrent(const std::string& name)
    {
        PresetData preset;
        preset.id = rig.Find(name);
        rig.manager.SetCurrentPreset(preset, rig.browser->FindPresetFilePath(preset.id), 0);
    }

    // The builder takes the addresses of the rig's manager and of root, so it is declared last:
    // built after them and destroyed before them.
    PresetMenuTesting::PresetMenuRig rig;
    DeclarativeUI::testing::ViewFolder folder;
    SmartComponent root{"root"};
    DeclarativeUI::UIBuilder builder{&rig.manager, nullptr, &root, 0};
};

TEST_F(SimpleToolbarTest, TheMenuNarrowsTheListToOneBankOrOneTypeAndTicksItsChoice)
{
    ASSERT_EQ(Build(""), "");
    // A selection made elsewhere is not this menu's: "ALL" stays ticked.
    rig.browser->FilterLists().Banks().SetSelectedItems({"Dark"}, /*notify=*/false);
    // Each row reads as name=id, with " v" for a tick, and a submenu lists its entries in braces.
    // Dark is selected in the browser at this point but stays unticked, because the bar's own mode
    // is still kAllPresets.
    EXPECT_EQ(
        MenuRows(Bar().BuildFilterMenu()),
        (SimpleBarRows{"ALL=1 v", "-", "Banks>{Bright=2;Dark=3;Mine=4;}", "Types>{Bass=5;Keys=6;Pad=7;}"}));

    // The cases run in order on one bar, each starting from the state the previous one left.
    // Moving a case can change what a later one proves: 0 and 99 expect exactly what choice 1 set
    // up.
    const struct
    {
        int choice;
        int32_t mode;
        SimpleBarRows shown;
        SimpleBarRows menu;
    } cases[] = {
        {6,
         SimpleBrowserToolbarPreset::kOneType,
         {"Alpha", "Gamma"},
         {"ALL=1", "-", "Banks>{Bright=2;Dark=3;Mine=4;}", "Types>{Bass=5;Keys=6 v;Pad=7;}"}},
        {3,
         SimpleBrowserToolbarPreset::kOneBank,
         {"Delta"},
         {"ALL=1", "-", "Banks>{Bright=2;Dark=3 v;Mine=4;}", "Types>{Bass=5;Keys=6;Pad=7;}"}},
        {1,
         SimpleBrowserToolbarPreset::kAllPresets,
         {"Alpha", "Beta", "Delta", "Gamma"},
         {"ALL=1 v", "-", "Banks>{Bright=2;Dark=3;Mine=4;}", "Types>{Bass=5;Keys=6;Pad=7;}"}},
        // Dismissed, or an id past the lists: nothing changes.
        {0,
         SimpleBrowserToolbarPreset::kAllPresets,
         {"Alpha", "Beta", "Delta", "Gamma"},
         {"ALL=1 v", "-", "Banks>{Bright=2;Dark=3;Mine=4;}", "Types>{Bass=5;Keys=6;Pad=7;}"}},
        {99,
         SimpleBrowserToolbarPreset::kAllPresets,
         {"Alpha", "Beta", "Delta", "Gamma"},
         {"ALL=1 v", "-", "Banks>{Bright=2;Dark=3;Mine=4;}", "Types>{Bass=5;Keys=6;Pad=7;}"}},
    };
    for (const auto& c : cases)
    {
        // Ids refer to the last menu built. Three banks take 2 to 4, so 6 is the second type,
        // Keys, and 3 is the second bank, Dark.
        Bar().ApplyFilterChoice(c.choice);
        EXPECT_EQ(Bar().GetFilterMode(), c.mode) << c.choice;
        EXPECT_EQ(Shown(), c.shown) << c.choice;
        // Building the menu again checks the tick and also refreshes the stored names that the
        // next choice is decoded against.
        EXPECT_EQ(MenuRows(Bar().BuildFilterMenu()), c.menu) << c.choice;
    }
    // Choosing a type cleared the bank chosen elsewhere.
    EXPECT_TRUE(rig.browser->FilterLists().Banks().GetSelection().empty());
}

TEST_F(SimpleToolbarTest, DeleteCurrentAsksFirstAndRefusesFactoryPresets)
{
    ASSERT_EQ(Build(""), "");
    // Without the attribute the types are the last row, so there is no delete entry.
    const SimpleBarRows withoutDelete = MenuRows(Bar().BuildFilterMenu());
    EXPECT_EQ(withoutDelete.back(), "Types>{Bass=5;Keys=6;Pad=7;}");

    ASSERT_EQ(Build("inline-delete=\"1\""), "");
    const SimpleBarRows rows = MenuRows(Bar().BuildFilterMenu());
    // ALL, a separator, Banks, Types, the delete entry and its closing separator.
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[4], "Delete current=" + std::to_string(SimpleBrowserToolbarPreset::kDeleteItem));
    EXPECT_EQ(rows[5], "-");

    // A factory preset outside sound design.
    MakeCurrent("Alpha");
    // Not kDeleteItem on purpose of coverage: any negative result has to lead to the delete path.
    Bar().ApplyFilterChoice(-7);
    ASSERT_TRUE(Popup().isVisible());
    EXPECT_EQ(Popup().GetMessageComponent()->GetText(), "You are not allowed to delete the selected preset");
    EXPECT_EQ(Popup().GetType(), IMessagePopup::kTypeDelete);
    // The refusal offers nothing to confirm, so only the first button is shown.
    EXPECT_FALSE(Popup().GetButtonComponent(1)->isVisible());
    Popup().Hide();

    // A user preset: closing otherwise keeps it, Ok deletes it.
    MakeCurrent("Gamma");
    // Taken while the preset is still listed, so that the file can be checked after the deletion.
    const std::string gamma = rig.browser->FindPresetFilePath(rig.Find("Gamma"));
    Bar().ApplyFilterChoice(SimpleBrowserToolbarPreset::kDeleteItem);
    ASSERT_TRUE(Popup().isVisible());
    EXPECT_EQ(Popup().GetMessageComponent()->GetText(), "Are you sure you want to delete preset Gamma?");
    // Closing the popup without pressing Ok must leave the file in place. The question then has to
    // be asked again before Ok can be tried.
    Popup().Hide();
    EXPECT_TRUE(std::filesystem::exists(gamma));
    Bar().ApplyFilterChoice(SimpleBrowserToolbarPreset::kDeleteItem);
    SmartComponent* ok = Popup().GetButtonComponent(0);
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->GetText(), "Ok");
    // A click is a press and a release at the same point inside the button. The left button is
    // held for the press and no modifier is set for the release.
    ok->mouseDown(
        SliderTesting::SliderTestEvent(*ok, 5, 5, juce::ModifierKeys::leftButtonModifier, 5000, {5, 5}));
    ok->mouseUp(SliderTesting::SliderTestEvent(*ok, 5, 5, {}, 5000, {5, 5}));
    // The confirmed callback has removed the file and refiltered the list, so Gamma is missing
    // from both without a further call.
    EXPECT_FALSE(std::filesystem::exists(gamma));
    EXPECT_EQ(Shown(), (SimpleBarRows{"Alpha", "Beta", "Delta"}));
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
