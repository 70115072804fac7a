/*
 * Checks the tooltip managers, their bubble and the parameter text widget by calling the mouse and
 * timer callbacks directly, so that no test waits for real time to pass. A mouse enter registers
 * the hover and shows the text, hand-made refreshes bring later changes to the screen, and an
 * exit, a click or a destroyed widget takes everything down again. The fixtures keep widgets,
 * display and managers as members, and their declaration order matters because the managers hold
 * plain pointers to the display and the widgets. Parameter values come from a fake generator,
 * where 0.5 reads as "50%".
 */
#include "jucebrenviklib/src/toolkit/dialogs/TooltipManager.h"

#include <gtest/gtest.h>

#include "basictools/testing/LogCapture.h"

#include "jucebrenviklib/src/toolkit/DeclarativeUI/AttributeValue.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/AttributesMap.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/IViewControlled.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ParamBindingFixtures.h"
#include "jucebrenviklib/src/toolkit/dialogs/DialogTestFixture.h"
#include "jucebrenviklib/src/toolkit/dialogs/fixtures/TooltipFixtures.h"
#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"
#include "wrapperlib/src/core/GUI/X11Threading.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using DeclarativeUI::SmartComponent;
using testing::BottomBar;
using testing::TextAnswerGenerator;
using testing::TooltipWidget;

// Goes through the attribute map's setter instead of a direct call. The text has to be set before
// AddComponent, because a text manager does not watch a widget that has none.
void SetWidgetTooltipText(SmartComponent& widget, const std::string& text)
{
    widget.GetAttributesMap().GetEntry("tooltip").setter(widget, DeclarativeUI::AttributeValue(text));
}

// A mismatch is recorded without ending the test, so the checks after the picture still run.
void WriteTooltipSnapshot(const juce::Image& image, const char* name)
{
    EXPECT_TRUE(Brenvik::JuceBrenvikLib::testing::MatchesApprovedPicture(image, name));
}

// The manager gets no display here, so these tests look only at registrations and at the settings
// copied to the binding. mJuce comes first because JUCE has to be up before any component or timer
// exists, and has to outlive them.
class ParamTooltipManagerTest : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI mJuce;
    TextAnswerGenerator generator;
    ParamTooltipManager manager;
};

TEST_F(ParamTooltipManagerTest, AddComponentAppliesTheSettingsAndWatchesOnce)
{
    TooltipWidget widget("knob", &generator, 1);
    ParametersAttributes attributes;
    attributes.paramTooltipDesc = false;

    ParamTooltipManager::AddComponent(&widget, widget, &manager, attributes);
    // Popup 2 (absent) keeps the binding's own choice.
    EXPECT_FALSE(widget.IsTooltipPopup());
    EXPECT_FALSE(widget.IsTooltipDesc());
    attributes.paramTooltipPopup = 1;
    // Adding the same widget again still applies the new settings, while the registration and the
    // listener stay single.
    ParamTooltipManager::AddComponent(&widget, widget, &manager, attributes);
    EXPECT_TRUE(widget.IsTooltipPopup());
    ASSERT_EQ(manager.GetRegistrations().size(), 1u);
    EXPECT_EQ(manager.GetRegistrations().at(&widget), &widget);
    EXPECT_EQ(widget.GetListeners().count(&manager), 1u);
}

TEST_F(ParamTooltipManagerTest, WidgetsWithoutTooltipOrManagerAreLeftAlone)
{
    TooltipWidget widget("knob", &generator, 1);
    ParametersAttributes off;
    off.paramTooltip = false;
    // Popup is requested in both attribute sets, so a call that wrongly applied the settings would
    // turn IsTooltipPopup on and fail the check below.
    off.paramTooltipPopup = 1;
    ParamTooltipManager::AddComponent(&widget, widget, &manager, off);
    ParametersAttributes on;
    on.paramTooltipPopup = 1;
    ParamTooltipManager::AddComponent(&widget, widget, nullptr, on);
    EXPECT_FALSE(widget.IsTooltipPopup());
    EXPECT_TRUE(manager.GetRegistrations().empty());
    EXPECT_TRUE(widget.GetListeners().empty());
}

TEST_F(ParamTooltipManagerTest, ADeletedWidgetIsForgotten)
{
    auto widget = std::make_unique<TooltipWidget>("knob", &generator, 1);
    ParamTooltipManager::AddComponent(widget.get(), *widget, &manager, ParametersAttributes{});
    // The registrations are keyed by raw pointer. The entry has to go during the widget's
    // destruction, or a dangling key would remain.
    widget.reset();
    EXPECT_TRUE(manager.GetRegistrations().empty());
}

// A bar with a plain message manager, a Cutoff knob and a text button,
// watched by both managers as the builder sets them up.
class TooltipDisplayTest : public ::testing::Test
{
protected:
    // The knob's right edge, 60 + 50 = 110, and its vertical centre, 100 + 25 = 125, are the
    // numbers the box position is checked against. Only the knob is registered here; a test that
    // needs the button gives it a text and adds it to texts itself.
    TooltipDisplayTest()
    {
        generator.params[1].name = "Cutoff";
        generator.params[1].value = 0.5f;
        knob.setBounds(60, 100, 50, 50);
        button.setBounds(200, 100, 60, 20);
        bar.root.addAndMakeVisible(knob);
        bar.root.addAndMakeVisible(button);
        ParametersAttributes popup;
        popup.paramTooltipPopup = 1;
        ParamTooltipManager::AddComponent(&knob, knob, &params, popup);
    }
    // Detaches the widgets while they and the root are all alive. The members then go in reverse
    // order: the managers first, then the widgets, then the bar.
    ~TooltipDisplayTest() override
    {
        bar.root.removeChildComponent(&knob);
        bar.root.removeChildComponent(&button);
    }

    juce::MouseEvent Event(SmartComponent& component) { return component.MakeSyntheticMouseEvent(); }

    juce::ScopedJuceInitialiser_GUI mJuce;
    TextAnswerGenerator generator;
    BottomBar bar{std::make_unique<MessageManager>("Message Manager")};
    TooltipWidget knob{"knob", &generator, 1};
    SmartComponent button{"button"};
    // Both managers take the raw pointer of the bar's message manager, so bar has to be declared
    // above them.
    ParamTooltipManager params{bar.manager.get()};
    TextTooltipManager texts{bar.manager.get()};
};

TEST_F(TooltipDisplayTest, TheLabelShowsAtOnceAndTheBoxOnlyAtTheFirstRefreshAfterTheDelay)
{
    bar.manager->SetShowDescription(1);
    params.onSmartComponentMouseEnter(&knob, Event(knob));
    EXPECT_EQ(bar.Label(), "Display Cutoff: About Cutoff");
    EXPECT_EQ(*bar.emitted, std::vector<int>({1}));
    EXPECT_TRUE(params.isTimerRunning());
    TooltipComponent& box = bar.manager->GetTooltipBox();
    // Two timers are at work: the manager's 50 ms refresh and the box's own 350 ms reveal delay,
    // started by the mouse enter.
    ASSERT_TRUE(box.isTimerRunning());
    EXPECT_EQ(box.getTimerInterval(), 350);
    EXPECT_FALSE(box.isVisible());

    // Refreshes within the delay leave the box hidden.
    params.timerCallback();
    EXPECT_FALSE(box.isVisible());
    // Ends the reveal delay by hand. This alone does not show the box; it only allows the next
    // refresh to do so.
    box.timerCallback();
    EXPECT_FALSE(box.isVisible());
    params.timerCallback();
    ASSERT_TRUE(box.isVisible());
    EXPECT_EQ(box.GetText(), "50%");
    // Right of the knob, arrow towards it, centred on it.
    EXPECT_EQ(box.getX(), 110 + 5 + 1);
    EXPECT_FALSE(box.IsOnLeft());
    // 125 is the knob's vertical centre, 100 + 50 / 2.
    EXPECT_EQ(box.getBounds().getCentreY(), 125 + 1);
    WriteTooltipSnapshot(bar.root.createComponentSnapshot(bar.root.getLocalBounds()), "BoxBesideKnob");
    // Cropped to the box, so the pixel positions below count from its top left corner.
    const juce::Image image = bar.root.createComponentSnapshot(box.getBounds());
    // The arrow's tip is bubble colour, the corner above it is not.
    EXPECT_EQ(image.getPixelAt(1, box.getHeight() / 2), juce::Colour(0xFF000000u));
    EXPECT_NE(image.getPixelAt(1, 1), juce::Colour(0xFF000000u));

    params.onSmartComponentMouseExit(&knob, Event(knob));
    EXPECT_FALSE(box.isVisible());
    EXPECT_EQ(bar.Label(), "");
    EXPECT_FALSE(params.isTimerRunning());
    EXPECT_EQ(params.GetCurrentComponent(), nullptr);
}

TEST_F(TooltipDisplayTest, DescriptionModesComposeTheBarText)
{
    params.onSmartComponentMouseEnter(&knob, Event(knob));
    const std::pair<int32_t, const char*> cases[] = {
        {0, "Display Cutoff"},
        {1, "Display Cutoff: About Cutoff"},
        {2, "Display Cutoff: 50% [About Cutoff]"},
    };
    for (const auto& [mode, text] : cases)
    {
        bar.manager->SetShowDescription(mode);
        // One refresh is enough to recompose the text; the mouse does not have to enter again
        // after a mode change.
        params.timerCallback();
        EXPECT_EQ(bar.Label(), text) << mode;
    }
    // The widget's names-only flag.
    SignalInfo info;
    ASSERT_TRUE(knob.GetSlot("TooltipDisplayOnlyParamName", info));
    // The slot is stored type-erased, and the cast throws unless the signature matches
    // std::function<void(int)> exactly.
    boost::any_cast<std::function<void(int)>>(info.object)(1);
    params.timerCallback();
    // Mode 2 is still set from the last case of the loop: the flag drops the ": 50%" part and
    // keeps the description in brackets.
    EXPECT_EQ(bar.Label(), "Display Cutoff [About Cutoff]");
    // No parameter tooltip: nothing shows and the bar clears.
    knob.SetTooltipEnabled(false);
    params.timerCallback();
    EXPECT_EQ(bar.Label(), "");
}

TEST_F(TooltipDisplayTest, TextTooltipsGoToTheBarAndDraggingDoesNotStartThem)
{
    SetWidgetTooltipText(button, "Saves the preset");
    texts.AddComponent(&button);
    // The knob has no tooltip text, so this call registers nothing and the count stays at 1.
    texts.AddComponent(&knob);
    EXPECT_EQ(texts.GetRegistrations().size(), 1u);

    texts.onSmartComponentMouseDrag(&button, Event(button));
    EXPECT_FALSE(texts.isTimerRunning());
    texts.onSmartComponentMouseEnter(&button, Event(button));
    EXPECT_EQ(bar.Label(), "Saves the preset");
    texts.onSmartComponentMouseExit(&button, Event(button));
    EXPECT_EQ(bar.Label(), "");

    // With the text box on, the box lists the text in the popup colour.
    bar.manager->SetTextPopupActive(true);
    texts.onSmartComponentMouseEnter(&button, Event(button));
    EXPECT_TRUE(bar.manager->IsPopupPending());
    // Same two steps as for the parameter box: the delay runs out, then a refresh reveals it.
    bar.manager->GetTooltipBox().timerCallback();
    texts.timerCallback();
    EXPECT_TRUE(bar.manager->GetTooltipBox().isVisible());
    EXPECT_EQ(bar.manager->GetTooltipBox().GetText(), "Saves the preset");
}

TEST_F(TooltipDisplayTest, AClickThatOpensAListHidesTheDisplayAndLeavesTheManagerIdle)
{
    class ListWidget : public TooltipWidget
    {
    public:
        using TooltipWidget::TooltipWidget;
        bool HidesTooltipOnClick() const override { return true; }
    };
    ListWidget list("voices", &generator, 1);
    ParamTooltipManager::AddComponent(&list, list, &params, ParametersAttributes{});
    params.onSmartComponentMouseEnter(&list, Event(list));
    EXPECT_EQ(params.GetCurrentComponent(), &list);
    params.onSmartComponentClicked(&list, Event(list));
    EXPECT_EQ(params.GetCurrentComponent(), nullptr);
    EXPECT_FALSE(params.isTimerRunning());
    // The click hides the display component itself, not just its text, which is why it is made
    // visible again before the next click.
    EXPECT_FALSE(bar.manager->isVisible());
    // Any other click shows the tooltip at once.
    bar.manager->setVisible(true);
    // No mouse enter comes first: the current component is null at this point, so the click alone
    // has to set it.
    params.onSmartComponentClicked(&knob, Event(knob));
    EXPECT_EQ(params.GetCurrentComponent(), &knob);
}

TEST_F(TooltipDisplayTest, AWidgetDestroyedWhileItsTooltipShowsLeavesNothingBehind)
{
    auto doomed = std::make_unique<TooltipWidget>("doomed", &generator, 1);
    ParamTooltipManager::AddComponent(doomed.get(), *doomed, &params, ParametersAttributes{});
    params.onSmartComponentMouseEnter(doomed.get(), Event(*doomed));
    EXPECT_NE(bar.Label(), "");
    doomed.reset();
    EXPECT_EQ(bar.Label(), "");
    EXPECT_EQ(params.GetCurrentComponent(), nullptr);
    // A lookup with the cleared current component must not insert a null key, as operator[] on the
    // map would.
    EXPECT_EQ(params.GetRegistrations().count(nullptr), 0u);
    EXPECT_EQ(params.GetRegistrations().size(), 1u);
    // A refresh that arrives after the widget is gone has to cope with a null current component.
    params.timerCallback();
}

TEST_F(TooltipDisplayTest, AnUnregisteredWidgetIsLoggedWithTheFunctionNameOnce)
{
    SmartComponent stray{"stray"};
    Brenvik::testing::LogCapture log;
    params.onSmartComponentMouseEnter(&stray, Event(stray));
    const auto lines = log.Matching("Component stray not found in map, should never happen");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("[timerCallback] Component stray"), std::string::npos) << lines[0];
    EXPECT_EQ(lines[0].find("[timerCallback] [timerCallback]"), std::string::npos) << lines[0];
    EXPECT_EQ(bar.Label(), "");
    // Ends the hover while stray is still alive; as a local it is destroyed before params.
    params.onSmartComponentMouseExit(&stray, Event(stray));
}

// The bubble of "text_tooltip" views, on a clock the test moves.
class TooltipBubbleTest : public ::testing::Test
{
protected:
    TooltipBubbleTest()
    {
        // The plug-in's own handler: on a server without a window manager
        // Xlib's default one ends the process over the bubble's window type.
        WrapperLib::InstallX11ErrorHandler();
        // Hide times are measured on now, so a test moves time by adding to it and then calling
        // the bubble's timerCallback.
        bubble.SetClock([this] { return now; });
        host.setBounds(100, 100, 300, 200);
        host.addToDesktop(0);
        host.setVisible(true);
        button.setBounds(40, 80, 60, 20);
        host.addAndMakeVisible(button);
        SetWidgetTooltipText(button, "Saves the preset");
        texts.AddComponent(&button);
    }
    ~TooltipBubbleTest() override
    {
        host.removeChildComponent(&button);
        WrapperLib::RemoveX11ErrorHandler();
    }

    juce::ScopedJuceInitialiser_GUI mJuce;
    // Declared before bubble, whose clock reads it, so that it outlives the bubble.
    juce::uint32 now = 1000;
    SmartComponent host{"host"};
    SmartComponent button{"button"};
    Tooltip bubble;
    TextTooltipManager texts{&bubble};
};

TEST_F(TooltipBubbleTest, ShownAtOnceHiddenAtTheFirstCheckAfterTheDelay)
{
    texts.onSmartComponentMouseEnter(&button, button.MakeSyntheticMouseEvent());
    ASSERT_TRUE(bubble.isVisible());
    EXPECT_TRUE(bubble.isOnDesktop());
    // Placed beside the button with its arrow towards it.
    const juce::Rectangle<int> target = button.getScreenBounds();
    const juce::Rectangle<int> shown = bubble.getScreenBounds();
    EXPECT_LE(std::abs(shown.getCentreX() - target.getCentreX()), 1);
    EXPECT_LT(std::abs(shown.getCentreY() - target.getCentreY()), shown.getHeight());
    // The image starts fully transparent, so a non-zero alpha further down proves that the bubble
    // painted there.
    juce::Image image(juce::Image::ARGB, bubble.getWidth(), bubble.getHeight(), true);
    {
        juce::Graphics g(image);
        bubble.paintEntireComponent(g, true);
    }
    WriteTooltipSnapshot(image, "Bubble");
    EXPECT_GT(image.getPixelAt(bubble.getWidth() / 2, bubble.getHeight() / 3).getAlpha(), 0);

    // With the clock at 1000 and a delay of 50, the hide is due at 1050. The check at 1040 leaves
    // the bubble up, and the one at 1060 hides it and stops the check timer.
    texts.onSmartComponentMouseExit(&button, button.MakeSyntheticMouseEvent());
    EXPECT_TRUE(bubble.IsHideScheduled());
    EXPECT_EQ(bubble.getTimerInterval(), Tooltip::kCheckPeriodMs);
    now += 40;
    bubble.timerCallback();
    EXPECT_TRUE(bubble.isVisible());
    now += 20;
    bubble.timerCallback();
    EXPECT_FALSE(bubble.isVisible());
    EXPECT_FALSE(bubble.isTimerRunning());
}

TEST_F(TooltipBubbleTest, TheHideStillFiresWhenTheMouseMovesOnAndTheNextRefreshShowsItAgain)
{
    SmartComponent other("other");
    other.setBounds(200, 80, 60, 20);
    host.addAndMakeVisible(other);
    SetWidgetTooltipText(other, "Loads a preset");
    texts.AddComponent(&other);

    texts.onSmartComponentMouseEnter(&button, button.MakeSyntheticMouseEvent());
    texts.onSmartComponentMouseExit(&button, button.MakeSyntheticMouseEvent());
    // Showing the second text does not cancel the hide scheduled for 1050, so the check at 1060
    // still takes the bubble down.
    texts.onSmartComponentMouseEnter(&other, other.MakeSyntheticMouseEvent());
    now += 60;
    bubble.timerCallback();
    EXPECT_FALSE(bubble.isVisible());
    // The manager is still hovering over other, so its next refresh brings the bubble back, now
    // placed at that widget.
    texts.timerCallback();
    EXPECT_TRUE(bubble.isVisible());
    EXPECT_LE(std::abs(bubble.getScreenBounds().getCentreX() - other.getScreenBounds().getCentreX()), 1);
    host.removeChildComponent(&other);
}

TEST_F(TooltipBubbleTest, ContentSizeFollowsTheTextWithItsMargins)
{
    int width = 0;
    int height = 0;
    bubble.ShowText("", &button);
    bubble.getContentSize(width, height);
    // An empty text leaves only the margins, 16 pixels in total on each axis.
    EXPECT_EQ(width, 16);
    EXPECT_EQ(height, 16);
    bubble.ShowText("Short", &button);
    int shortHeight = 0;
    bubble.getContentSize(width, shortHeight);
    std::string words;
    for (int i = 0; i < 40; ++i)
        words += "wrap ";
    bubble.ShowText(words, &button);
    bubble.getContentSize(width, height);
    EXPECT_LE(width, 256 + 16);
    // With a line height of L, the short text measures L + 16, so two lines need 2L + 16, which
    // equals 2 * shortHeight - 16. For L = 14 that is 30 and 44. The check therefore demands at
    // least one wrap.
    EXPECT_GE(height, 2 * shortHeight - 16);
}

class ParamTextDisplayTest : public testing::DialogViewTest
{
protected:
    ParamTextDisplayTest()
    {
        generator.params[7].name = "Cutoff";
        generator.params[7].value = 0.25f;
        generator.params[8].name = "Name";
        generator.params[8].dataSize = 16;
        const std::string name = "Warm Pad";
        generator.params[8].data.assign(name.begin(), name.end());
        // The terminating zero is part of the stored data, 9 bytes of the 16 available, but must
        // not appear in the displayed text.
        generator.params[8].data.push_back(0);
    }
    // generator belongs to this class and is destroyed before the base's members, so the children
    // are cleared while it still exists.
    ~ParamTextDisplayTest() override { root.ClearRecordedChildren(); }

    // Builds a view with a single paramtext and returns the builder's last error, empty on
    // success. Each call clears the previous children first, so a later search for "value" cannot
    // find an old widget.
    std::string BuildDisplay(const std::string& attributes)
    {
        root.ClearRecordedChildren();
        builder = std::make_unique<DeclarativeUI::UIBuilder>(nullptr, nullptr, &root, 0);
        // Has to be set before BuildUI, which creates the widget from this shared data.
        builder->GetShared().mGenerator = &generator;
        builder->BuildUI(
            folder.Write("main.xml", "<rootnode syntax_version=\"2\"><predefined-styles/><components>"
                                     "<paramtext title=\"value\" x=\"0\" y=\"0\" w=\"120\" h=\"20\" " +
                                         attributes + "/></components><actions/></rootnode>"));
        return builder->GetLastError();
    }

    DeclarativeUI::testing::FakeControllerGenerator generator;
};

// The value shows as soon as the view is built, also when the element styles
// its text (which the view XML reads after the widget is made).
TEST_F(ParamTextDisplayTest, ShowsTheCurrentValueOnceBuiltAndFollowsItsChanges)
{
    const struct
    {
        const char* attributes;
        const char* shown;
        const char* why;
    } cases[] = {
        {R"(param="7")", "25%", "numeric, unstyled"},
        {R"(param="7" text-fontsize="12")", "25%", "numeric, styled text"},
        {R"(param="8" text-fontsize="12")", "Warm Pad", "data parameter: its text verbatim"},
    };
    for (const auto& c : cases)
    {
        ASSERT_EQ(BuildDisplay(c.attributes), "") << c.why;
        auto* display = Find(std::string("value"));
        ASSERT_NE(display, nullptr) << c.why;
        EXPECT_EQ(display->GetText(), c.shown) << c.why;
    }
    // The last case left a display bound to parameter 8, so the view is built again for parameter
    // 7.
    ASSERT_EQ(BuildDisplay(R"(param="7" text-fontsize="12")"), "");
    // No refresh is called afterwards: the change notification alone has to update the text.
    generator.ChangeFromHost(7, 0.5f);
    EXPECT_EQ(Find(std::string("value"))->GetText(), "50%");
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
