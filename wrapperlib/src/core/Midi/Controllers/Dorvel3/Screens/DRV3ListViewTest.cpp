#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "basictools/testing/LogCapture.h"
#include "wrapperlib/src/core/Midi/Controllers/ControllerEvent.h"
#include "wrapperlib/src/core/Midi/Controllers/Dorvel3/DRV3Browser.h"
#include "wrapperlib/src/core/Midi/Controllers/Dorvel3/Screens/DRV3ListView.h"
#include "wrapperlib/src/core/Midi/Controllers/Dorvel3/fixtures/DRV3Rig.h"
#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"

namespace Brenvik::WrapperLib
{
namespace
{

using testing::SlotOf;

// A plain list that records what its rows were chosen for.
class ChoosingList : public DRV3ListView<std::monostate>
{
public:
    using DRV3ListView<std::monostate>::DRV3ListView;
    bool SelectElement(size_t index) override
    {
        chosen.push_back(index);
        return false;
    }
    std::vector<size_t> chosen;
};

ControllerEvent Turn(int32_t steps)
{
    ControllerEvent event;
    event.kind = ControllerEvent::kEncoderTurn;
    event.number = steps;
    return event;
}

ControllerEvent Click(bool pressed)
{
    ControllerEvent event;
    event.kind = ControllerEvent::kEncoderClick;
    event.pressed = pressed;
    return event;
}

TEST(DRV3ListView, TheEncoderMovesTheCursorWithinTheRowsAndItsReleaseChooses)
{
    testing::Drv3Rig rig;
    ASSERT_TRUE(rig.BuildScreens(R"(<drv3_browser title="Browser"/>)"));
    rig.Run(
        [&]
        {
            MidiControllerBrowser& browser = *rig.Hw().GetControllerBrowser();
            auto& list = static_cast<ChoosingList&>(
                browser.AddChild(std::make_unique<ChoosingList>("List", rig.Hw(), "TITLE")));
            list.Activate();
            std::vector<std::pair<size_t, size_t>> moves;
            list.selectionChanged.connect([&](size_t from, size_t to) { moves.emplace_back(from, to); });

            EXPECT_TRUE(list.HandleEvent(Turn(2))) << "an empty list swallows turns";
            EXPECT_EQ(list.model.cursor, 0U);
            for (int row = 0; row < 10; ++row)
                list.model.rows.push_back({"Row " + std::to_string(row), {}, std::nullopt});
            rig.Messages();

            struct Case
            {
                size_t from;
                int32_t steps;
                size_t to;
                std::vector<std::string> sent;
            };
            const std::vector<Case> cases{
                {1, -3, 0, {DRV3Message(DRV3::kListAppendMsg).Set(3, DRV3Value::Number14(0)).Encode()}},
                {0, -1, 0, {}},
                {9, 5, 9, {}},
                {5, 0, 5, {}},
                {2, 100, 9, {}},
                {3, 1, 4, {list.model.AppendMsg(7, list.model.rows[7], 4)}},
            };
            for (const Case& test : cases)
            {
                list.model.cursor = test.from;
                moves.clear();
                EXPECT_TRUE(list.HandleEvent(Turn(test.steps)));
                EXPECT_EQ(list.model.cursor, test.to) << test.from << " by " << test.steps;
                const std::vector<std::string> sent = rig.Messages();
                if (test.to == test.from)
                {
                    EXPECT_TRUE(moves.empty());
                    EXPECT_TRUE(sent.empty());
                }
                else
                {
                    EXPECT_EQ(moves, (std::vector<std::pair<size_t, size_t>>{{test.from, test.to}}));
                    if (test.to != 9)
                    {
                        EXPECT_EQ(sent, test.sent);
                    }
                    else
                    {
                        EXPECT_EQ(sent.size(), 8U) << "a jump of seven rows redraws the window";
                    }
                }
            }

            EXPECT_TRUE(list.HandleEvent(Click(true)));
            EXPECT_TRUE(list.chosen.empty());
            EXPECT_TRUE(list.HandleEvent(Click(false)));
            EXPECT_EQ(list.chosen, std::vector<size_t>{4});
            ControllerEvent back;
            back.kind = ControllerEvent::kBackButton;
            EXPECT_FALSE(list.HandleEvent(back));

            SlotOf<void(const std::string&)>(list, "SetScreenTitle")("NEW");
            EXPECT_EQ(list.model.title, "NEW");
            JuceBrenvikLib::SignalInfo info;
            EXPECT_TRUE(list.GetSignal("CloseRequested", info));
        });
}

std::vector<std::string> RowTexts(const DRV3MoreMenu& menu)
{
    std::vector<std::string> texts;
    for (const auto& row : menu.model.rows)
        texts.push_back(row.text);
    return texts;
}

TEST(DRV3ListView, TheMoreMenuOffersThePartActionsOfTheSoundAndSwitchesStates)
{
    testing::Drv3Rig rig;
    rig.Run([&] { rig.controller.GetPresetManager()->GetCurrentPreset().id.name = "Warm Pad"; });
    ASSERT_TRUE(rig.BuildScreens(R"(<drv3_browser title="Browser"><drv3_more_menu title="More"/>
  <syxcomponent title="Hidden" hide="1"><drv3_more_menu title="HiddenMore"/></syxcomponent>
  <drv3_playlist_view title="Playlists"/></drv3_browser>)"));
    auto& menu = rig.Find<DRV3MoreMenu>("More");
    auto& hidden = rig.Find<DRV3MoreMenu>("HiddenMore");
    auto& browser = dynamic_cast<DRV3Browser&>(*rig.Hw().GetControllerBrowser());
    const std::vector<std::string> onePart{"EDIT PRESET", "ADD PART 2", "KEYBOARD SETTINGS"};
    const std::vector<std::string> twoParts{"EDIT PRESET", "REPLACE PARTS", "REMOVE PART 2",
                                            "KEYBOARD SETTINGS"};
    EXPECT_EQ(RowTexts(menu), onePart);
    EXPECT_EQ(menu.model.title, "WARM PAD");

    rig.Run(
        [&]
        {
            SlotOf<void(int)>(menu, "SetIsMulti")(1);
            SlotOf<void(int)>(hidden, "SetIsMulti")(1);
        });
    EXPECT_EQ(RowTexts(menu), twoParts);
    EXPECT_EQ(RowTexts(hidden), onePart) << "a hidden menu is left alone";

    struct Choice
    {
        bool twoPartSound;
        size_t row;
        int32_t state;
    };
    for (const Choice& choice : std::vector<Choice>{
             {false, 0, 5}, {false, 1, 2}, {false, 2, 4}, {true, 1, 2}, {true, 2, 3}, {true, 3, 4}})
    {
        rig.Run(
            [&]
            {
                browser.EnterBrowsingPresetsState();
                menu.ResetListState(choice.twoPartSound);
                EXPECT_TRUE(menu.SelectElement(choice.row));
                EXPECT_EQ(browser.GetState(), choice.state) << RowTexts(menu)[choice.row];
            });
    }
    rig.Run([&] { EXPECT_FALSE(menu.SelectElement(4)); });

    // Drawn whole: the title and the rows, none highlighted.
    rig.Run(
        [&]
        {
            menu.timerCallback(SysexComponent::kRefreshTimer);
            rig.Messages();
            menu.ResetListState(false);
            menu.timerCallback(SysexComponent::kRefreshTimer);
        });
    const std::vector<std::string> sent = rig.Messages();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back(), menu.model.AppendMsg(2, menu.model.rows[2], 0));
    EXPECT_EQ(sent[sent.size() - 4], menu.model.TitleMsg());

    // Without playlists the playlist view is empty; a choice is only logged.
    auto& playlists = rig.Find<DRV3PlaylistView>("Playlists");
    EXPECT_TRUE(playlists.model.rows.empty());
    Brenvik::testing::LogCapture log({"controllers"}, kLogWarning);
    rig.Run([&] { EXPECT_TRUE(playlists.SelectElement(0)); });
    EXPECT_EQ(log.Matching("from the controller is not available").size(), 1U);
}

} // namespace
} // namespace Brenvik::WrapperLib
