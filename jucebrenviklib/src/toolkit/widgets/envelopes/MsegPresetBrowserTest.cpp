/*
 * Builds real browsers from XML views together with a preset manager over files in a temporary
 * folder, then clicks their buttons and checks offsets, parameter values and undo calls.
 * BuildBrowser does the set-up and returns the build error, empty on success, so the tests check
 * that before touching the widgets. The undo recorder belongs to the fixture rather than to the
 * view, which lets its history be used after the browser is gone.
 */
#include "jucebrenviklib/src/toolkit/widgets/envelopes/MsegPresetBrowser.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "basictools/files/fixtures/TempFolder.h"
#include "jucebrenviklib/src/toolkit/actions/ViewActionTestSupport.h"
#include "jucebrenviklib/src/toolkit/dialogs/MessagePopup.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/ISliderTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// The preset stores P1 as given and P2 fixed at 0.5, so P1 tells which file was loaded.
std::string MsegTestPreset(float p1)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><rootnode><protection flag=\"Factory\"/><size "
           "nb-params=\"2\"/><param id=\"0\" value=\"" +
           std::to_string(p1) + "\"/><param id=\"1\" value=\"0.5\"/></rootnode>";
}

// The popup needs its title, icon, message and button children by name; the loop adds them to the
// view.
const std::string kMsegTestPopup = []
{
    std::string view = R"(<message-popup title="MessagePopup" x="0" y="0" w="300" h="150">)";
    for (const char* part : {" Title", " Title Icon", " Message", " Buttons 1"})
        view +=
            std::string("<smartcomponent title=\"MessagePopup") + part + R"(" x="0" y="0" w="80" h="20"/>)";
    return view + "</message-popup>";
}();

// A browser "b" of `presets` preset buttons and `slots` places over a
// manager "m" of as many factory presets (P1 at i / 100) of one target (P1,
// P2), the target chosen by "Func".
class MsegPresetBrowserTest : public ::testing::Test, public testing::ViewActionFixture
{
protected:
    MsegPresetBrowserTest()
    {
        model.parameters[50] = {"P1", 0.0f, {}, {}, false, 0.25f};
        model.parameters[51] = {"P2", 0.0f, {}, {}, false, 0.75f};
        // Three items spread over 0 to 1: 0 is "Off", 0.5 is "1" and 1 is "2".
        model.parameters[52] = {"Func", 0.5f, {"Off", "1", "2"}, {}, false, 0.0f};
        model.parameters[53] = {"Slot", 0.0f, {"A", "B", "C"}, {}, false};
        model.writable = true;
    }

    std::string BuildBrowser(int presets, int slots, const std::string& attributes = "scroll-step=\"4\"",
                             int buttons = -1, const std::string& popup = kMsegTestPopup)
    {
        // A test may build twice; files left from a larger first build would make the preset count
        // differ from the buttons.
        std::filesystem::remove_all(folder.Path() + "/resources/lp");
        // Starting at 10 keeps the numbers two digits wide, so name order equals number order.
        // "Shape 12" is preset 2 and holds P1 at 0.02.
        for (int i = 0; i < presets; ++i)
            folder.Write("resources/lp/Factory/Shape " + std::to_string(10 + i) + ".xml",
                         MsegTestPreset(static_cast<float>(i) / 100.0f));
        std::string children = R"(<button title="b_ScrollLeft" x="0" y="0" w="10" h="20"/>)"
                               R"(<button title="b_ScrollRight" x="190" y="0" w="10" h="20"/>)";
        // Places are 36 wide and 40 apart: four of them start at 10, 50, 90 and 130, between the
        // two scroll buttons.
        for (int k = 1; k <= slots; ++k)
            children += "<smartcomponent title=\"b_Slot" + std::to_string(k) + "\" x=\"" +
                        std::to_string(10 + 40 * (k - 1)) + R"(" y="0" w="36" h="20"/>)";
        // A negative count means one button per preset; another number sets up a mismatch on
        // purpose.
        for (int k = 1; k <= (buttons < 0 ? presets : buttons); ++k)
            children += "<button title=\"b_Preset" + std::to_string(k) + R"(" x="0" y="0" w="10" h="10"/>)";
        root.ClearRecordedChildren();
        const std::string error =
            Build(R"(<msegpresetbrowser title="b" x="0" y="0" w="200" h="20" param="Func" )" + attributes +
                      ">" + children + "</msegpresetbrowser>" + popup,
                  R"(<localpresetmanager title="m" extension="xml" path="lp" handler="b">
                                             <controlled-block><controlled param="P1"/><controlled param="P2"/>
                                             </controlled-block></localpresetmanager>)");
        // A failed build may have left no widget "b" to look up, so the hooks are set on success
        // alone. They replace those Create may have taken from the builder.
        if (error.empty())
            Browser().SetUndoHooks(&undo);
        return error;
    }
    MsegPresetBrowser& Browser() { return dynamic_cast<MsegPresetBrowser&>(Widget("b")); }
    MessagePopup& Messages() { return dynamic_cast<MessagePopup&>(Widget("MessagePopup")); }
    // Calls the listener method directly, so a click reaches the browser even from a disabled
    // button. That shows the scroll methods themselves stopping at the ends.
    void Click(DeclarativeUI::SmartComponent& component)
    {
        const juce::MouseEvent e = SliderTesting::SliderTestEvent(component, 2, 2, {}, 1, {2.0f, 2.0f});
        Browser().onSmartComponentClicked(&component, e);
    }
    // Gives the positions of the visible buttons, which is the window Layout has opened.
    std::vector<int> Shown()
    {
        std::vector<int> shown;
        const auto& buttons = Browser().GetPresetButtons();
        for (size_t i = 0; i < buttons.size(); ++i)
            if (buttons[i]->isVisible())
                shown.push_back(static_cast<int>(i));
        return shown;
    }

    Brenvik::testing::TempFolder home;
    // Members are initialised in the order declared, and this one uses the path of home, so it has
    // to stay below it.
    Brenvik::testing::ScopedEnvironment configHome{"XDG_CONFIG_HOME", (home.Path() + "/config").c_str()};
    testing::RecordingUndoPresetManager undo;
};

TEST_F(MsegPresetBrowserTest, BuildChecksTheButtonsTheManagerAndThePopup)
{
    const struct
    {
        int presets;
        int buttons;
        std::string popup;
        const char* error;
    } cases[] = {
        {3, 2, kMsegTestPopup, "Mseg Preset Browser : Number of buttons and presets don't match."},
        {2, 2, "", "MessagePopup"},
    };
    // The cases stop at different checks: 3 presets against 2 buttons fail on the count, while 2
    // against 2 pass it and fail on the missing popup.
    for (const auto& c : cases)
    {
        const std::string error = BuildBrowser(c.presets, 2, "", c.buttons, c.popup);
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
    // A browser without children fails on its first lookup, before a manager is asked for.
    root.ClearRecordedChildren();
    EXPECT_NE(Build(R"(<msegpresetbrowser title="b" x="0" y="0" w="200" h="20"/>)", "")
                  .find("Mseg Preset Browser : No left scroll button defined"),
              std::string::npos);
    // A gap in the numbering ends the buttons.
    std::filesystem::remove_all(folder.Path() + "/resources/lp");
    // One preset file matches the one button expected to be found. Were "b_Preset3" picked up past
    // the missing "b_Preset2", the counts would be 1 and 2 and the build would fail.
    folder.Write("resources/lp/Factory/A.xml", MsegTestPreset(0.1f));
    root.ClearRecordedChildren();
    ASSERT_EQ(Build(std::string(R"(<msegpresetbrowser title="b" x="0" y="0" w="200" h="20">)") +
                        R"(<button title="b_ScrollLeft" x="0" y="0" w="9" h="9"/>)"
                        R"(<button title="b_ScrollRight" x="0" y="0" w="9" h="9"/>)"
                        R"(<smartcomponent title="b_Slot1" x="0" y="0" w="9" h="9"/>)"
                        R"(<button title="b_Preset1" x="0" y="0" w="9" h="9"/>)"
                        R"(<button title="b_Preset3" x="0" y="0" w="9" h="9"/></msegpresetbrowser>)" +
                        kMsegTestPopup,
                    R"(<localpresetmanager title="m" extension="xml" path="lp" handler="b"><controlled-block>
                         <controlled param="P1"/></controlled-block></localpresetmanager>)"),
              "");
    EXPECT_EQ(Browser().GetPresetButtons().size(), 1u);
}

TEST_F(MsegPresetBrowserTest, ScrollButtonsMoveTheStripByTheStep)
{
    ASSERT_EQ(BuildBrowser(10, 4), "");
    MsegPresetBrowser& browser = Browser();
    EXPECT_EQ(Shown(), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(browser.GetPresetButtons()[2]->getBounds(), browser.GetSlots()[2]->getBounds());
    EXPECT_FALSE(browser.GetScrollLeftButton()->isEnabled());
    // The last offset is 10 - 4 = 6. Going right gives 4, then 8 cut to 6, then no change; going
    // left gives 2, then 0 because 2 is less than the step, then no change.
    const std::pair<bool, uint32_t> clicks[] = {{true, 4},  {true, 6},  {true, 6},
                                                {false, 2}, {false, 0}, {false, 0}};
    for (const auto& [right, offset] : clicks)
    {
        Click(right ? *browser.GetScrollRightButton() : *browser.GetScrollLeftButton());
        EXPECT_EQ(browser.GetScrollOffset(), offset);
        EXPECT_EQ(browser.GetScrollRightButton()->isEnabled(), offset != 6) << offset;
        EXPECT_EQ(browser.GetScrollLeftButton()->isEnabled(), offset != 0) << offset;
    }
    // The clicks above ended at offset 0, so two more lead to 6 again, where button 6 sits on the
    // first place.
    Click(*browser.GetScrollRightButton());
    Click(*browser.GetScrollRightButton());
    EXPECT_EQ(Shown(), (std::vector<int>{6, 7, 8, 9}));
    EXPECT_EQ(browser.GetPresetButtons()[6]->getBounds(), browser.GetSlots()[0]->getBounds());

    // Fewer presets than places: everything shows and nothing scrolls.
    ASSERT_EQ(BuildBrowser(2, 4), "");
    EXPECT_FALSE(Browser().GetScrollRightButton()->isEnabled());
    // The button is disabled, but Click still reaches ScrollRight, which has to return before it
    // computes 2 - 4 in unsigned numbers.
    Click(*Browser().GetScrollRightButton());
    EXPECT_EQ(Browser().GetScrollOffset(), 0u);
}

TEST_F(MsegPresetBrowserTest, ALoadIsOneUndoStepAndFailuresAreShown)
{
    ASSERT_EQ(BuildBrowser(3, 4), "");
    int loaded = 0;
    SignalInfo info;
    ASSERT_TRUE(Browser().GetSignal("PresetLoaded", info));
    // The signal arrives as a pointer inside a boost::any, and the cast throws unless the type is
    // exactly this one.
    boost::any_cast<boost::signals2::signal<void()>*>(info.object)->connect([&] { ++loaded; });
    // Func "1" (item 1) counts from 1: the first target.
    model.Set(52, 0.5f);
    // Item 1 gives 1 + 0 - 1 = 0.
    EXPECT_EQ(Browser().GetTargetIndex(), 0);
    Click(*Browser().GetPresetButtons()[2]);
    // The third button is preset 2, stored with P1 = 2 / 100, and target 0 is P1.
    EXPECT_FLOAT_EQ(model.parameters[50].value, 0.02f);
    EXPECT_EQ(loaded, 1);
    // Just one begin and one end are recorded for the whole load.
    EXPECT_EQ(undo.undo.calls, (std::vector<std::string>{"begin MSEG Envelope : Preset Load", "end"}));
    ASSERT_EQ(undo.undo.GetNumberOfTransactions(), 1);
    EXPECT_EQ(undo.undo.GetTransactionName(1), "MSEG Envelope : Preset Load");
    // Undo runs the lambda stored with the step, which emits the signal a second time.
    undo.undo.Undo();
    EXPECT_EQ(loaded, 2);

    // A broken file is reported, still inside one step.
    folder.Write("resources/lp/Factory/Shape 11.xml", "<rootnode><size nb-params=");
    // Cleared so that the comparison below sees the failed load alone.
    undo.undo.calls.clear();
    Click(*Browser().GetPresetButtons()[1]);
    // A failed load is not announced, so the count stays where undo left it.
    EXPECT_EQ(loaded, 2);
    EXPECT_TRUE(Messages().isVisible());
    EXPECT_EQ(Messages().GetMessageComponent()->GetText(), "Could not open file.");
    EXPECT_EQ(undo.undo.calls, (std::vector<std::string>{"begin MSEG Envelope : Preset Load", "end"}));

    // "Off" is below the first target: nothing loads.
    model.Set(52, 0.0f);
    // Item 0 gives 0 + 0 - 1 = -1, and the load is refused before a transaction is opened.
    EXPECT_EQ(Browser().GetTargetIndex(), -1);
    EXPECT_FALSE(Browser().LoadPreset(0));
    // Counted from zero, the value is the target.
    ASSERT_EQ(BuildBrowser(3, 4, "index-at-zero=\"1\""), "");
    model.Set(52, 0.0f);
    // Here the sum is 0 + 1 - 1 = 0, so "Off" does name a target.
    EXPECT_EQ(Browser().GetTargetIndex(), 0);
    // Preset 1 is the file broken above; it loads because BuildBrowser wrote the folder afresh.
    EXPECT_TRUE(Browser().LoadPreset(1));
}

TEST_F(MsegPresetBrowserTest, UndoAfterTheEditorClosedDoesNothing)
{
    ASSERT_EQ(BuildBrowser(2, 2), "");
    // A valid target is needed first, or the click would record no step to undo.
    model.Set(52, 0.5f);
    Click(*Browser().GetPresetButtons()[0]);
    ASSERT_EQ(undo.undo.GetNumberOfTransactions(), 1);
    // Takes the view down while the recorded step stays in the fixture's history.
    root.ClearRecordedChildren();
    builder.reset();
    // The stored lambda finds its SafePointer null, emits nothing and still returns true; redo
    // runs the same lambda.
    EXPECT_NO_FATAL_FAILURE(undo.undo.Undo());
    EXPECT_NO_FATAL_FAILURE(undo.undo.Redo());
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
