/*
 * Exercises the bound status displays against a fake controller generator that plays the host.
 * Make puts a display into the fixture's root, ChangeFromHost and SetStatus push parameter changes
 * into it, and the tests read back text, timers and visibility. Timer callbacks are called by
 * hand, so no test waits for real time. The last test goes through UIBuilder instead, to cover the
 * way from an XML element to the bound display.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "basictools/CException.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilder.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ParamBindingFixtures.h"
#include "jucebrenviklib/src/toolkit/dialogs/DialogTestFixture.h"
#include "jucebrenviklib/src/toolkit/dialogs/StatusBarControlled.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using DeclarativeUI::testing::FakeControllerGenerator;

constexpr uint32_t kBoundProgressId = 7;
constexpr uint32_t kBoundStatusId = 8;

class StatusBarControlledTest : public testing::DialogViewTest
{
protected:
    StatusBarControlledTest()
    {
        // The tests use dataSize to tell the two kinds apart: a parameter given one is expected to
        // count as data, and one without it as a float. That is what lets this pair pass the
        // constructor's checks.
        generator.params[kBoundProgressId].name = "Progress";
        generator.params[kBoundStatusId].name = "Status";
        generator.params[kBoundStatusId].dataSize = 32;
    }
    // The bars' controllers go before the model they read.
    ~StatusBarControlledTest() override { root.ClearRecordedChildren(); }

    // Builds a display and hands its ownership to root; the returned pointer is good until the
    // recorded children are cleared. It has to be made visible, because ParamChanged acts on
    // nothing but the stored values while the display is hidden.
    template <typename T>
    T* Make(const std::vector<uint32_t>& ids, bool closeOnHide = false, int delay = 1000)
    {
        auto bar = std::make_unique<T>("bar", &generator, ids, delay);
        bar->SetCloseOnHide(closeOnHide);
        bar->setBounds(0, 0, 200, 20);
        T* made = bar.get();
        root.addAndMakeVisible(made);
        root.RegisterChild(bar.release());
        return made;
    }

    void SetStatus(const std::string& text)
    {
        auto& param = generator.params[kBoundStatusId];
        // The bytes are stored with a closing zero, like a C string, so "Busy" takes five. The
        // 0.0f sent with the change is not used: the status branch of ParamChanged reads the data,
        // not the value.
        param.data.assign(text.begin(), text.end());
        param.data.push_back(0);
        generator.ChangeFromHost(kBoundStatusId, 0.0f);
    }

    static bool CountingDown(IStatusBar& bar) { return bar.isTimerRunning(IStatusBar::kEndTimer); }

    FakeControllerGenerator generator;
};

TEST_F(StatusBarControlledTest, PercentageWhileUnderWayTextOutsideAndCountdownAtTheEnd)
{
    root.ClearRecordedChildren();
    auto* bar = Make<StatusBarControlled<ProgressBar>>({kBoundProgressId, kBoundStatusId});
    generator.ChangeFromHost(kBoundProgressId, 0.4f);
    EXPECT_EQ(bar->GetText(), "40%");
    EXPECT_TRUE(bar->IsInProgress());
    EXPECT_FALSE(CountingDown(*bar));

    // Arrives at progress 0.4, so the text is stored but the percentage stays on show.
    SetStatus("Loading");
    generator.ChangeFromHost(kBoundProgressId, 0.5f);
    EXPECT_EQ(bar->GetText(), "50%") << "under way the percentage wins over the text";

    // 1.0 is no longer under way, so the stored text comes up and the countdown starts with the
    // default delay of 1000 ms from Make.
    generator.ChangeFromHost(kBoundProgressId, 1.0f);
    EXPECT_EQ(bar->GetText(), "Loading");
    ASSERT_TRUE(CountingDown(*bar));
    EXPECT_EQ(bar->getTimerInterval(IStatusBar::kEndTimer), 1000);
    // Later updates do not restart the countdown.
    bar->startTimer(IStatusBar::kEndTimer, 999);
    // The 999 set above serves as a marker: had the new text restarted the countdown, the interval
    // would be back at 1000.
    SetStatus("Loaded");
    EXPECT_EQ(bar->getTimerInterval(IStatusBar::kEndTimer), 999);
    bar->timerCallback(IStatusBar::kEndTimer);
    EXPECT_FALSE(bar->IsInProgress());
    EXPECT_TRUE(bar->isVisible()) << "without close-on-hide only the progress goes";
}

TEST_F(StatusBarControlledTest, CountdownHidesTheStripAndWithCloseOnHideTheComponent)
{
    struct Case
    {
        bool closeOnHide;
        bool visibleAfter;
    };
    // Both cases lose the strip when the countdown ends; closeOnHide decides whether the component
    // itself stays visible.
    for (const Case c : {Case{false, true}, Case{true, false}})
    {
        root.ClearRecordedChildren();
        // A delay of 300 differs from the default of 1000, so the interval check below proves that
        // the given delay is used.
        auto* bar = Make<StatusBarControlled<StatusBar>>({kBoundProgressId}, c.closeOnHide, 300);
        generator.ChangeFromHost(kBoundProgressId, 0.4f);
        ASSERT_NE(bar->GetToolkitBar(), nullptr);
        const juce::ProgressBar* strip = bar->GetToolkitBar();
        // Still a percentage and still no text, so ParamChanged returns before StartProgress and
        // the strip reads 0.6 through the shared value.
        generator.ChangeFromHost(kBoundProgressId, 0.6f);
        EXPECT_EQ(bar->GetToolkitBar(), strip) << "the strip follows the value, it is not rebuilt";
        EXPECT_TRUE(bar->isVisible());
        WritePng(root.createComponentSnapshot(bar->getBounds()), "statusbar_bound");

        generator.ChangeFromHost(kBoundProgressId, 1.0f);
        ASSERT_TRUE(CountingDown(*bar));
        EXPECT_EQ(bar->getTimerInterval(IStatusBar::kEndTimer), 300);
        bar->timerCallback(IStatusBar::kEndTimer);
        EXPECT_EQ(bar->GetToolkitBar(), nullptr);
        EXPECT_EQ(bar->isVisible(), c.visibleAfter) << c.closeOnHide;
    }
}

TEST_F(StatusBarControlledTest, NothingToShowStartsTheCountdownAndInvisibleBarsOnlyStore)
{
    root.ClearRecordedChildren();
    auto* bar = Make<StatusBarControlled<CircularStatusBar>>({kBoundProgressId, kBoundStatusId});
    // 0.0 is not under way and there is no text, so StartHideCountdown is all that is left to do.
    generator.ChangeFromHost(kBoundProgressId, 0.0f);
    EXPECT_TRUE(CountingDown(*bar)) << "progress 0 without text";
    // Ends that countdown, so that the checks below cannot see a timer left over from the first
    // half.
    bar->timerCallback(IStatusBar::kEndTimer);

    bar->setVisible(false);
    generator.ChangeFromHost(kBoundProgressId, 0.3f);
    SetStatus("Busy");
    EXPECT_FALSE(bar->IsInProgress());
    EXPECT_FALSE(CountingDown(*bar));
    // The parameter is a float: 0.3f widened to double is about 0.300000012, which would not
    // compare equal to the double 0.3.
    EXPECT_DOUBLE_EQ(bar->GetOwnProgress().load(), static_cast<double>(0.3f));
    EXPECT_EQ(bar->GetStatusText(), "Busy");
}

TEST_F(StatusBarControlledTest, ParametersOfTheWrongKindFailTheConstruction)
{
    // Id 9 becomes a data parameter and id 10 a float, each the wrong kind for the position it
    // takes in the cases below.
    generator.params[9].dataSize = 16;
    generator.params[10].name = "Other";
    struct Case
    {
        std::vector<uint32_t> ids;
        const char* error;
    };
    // The first case fails at the progress check; the second passes that one with a proper float
    // and fails at the status check.
    const Case cases[] = {
        {{9}, "StatusBar first param should be a float (Progress)"},
        {{kBoundProgressId, 10}, "StatusBar first param should be data (Status)"},
    };
    for (const Case& c : cases)
    {
        try
        {
            StatusBarControlled<StatusBar> bar("bar", &generator, c.ids, 1000);
            ADD_FAILURE() << c.error;
        }
        catch (const CException& error)
        {
            EXPECT_NE(std::string(error.what()).find(c.error), std::string::npos) << error.what();
        }
    }
    // The controllers belong to the IViewControlled base, which is fully built when the
    // constructor body throws, so its destructor still runs.
    EXPECT_TRUE(generator.live.empty()) << "the partly built binding let its controllers go";
    // Three ids: all bound, the first is the progress.
    StatusBarControlled<StatusBar> three("bar", &generator, {kBoundProgressId, 10, 11}, 1000);
    // Id 10 was refused as the second of two above. Here it passes, because the constructor checks
    // the second kind for exactly two ids.
    EXPECT_EQ(three.GetEntries().size(), 3u);
}

TEST_F(StatusBarControlledTest, ElementWithParamBuildsTheBoundFormAndReportsABadParameter)
{
    generator.params[9].dataSize = 16;
    const auto build = [this](const std::string& element)
    {
        root.ClearRecordedChildren();
        builder = std::make_unique<DeclarativeUI::UIBuilder>(nullptr, nullptr, &root, 0);
        // Has to be set before BuildUI, which creates the bound displays with the generator found
        // in the shared state.
        builder->GetShared().mGenerator = &generator;
        builder->BuildUI(
            folder.Write("main.xml", "<rootnode syntax_version=\"2\"><predefined-styles/><components>" +
                                         element + "</components><actions/></rootnode>"));
        return builder->GetLastError();
    };
    ASSERT_EQ(build(R"(<progressbar title="bar" x="0" y="0" w="200" h="20" param="7" time-to-hide="250"
                                    close-on-hide="1">
                         <multiple_params param="7"/><multiple_params param="8"/>
                       </progressbar>)"),
              "");
    auto* bar = Find<StatusBarControlled<ProgressBar>>("bar");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetHideDelay(), 250);
    // Two entries, not three: the param attribute names id 7 again, but it is ignored once the
    // multiple_params list has ids.
    EXPECT_EQ(bar->GetEntries().size(), 2u);
    SetStatus("Done");
    generator.ChangeFromHost(kBoundProgressId, 1.0f);
    EXPECT_EQ(bar->GetText(), "Done");
    ASSERT_TRUE(CountingDown(*bar));
    bar->timerCallback(IStatusBar::kEndTimer);
    EXPECT_FALSE(bar->isVisible()) << "close-on-hide";

    ASSERT_EQ(build(R"(<statusbar title="plain" x="0" y="0" w="200" h="20"/>)"), "");
    EXPECT_EQ(Find<IViewControlled>("plain"), nullptr) << "no param: the plain bar";

    const std::string error = build(R"(<statusbar title="bad" x="0" y="0" w="200" h="20" param="9"/>)");
    // The exception thrown by the constructor is expected to end up in the builder's last error
    // instead of leaving BuildUI.
    EXPECT_NE(error.find("StatusBar first param should be a float (Progress)"), std::string::npos) << error;
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
