/*
 * Checks the combo box's menu without needing a user: most tests build the menu or its options and
 * inspect them, or pass an answer straight to ApplyMenuResult. Only the last one opens a real
 * menu, to see what its callback does once the combo box has gone. Rows are compared as text,
 * where the number is the menu identifier, "v" a tick, "x" a greyed row, "[...]" a header, "-" a
 * separator and ">{...}" a sub-menu. Slot 5 of the model is Mode, with the values A to D.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/RenderContext.h"
#include "jucebrenviklib/src/toolkit/graphics/DrawableTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/text/Combobox.h"
#include "jucebrenviklib/src/toolkit/widgets/text/ComboboxIconItem.h"
#include "jucebrenviklib/src/toolkit/widgets/text/ComboboxTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using ComboboxPopupMenuTest = ComboboxTesting::ComboboxFixture;
using ComboboxTesting::ButtonSignal;
using ComboboxTesting::ButtonSlot;

const char* const kAdditional = R"(<multiple_params title="main-param" param="Mode"/>)"
                                R"(<multiple_params title="additional-param" param="Toggle"/>)";

TEST_F(ComboboxPopupMenuTest, RowsFollowTheTablesWithTicksHeadersAndGreyedItems)
{
    struct Case
    {
        std::string attributes;
        std::string children;
        std::vector<std::string> rows;
    };
    // The value 1 / 3 makes B current, which is why B has the tick and is not greyed in the third
    // case although it is listed as disabled. In the fourth case the sub-menu names D before C,
    // and identifiers follow that display order, so D gets 3. In the last one the second parameter
    // comes after a separator with the next free identifier, 5.
    const std::vector<Case> cases = {
        {"", "", {"[Display Mode]", "A=1", "B=2 v", "C=3", "D=4"}},
        {R"(header="0")", "", {"A=1", "B=2 v", "C=3", "D=4"}},
        {R"(header-name="Pick" disable-elements="B,C")", "", {"[Pick]", "A=1", "B=2 v", "C=3 x", "D=4"}},
        {R"(header="0" display-order="0-1")",
         R"(<submenu title="More" display-order="3_2"/>)",
         {"A=1", "B=2 v", "More>{D=3;C=4;}"}},
        {R"(header="0")", kAdditional, {"A=1", "B=2 v", "C=3", "D=4", "-", "Display Toggle=5"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.attributes + c.children);
        model.params[5].value = 1.0f / 3.0f;
        Combobox* box = Make(c.attributes, "Mode", c.children);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(Rows(box->BuildPopupMenu().menu), c.rows);
        // Removes the box, so that each case starts without the one before it.
        root.DeleteChild(box);
    }
}

TEST_F(ComboboxPopupMenuTest, IconEntriesAreNeverGreyedAndShowTheActiveBackground)
{
    model.params[5].value = 1.0f / 3.0f;
    Combobox* box = Make(R"(header="0" uses-icon="1" bg-active-color="FF2050A0" disable-elements="C")"
                         R"( item-height="30" text-color="FFFFFFFF" hover-color="FF404040")"
                         R"( text-color-hover="FFFF0000")");
    ASSERT_NE(box, nullptr);
    box->UpdateAfterChildrenLoading();
    // The menu opens under the pointer: the entries keep the closed text's
    // colour, not the hovered one.
    box->SetSimulatedHover(/*pressed=*/true);
    const Combobox::PopupMenuContent content = box->BuildPopupMenu();
    // No tick on B and no greyed C: drawn entries carry neither mark.
    EXPECT_EQ(Rows(content.menu), (std::vector<std::string>{"A=1", "B=2", "C=3", "D=4"}));

    std::vector<ComboboxIconItem*> icons;
    for (juce::PopupMenu::MenuItemIterator it(content.menu); it.next();)
    {
        auto* holder = dynamic_cast<ComboboxIconItemHolder*>(it.getItem().customComponent.get());
        ASSERT_NE(holder, nullptr);
        int w = 0;
        int h = 0;
        // The combo box is 120 wide, and the item height of 30 comes back through the height
        // ratio.
        holder->getIdealSize(w, h);
        EXPECT_EQ(w, 120);
        EXPECT_EQ(h, 30);
        icons.push_back(&holder->GetItem());
        EXPECT_EQ(holder->GetItem().GetTextColour(), juce::Colour(0xFFFFFFFFu));
    }
    ASSERT_EQ(icons.size(), 4u);
    EXPECT_TRUE(icons[1]->IsSelected());
    EXPECT_EQ(icons[1]->GetFillColour(), juce::Colour(0xFF2050A0u));
    EXPECT_FALSE(icons[0]->IsSelected());

    // The entry was never laid out by a menu window, so it needs bounds before it can be drawn.
    icons[1]->setBounds(0, 0, 120, 30);
    const juce::Image picture = icons[1]->createComponentSnapshot({0, 0, 120, 30});
    testing::SaveSnapshot(picture, "combobox-icon-item");
    EXPECT_EQ(picture.getPixelAt(2, 2), juce::Colour(0xFF2050A0u));
    // Counts the bright pixels of the white text. The background's strongest channel is A0, a
    // brightness of about 0.63, so it stays below the 0.8 limit and only text can count.
    int light = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 120; ++x)
            light += picture.getPixelAt(x, y).getBrightness() > 0.8f ? 1 : 0;
    EXPECT_GT(light, 5) << "the entry's text";
}

// A is current before and after, so a missing tick can only come from the changed item count.
TEST_F(ComboboxPopupMenuTest, ANewItemCountLeavesNoRowTicked)
{
    model.params[5].value = 0.0f;
    Combobox* box =
        Make(R"(header="0" display-order="0-1")", "Mode", R"(<submenu title="More" display-order="2_3"/>)");
    ASSERT_NE(box, nullptr);
    // Going from four items to three makes the main list positions 0 to 2. Of the sub-menu's old
    // positions, 2 is now a main row and 3 is past the end, so the sub-menu is empty and
    // disappears.
    model.params[5].items = {"A", "B", "C"};
    // Every item is in the rebuilt main list: the sub-menu's old positions
    // are left out with it.
    EXPECT_EQ(Rows(box->BuildPopupMenu().menu), (std::vector<std::string>{"A=1", "B=2", "C=3"}));
}

TEST_F(ComboboxPopupMenuTest, AnswersSetTheItemOrFlipTheSecondParameter)
{
    Combobox* box = Make(R"(display-order="0-1")", "Mode", R"(<submenu title="More" display-order="2_3"/>)");
    ASSERT_NE(box, nullptr);
    std::vector<int> clicks;
    ButtonSignal<void(int)>(*box, "ClickOnItem").connect([&](int p) { clicks.push_back(p); });
    // Answer 4 is display position 3, the second entry of the sub-menu, and sets D, the last
    // value, as 3 / 3 = 1. The click signal carries the position, not the menu identifier.
    box->ApplyMenuResult(4, 0);
    EXPECT_EQ(box->GetDisplayValue(), 3);
    EXPECT_FLOAT_EQ(model.params[5].value, 1.0f);
    EXPECT_EQ(clicks, std::vector<int>{3});

    Combobox* toggled = Make("", "Mode", kAdditional);
    ASSERT_NE(toggled, nullptr);
    EXPECT_TRUE(toggled->HasAdditionalParameter());
    std::vector<std::string> events;
    ButtonSignal<void(int)>(*toggled, "ClickOnItem")
        .connect([&](int p) { events.push_back(std::to_string(p)); });
    ButtonSignal<void(int, float)>(*toggled, "ParameterValueChangedWithParamId")
        .connect([&](int, float) { events.push_back("changed"); });
    const int id = toggled->BuildPopupMenu().additionalId;
    EXPECT_EQ(id, 5);
    // Drops the calls made while building, so that only the two answers are compared.
    model.calls.clear();
    // The same answer twice: the first sets the second parameter to 1 and the next one back to 0.
    // Neither may emit a signal of the main parameter.
    toggled->ApplyMenuResult(id, id);
    toggled->ApplyMenuResult(id, id);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"set 8=1", "set 8=0"}));
    EXPECT_TRUE(events.empty());

    // Not every parameter is accepted as the second one: creation has to fail with a message here.
    EXPECT_NE(ErrorFor("", "Mode",
                       R"(<multiple_params title="main-param" param="Mode"/>)"
                       R"(<multiple_params title="additional-param" param="Five"/>)"),
              "");
}

TEST_F(ComboboxPopupMenuTest, RowHeightFollowsTheScaleAndTheMenuCanOpenAtTheRightCorner)
{
    Combobox* box = Make(R"(item-height="20")");
    ASSERT_NE(box, nullptr);
    DeclarativeUI::RenderContext context;
    context.uiScale = 1.5f;
    box->SetRenderContext(&context);
    const juce::PopupMenu::Options scaled = box->GetPopupMenuOptions();
    // 20 times the scale of 1.5.
    EXPECT_EQ(scaled.getStandardItemHeight(), 30);
    EXPECT_EQ(scaled.getMaximumNumColumns(), 1);
    EXPECT_EQ(scaled.getTargetComponent(), box);
    // The context is a local that ends with this test body, so the combo box must let go of it
    // while it is still alive.
    box->SetRenderContext(nullptr);

    Combobox* plain = Make(R"(align-popup-right="1")");
    ASSERT_NE(plain, nullptr);
    const juce::PopupMenu::Options right = plain->GetPopupMenuOptions();
    // No item height was given, so the choice is left to JUCE.
    EXPECT_EQ(right.getStandardItemHeight(), 0);
    const juce::Point<int> corner = plain->localPointToGlobal(juce::Point<int>(120, 20));
    EXPECT_EQ(right.getTargetScreenArea(), juce::Rectangle<int>(corner.x, corner.y, 0, 0));
}

TEST_F(ComboboxPopupMenuTest, AnAnswerAfterTheComboBoxWentIsDropped)
{
    Combobox* box = Make("");
    ASSERT_NE(box, nullptr);
    // Opens the menu through the slot, as a view would. The callback is now waiting for an answer,
    // and the box is deleted before that answer comes.
    ButtonSlot<void()>(*box, "OpenDropDown")();
    model.calls.clear();
    root.DeleteChild(box);
    // Closing the menu answers into a callback that must find nothing.
    EXPECT_TRUE(CloseMenus());
    EXPECT_TRUE(Calls().empty());
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
