/*
 * Builds selectors from generated XML and drives them with mouse events, parameter changes and
 * timer ticks called by hand, then checks parameter values, row colours, image names and announced
 * statuses. Build must run first in a test: it fills the model, writes the view file, finds the
 * selector and starts recording its status signal. The helpers read rows through that selector, so
 * they need a build that succeeded.
 */
#include "jucebrenviklib/src/toolkit/widgets/controls/PartialSelector.h"

#include <string>
#include <utility>
#include <vector>

#include <boost/any.hpp>
#include <gtest/gtest.h>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ViewFixtures.h"
#include "jucebrenviklib/src/toolkit/actions/layout/ComponentFlasher.h"
#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/DesktopMouseTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/controls/DiscreteControllerTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// The groups start 20 ids apart, so a selector may have at most 20 partials before its selection
// ids run into the disable group.
constexpr uint32_t kPartialActive = 20;
constexpr uint32_t kPartialSelected = 21;
constexpr uint32_t kPartialDisabled = 41;
constexpr uint32_t kPartialExclusive = 61;
// Four distinct opaque colours, the same values as in the XML text below, so a fill identifies the
// state that produced it.
constexpr juce::uint32 kPartialIdle = 0xFF303030u;
constexpr juce::uint32 kPartialHover = 0xFF505050u;
constexpr juce::uint32 kPartialChosen = 0xFF4080FFu;
constexpr juce::uint32 kPartialLit = 0xFFFF8000u;

const char* const kPartialColours =
    R"(partial-default-color="0xff303030" partial-hover-color="0xff505050" )"
    R"(partial-selected-color="0xff4080ff" partial-active-color="0xffff8000")";

// A selector "P" of n bars 36 x 20, 40 apart, P_Item_1 .. P_Item_n, over
// the active partial (20, items + 1 values), the selections (21 ..), the
// disable group (41 ..) and the exclusive group (61 ..); the list's choice
// reaches the selector through the view's connection.
class PartialSelectorTest : public ::testing::Test
{
protected:
    // 480 wide holds 12 bars at 40 each, the largest count built here.
    PartialSelectorTest() { root.setBounds(0, 0, 480, 20); }
    // Runs while the model and the builder still exist, so the built components are cleared before
    // the objects they were built with.
    ~PartialSelectorTest() override { root.ClearRecordedChildren(); }

    // Returns the builder's last error, empty on success. The groups count cuts the parameter list
    // short: 1 leaves only the selections after the active partial, and 0 not even those. A
    // negative activeItems means one item per partial plus "None".
    std::string Build(uint32_t n, const std::string& attributes, int groups = 3, int activeItems = -1)
    {
        std::vector<std::string> items{"None"};
        // "None" is already in the list, so counting from 1 gives exactly the wanted number: n = 4
        // yields None, 1, 2, 3, 4.
        for (uint32_t i = 1; i < static_cast<uint32_t>(activeItems < 0 ? n + 1 : activeItems); ++i)
            items.push_back(std::to_string(i));
        model.params[kPartialActive] = {"A", items, 0.0f, 0.0f, 0, {}};
        std::string params = R"(<multiple_params param="A"/>)";
        const uint32_t firsts[] = {kPartialSelected, kPartialDisabled, kPartialExclusive};
        const char* prefixes[] = {"S", "D", "X"};
        // The order of these elements is the order of the parameter positions: each group must be
        // complete before the next begins.
        for (int g = 0; g < groups; ++g)
            for (uint32_t i = 0; i < n; ++i)
            {
                const std::string name = prefixes[g] + std::to_string(i);
                model.params[firsts[g] + i] = {name, {}, 0.0f, 0.0f, 0, {}};
                params += "<multiple_params param=\"" + name + "\"/>";
            }
        std::string rows;
        for (uint32_t k = 1; k <= n; ++k)
            rows += "<smartcomponent title=\"P_Item_" + std::to_string(k) + "\" x=\"" +
                    std::to_string(40 * (k - 1)) + "\" y=\"0\" w=\"36\" h=\"20\" corner-size=\"4\"/>";
        const std::string main = folder.Write(
            "main.xml",
            "<rootnode syntax_version=\"2\"><components><partialselector title=\"P\" x=\"0\" y=\"0\" w=\"" +
                std::to_string(40 * n) + "\" h=\"20\" nb-partial=\"" + std::to_string(n) + "\" " +
                attributes + ">" + params + rows +
                "</partialselector></components><actions><connect src=\"P\" "
                "signal=\"SCList_LastActive\" dest=\"P\" slot=\"PartialSelect_LastActive\"/>"
                "</actions></rootnode>");
        // Reset before building, so a refused description leaves it null instead of pointing at
        // the selector of an earlier build.
        selector = nullptr;
        root.ClearRecordedChildren();
        builder.GetShared().mComponents.clear();
        builder.SetLastError({});
        builder.BuildUI(main);
        selector = dynamic_cast<PartialSelector*>(builder.FindComponent("P"));
        // The signal is connected only after the view is built, so statuses announced during
        // loading are not recorded; this drops those of an earlier build.
        statuses.clear();
        if (selector != nullptr)
        {
            SignalInfo info;
            EXPECT_TRUE(selector->GetSignal("PartialSelect_ItemStatus", info));
            // The cast must name the exact signal type that was registered, otherwise any_cast
            // throws.
            boost::any_cast<boost::signals2::signal<void(int, int)>*>(info.object)
                ->connect([this](int i, int status) { statuses.emplace_back(i, status); });
        }
        return builder.GetLastError();
    }

    DeclarativeUI::SmartComponent& Row(size_t i) const { return *selector->GetRows()[i]; }
    juce::uint32 Fill(size_t i) const { return Row(i).GetBackground().GetColour().getARGB(); }
    std::vector<float> Selection(uint32_t n) const
    {
        std::vector<float> values;
        for (uint32_t i = 0; i < n; ++i)
            values.push_back(model.params.at(kPartialSelected + i).value);
        return values;
    }
    // The file name of row i's image.
    std::string Image(size_t i) const
    {
        return juce::File(Row(i).GetImagePath()).getFileName().toStdString();
    }
    // Searches from the newest entry, since a partial may be announced several times for one
    // action. The -1 for never announced is not a Status value.
    int LastStatus(int i) const
    {
        for (auto it = statuses.rbegin(); it != statuses.rend(); ++it)
            if (it->first == i)
                return it->second;
        return -1;
    }
    // All files share the same blank picture, because the tests tell images apart by name and not
    // by content.
    void WriteImages(uint32_t n)
    {
        juce::Image image(juce::Image::ARGB, 40, 20, true, juce::SoftwareImageType());
        juce::MemoryOutputStream stream;
        juce::PNGImageFormat().writeImageToStream(image, stream);
        const std::string bytes(static_cast<const char*>(stream.getData()), stream.getDataSize());
        for (uint32_t k = 1; k <= n; ++k)
            for (const char* suffix : {"idle", "sel", "off", "on"})
                folder.Write(std::to_string(k) + suffix + ".png", bytes);
    }

    // The order matters: members are destroyed in reverse, so JUCE outlives the components, and
    // the root and the model outlive the builder and the mouse that refer to them.
    juce::ScopedJuceInitialiser_GUI mJuce;
    DeclarativeUI::testing::ViewFolder folder;
    SliderTesting::DiscreteGestureControllerGenerator model;
    DeclarativeUI::SmartComponent root{"root"};
    SliderTesting::ModelViewBuilder builder{root, model};
    PartialSelector* selector = nullptr;
    std::vector<std::pair<int, int>> statuses;
    testing::DesktopMouse mouse{root};
};

TEST_F(PartialSelectorTest, ClicksChooseTheActivePartialAndTheSelectionInColours)
{
    ASSERT_EQ(Build(4, kPartialColours), "");
    ASSERT_NE(selector, nullptr);
    EXPECT_FALSE(selector->getWantsKeyboardFocus());
    EXPECT_FLOAT_EQ(model.params[kPartialActive].value, 0.0f);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(Fill(i), kPartialIdle) << i;

    // A click on the third bar makes partial 2 the active one.
    mouse.Click({100.0f, 10.0f});
    // Partial 2 is item 3 of the five items 0 to 4, hence 3 / 4.
    EXPECT_FLOAT_EQ(model.params[kPartialActive].value, 3.0f / 4.0f);
    EXPECT_EQ(Selection(4), (std::vector<float>{0.0f, 0.0f, 1.0f, 0.0f}));
    EXPECT_EQ(Fill(2), kPartialLit);
    EXPECT_EQ(LastStatus(2), PartialSelector::kActive);

    // Shift adds the range to the selection; the active one stays.
    mouse.Click({20.0f, 10.0f}, testing::DesktopMouse::kLeft,
                juce::ModifierKeys(juce::ModifierKeys::shiftModifier));
    EXPECT_FLOAT_EQ(model.params[kPartialActive].value, 3.0f / 4.0f);
    // x = 20 lies on the first bar, so the range runs from there to partial 2, and all three
    // selection parameters are rewritten.
    EXPECT_EQ(Selection(4), (std::vector<float>{1.0f, 1.0f, 1.0f, 0.0f}));
    EXPECT_EQ(Fill(0), kPartialChosen);
    EXPECT_EQ(Fill(1), kPartialChosen);
    EXPECT_EQ(LastStatus(0), PartialSelector::kSelected);

    // Hovering an idle bar shows it; leaving restores it.
    mouse.Send({140.0f, 10.0f}, {});
    EXPECT_EQ(Fill(3), kPartialHover);
    EXPECT_EQ(LastStatus(3), PartialSelector::kHovered);
    juce::Image picture = selector->createComponentSnapshot(selector->getLocalBounds(), true, 1.0f);
    EXPECT_TRUE(testing::MatchesApprovedPicture(picture, "chosen"));
    mouse.Send({140.0f, 40.0f}, {});
    EXPECT_EQ(Fill(3), kPartialIdle);
    EXPECT_EQ(LastStatus(3), PartialSelector::kIdle);

    // A disabled partial takes no hover.
    model.ChangeFromHost(kPartialDisabled + 3, 1.0f);
    mouse.Send({140.0f, 10.0f}, {});
    // With colours a disabled bar looks idle and reports kIdle, so the missing hover is the only
    // visible sign.
    EXPECT_EQ(Fill(3), kPartialIdle);
    EXPECT_EQ(LastStatus(3), PartialSelector::kIdle);
}

// Thirteen items for twelve partials put item k at k / 12. The single group also shows that the
// selector works without disable and exclusive parameters.
TEST_F(PartialSelectorTest, TheActiveParameterTakesTheItemOfThePartial)
{
    ASSERT_EQ(Build(12, kPartialColours, 1, 13), "");
    ASSERT_NE(selector, nullptr);
    struct Case
    {
        int partial;
        float value;
    };
    // Partials beyond the count, or below -1, are ignored.
    const Case cases[] = {{4, 5.0f / 12.0f}, {-1, 0.0f}, {11, 1.0f}, {12, 1.0f}, {-5, 1.0f}};
    for (const Case& c : cases)
    {
        selector->SetLastActive(c.partial);
        EXPECT_FLOAT_EQ(model.params[kPartialActive].value, c.value) << c.partial;
    }
    // The host's choice shows.
    model.ChangeFromHost(kPartialActive, 2.0f / 12.0f);
    // 2 / 12 is item 2, which is partial 1 counted from zero.
    EXPECT_EQ(LastStatus(1), PartialSelector::kActive);
}

TEST_F(PartialSelectorTest, ImagesFollowTheExclusiveGroupAndBlinkOnRequest)
{
    WriteImages(4);
    ASSERT_EQ(Build(4, R"(partial-img-path="." partial-default-img="idle" partial-selected-img="sel" )"
                       R"(partial-disabled-img="off" partial-active-img="on")"),
              "");
    ASSERT_NE(selector, nullptr);
    EXPECT_EQ(Image(1), "2idle.png");

    // While one partial is exclusive, the others show disabled.
    model.ChangeFromHost(kPartialExclusive + 1, 1.0f);
    // Partial 1 is itself exclusive, so it stays available and keeps its idle image while its
    // neighbours switch to disabled.
    EXPECT_TRUE(selector->IsAnyExclusive());
    EXPECT_EQ(Image(0), "1off.png");
    EXPECT_EQ(Image(1), "2idle.png");
    EXPECT_EQ(Image(3), "4off.png");
    model.ChangeFromHost(kPartialExclusive + 1, 0.0f);
    EXPECT_FALSE(selector->IsAnyExclusive());
    EXPECT_EQ(Image(0), "1idle.png");
    // No partial is exclusive any more, which is the condition for the disable value to count.
    model.ChangeFromHost(kPartialDisabled + 2, 1.0f);
    EXPECT_EQ(Image(2), "3off.png") << "the disable group";

    // Blink: disabled and active twice at 200 ms, then the normal image.
    const auto slot = [&](const char* name)
    {
        SignalInfo info;
        EXPECT_TRUE(selector->GetSlot(name, info)) << name;
        return info.object;
    };
    // Going through the registered slot rather than the method also checks its name and its
    // signature.
    boost::any_cast<std::function<void(int)>>(slot("PartialSelect_Blink"))(3);
    ASSERT_TRUE(selector->isTimerRunning());
    EXPECT_EQ(selector->getTimerInterval(), 200);
    std::vector<std::string> shown;
    // Ticks are called directly, so the test need not wait for the timer. The interval is still
    // read from it, which is why it has to be running.
    for (int tick = 0; tick < 5; ++tick)
    {
        selector->timerCallback();
        shown.push_back(Image(3));
    }
    // Time left per tick is 800, 600, 400, 200 and 0: multiples of 400 show the disabled image,
    // the other two the active one, and the fifth tick restores idle and stops the timer.
    EXPECT_EQ(shown, (std::vector<std::string>{"4off.png", "4on.png", "4off.png", "4on.png", "4idle.png"}));
    EXPECT_FALSE(selector->isTimerRunning());

    // The active partial blinks at 300 ms; without one nothing blinks, nor
    // does a partial outside the row.
    const auto blinkActive = boost::any_cast<std::function<void()>>(slot("PartialSelect_BlinkActive"));
    // The active parameter is still 0, so this finds no partial to blink.
    blinkActive();
    boost::any_cast<std::function<void(int)>>(slot("PartialSelect_Blink"))(12);
    boost::any_cast<std::function<void(int)>>(slot("PartialSelect_Blink"))(-1);
    EXPECT_FALSE(selector->isTimerRunning());
    // x = 60 is on the second bar, which makes partial 1 active for the blink that follows.
    mouse.Click({60.0f, 10.0f});
    EXPECT_EQ(Image(1), "2on.png");
    blinkActive();
    EXPECT_EQ(selector->getTimerInterval(), 300);
    shown.clear();
    for (int tick = 0; tick < 4; ++tick)
    {
        selector->timerCallback();
        shown.push_back(Image(1));
    }
    // Time left is 900, 600, 300 and 0. Only 600 is a multiple of 600, so the disabled image comes
    // second. The last "2on.png" is no blink phase but the normal image of an active partial.
    EXPECT_EQ(shown, (std::vector<std::string>{"2on.png", "2off.png", "2on.png", "2on.png"}));
}

TEST_F(PartialSelectorTest, FlashingBlinksGoThroughTheFlasher)
{
    ASSERT_EQ(Build(4, std::string(kPartialColours) + R"( flash-partial="true")", 1), "");
    ASSERT_NE(selector, nullptr);
    ASSERT_NE(selector->GetFlasher(), nullptr);
    EXPECT_EQ(selector->GetFlasher()->GetEntries().size(), 4u);
    selector->Blink(2);
    selector->timerCallback();
    // One tick must start a flash for the blinking row and leave the others alone.
    EXPECT_TRUE(selector->GetFlasher()->GetEntries().at(&Row(2)).active);
    EXPECT_FALSE(selector->GetFlasher()->GetEntries().at(&Row(0)).active);
}

TEST_F(PartialSelectorTest, BadDescriptionsAreRefused)
{
    struct Case
    {
        std::string attributes;
        int groups;
        std::string error;
    };
    // The first two are refused while Create reads the attributes, the third by the constructor,
    // which gets only the active parameter and no selections.
    const Case cases[] = {
        {R"(partial-img-path=".")", 1, "Partial Editor - Missing default image suffix"},
        {R"(uses-alphas="maybe")", 1, "uses-alphas"},
        {"", 0, "needs the active partial and 4 selection parameters"},
    };
    for (const Case& c : cases)
    {
        const std::string error = Build(4, c.attributes, c.groups);
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        EXPECT_EQ(selector, nullptr) << c.error;
    }
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
