/*
 * Builds the tips menu from XML inside a test editor and checks it against a parameter model that
 * records what is written. The tests mostly skip the real popup window: they inspect the result of
 * BuildMenu and hand choices straight to OnMenuResult, then read parameters 10 (on), 11 (edit) and
 * 12 (hover). Confirmation and hover are driven by mouse events sent to the popup's buttons and to
 * the watched component. The last test opens the real menu window and needs a display.
 */
#include "jucebrenviklib/src/toolkit/widgets/panels/HighlightMenu.h"

#include <gtest/gtest.h>

#include "jucebrenviklib/src/toolkit/dialogs/DialogTestFixture.h"
#include "jucebrenviklib/src/toolkit/dialogs/MessagePopup.h"
#include "jucebrenviklib/src/toolkit/widgets/panels/HighlightTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using HighlightTesting::HighlightTestParams;

class HighlightMenuTest : public HighlightTesting::HighlightFixture
{
protected:
    HighlightMenu* BuildMenu(bool withPopup = true)
    {
        // The menu names "Tips" in its button attribute, so the plain component of that title is
        // the one it watches. The region parameter is left out, as the menu binds only three.
        const std::string view = (withPopup ? HighlightTesting::HighlightTestPopupView() : std::string()) +
                                 R"(<smartcomponent title="Tips" x="300" y="250" w="40" h="20"/>
               <highlightmenu title="Tips Menu" x="350" y="250" w="40" h="20" button="Tips">)" +
                                 HighlightTestParams(false) + "</highlightmenu>";
        const std::string error = Build(view);
        // An EXPECT, since ASSERT macros work only in functions returning void; callers therefore
        // test the returned pointer themselves.
        EXPECT_EQ(error, "");
        return Find<HighlightMenu>("Tips Menu");
    }
    // The items of the menu as "id text ticked".
    static std::vector<std::string> Items(const juce::PopupMenu& menu)
    {
        std::vector<std::string> items;
        for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        {
            const juce::PopupMenu::Item& item = it.getItem();
            // A separator has no useful id or text, so it becomes "-". A section header is listed
            // like an item, which is why the first entry reads "0 Sound Design Tips".
            if (item.isSeparator)
                items.push_back("-");
            else
                items.push_back(std::to_string(item.itemID) + " " + item.text.toStdString() +
                                (item.isTicked ? " ticked" : "") + (item.isEnabled ? "" : " disabled"));
        }
        return items;
    }
};

TEST_F(HighlightMenuTest, MenuTicksFollowTheParametersAndItsChoicesSetThem)
{
    HighlightMenu* menu = BuildMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(Items(menu->BuildMenu()),
              (std::vector<std::string>{"0 Sound Design Tips", "1 Show Tips", "2 (Advanced) Edit Tips", "-",
                                        "3 Remove All"}));
    // The two values sit on either side of the strict comparison with one half. The menu is built
    // anew for each check, so it picks them up without any notification.
    model.params[10].value = 0.5f;
    model.params[11].value = 0.51f;
    EXPECT_EQ(Items(menu->BuildMenu())[1], "1 Show Tips") << "exactly one half is not on";
    EXPECT_EQ(Items(menu->BuildMenu())[2], "2 (Advanced) Edit Tips ticked");

    struct Step
    {
        int choice;
        float on, edit;
    };
    // Starting from 0 and 0, choice 2 turns both on, 2 again clears only edit, 1 clears on, 1 sets
    // it again, and 0, a dismissed menu, changes nothing. Each step relies on the values left by
    // the one before.
    model.params[10].value = model.params[11].value = 0.0f;
    // Edit mode shows the tips; leaving it keeps them shown.
    for (const Step step : {Step{2, 1.0f, 1.0f}, Step{2, 1.0f, 0.0f}, Step{1, 0.0f, 0.0f},
                            Step{1, 1.0f, 0.0f}, Step{0, 1.0f, 0.0f}})
    {
        menu->OnMenuResult(step.choice);
        EXPECT_EQ(model.params[10].value, step.on) << step.choice;
        EXPECT_EQ(model.params[11].value, step.edit) << step.choice;
    }
    // Only the gestures of the next choice are to be compared. The loop left parameter 10 at 1,
    // yet it is written again: both values get their own begin, set and end, edit first.
    model.calls.clear();
    model.params[11].value = 0.0f;
    menu->OnMenuResult(HighlightMenu::kEditTipsItem);
    EXPECT_EQ(model.Gestures(), (std::vector<std::string>{"begin 11", "set 11=1 n", "end 11", "begin 10",
                                                          "set 10=1 n", "end 10"}));
}

TEST_F(HighlightMenuTest, RemoveAllAsksFirstAndOnlyOkEmits)
{
    HighlightMenu* menu = BuildMenu();
    ASSERT_NE(menu, nullptr);
    MessagePopup* popup = Find<MessagePopup>("MessagePopup");
    ASSERT_EQ(menu->GetMessagePopup(), popup);
    int removals = 0;
    // Connected before the first question, so an emission that came too early, on asking or on
    // "Cancel", would be counted.
    SignalOf<void()>(*menu, "RemoveAll").connect([&] { ++removals; });

    menu->OnMenuResult(HighlightMenu::kRemoveAllItem);
    ASSERT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->GetType(), IMessagePopup::kTypeDelete);
    EXPECT_EQ(popup->GetMessageComponent()->GetText(),
              "Are you sure you want to remove all Sound Design Tips from this preset?");
    EXPECT_EQ(popup->GetButtonComponent(0)->GetText(), "Ok");
    EXPECT_EQ(popup->GetButtonComponent(1)->GetText(), "Cancel");
    WritePng(root.createComponentSnapshot(root.getLocalBounds()), "highlight_remove_all");
    Click(*popup->GetButtonComponent(1));
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(removals, 0);

    // The same popup is asked a second time, which shows that an earlier "Cancel" does not keep a
    // later "Ok" from emitting exactly once.
    menu->OnMenuResult(HighlightMenu::kRemoveAllItem);
    Click(*popup->GetButtonComponent(0));
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(removals, 1);
}

TEST_F(HighlightMenuTest, WatchedButtonDrivesHover)
{
    HighlightMenu* menu = BuildMenu();
    ASSERT_NE(menu, nullptr);
    DeclarativeUI::SmartComponent* tips = Find("Tips");
    ASSERT_EQ(menu->GetWatchedComponent(), tips);
    std::vector<int> discrete;
    SignalOf<void(int)>(*menu, "DiscreteParameterValueChanged")
        .connect([&](int v) { discrete.push_back(v); });

    tips->mouseEnter(Event(*tips));
    EXPECT_EQ(model.params[12].value, 1.0f);
    tips->mouseExit(Event(*tips));
    EXPECT_EQ(model.params[12].value, 0.0f);
    EXPECT_EQ(discrete, (std::vector<int>{1, 0}));
    // A value other than 0 or 1 tells copying apart from switching: a rounded result would read 1.
    model.params[10].value = 0.75f;
    Click(*tips);
    EXPECT_EQ(model.params[12].value, 0.75f) << "a click copies the on value";
    // Another component's events do nothing.
    menu->OnWatchedMouseEnter(Find("MessagePopup"));
    EXPECT_EQ(model.params[12].value, 0.75f);

    // Deleting the component reaches the menu through its listener callback; a stale pointer would
    // otherwise be used in the menu's destructor.
    root.DeleteChild(tips);
    EXPECT_EQ(menu->GetWatchedComponent(), nullptr);
}

TEST_F(HighlightMenuTest, BuildErrors)
{
    // The opening tag is left unfinished so that each case can add its own attributes and close
    // it.
    const std::string menu = R"(<highlightmenu title="Tips Menu" x="0" y="0" w="40" h="20" )";
    EXPECT_NE(Build(HighlightTesting::HighlightTestPopupView() + menu + ">" + HighlightTestParams(false) +
                    "</highlightmenu>")
                  .find("Tips Menu: Attribute (button) required not defined"),
              std::string::npos);
    // Neither "Tips" nor the popup exists in this view, but the parameters are checked during
    // creation, before either is looked up. Both edit and hover are missing, and the message names
    // edit, the earlier one in the list.
    EXPECT_NE(
        Build(menu + R"(button="Tips"><multiple_params param="On" title="highlight-on"/></highlightmenu>)")
            .find("Tips Menu: Missing required parameter highlight-edit."),
        std::string::npos);
    EXPECT_NE(Build(menu + R"(button="Nothing">)" + HighlightTestParams(false) + "</highlightmenu>")
                  .find("Mandatory component MessagePopup not found."),
              std::string::npos)
        << "a missing watched component is fine, a missing popup is not";
}

TEST_F(HighlightMenuTest, PressOpensTheMenuWithoutBlocking)
{
    if (!testing::DialogDisplayAvailable())
        GTEST_SKIP() << "no display";
    HighlightMenu* menu = BuildMenu();
    ASSERT_NE(menu, nullptr);
    model.params[10].value = 1.0f;
    // The menu window is expected as the newest desktop component, so the old count is also its
    // index.
    const int before = juce::Desktop::getInstance().getNumComponents();
    menu->setEnabled(false);
    menu->mouseDown(Event(*menu, juce::ModifierKeys::leftButtonModifier));
    ASSERT_EQ(juce::Desktop::getInstance().getNumComponents(), before + 1) << "also while disabled";
    juce::Component* window = juce::Desktop::getInstance().getComponent(before);
    const juce::Image shot = window->createComponentSnapshot(window->getLocalBounds());
    WritePng(shot, "highlight_menu");
    EXPECT_GT(shot.getHeight(), 40);
    juce::PopupMenu::dismissAllActiveMenus();
    // The result of a dismissed menu arrives through the message loop, so the messages have to run
    // before the value is checked.
    testing::PumpDialogMessages();
    EXPECT_EQ(model.params[10].value, 1.0f) << "dismissed: nothing changes";
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
