/*
 * Checks the label, the signal and the tooltip box by driving the managers by hand: timer
 * callbacks are called directly instead of waiting, and engine answers are fed in through a fake
 * generator. The plain tests build a bar around a MessageManager and compare the label text and
 * the recorded 1 and 0 emissions. The controlled tests share a fixture that binds the request and
 * answer parameters, and follow a displayed knob from the request through the answer to the label
 * or the box.
 */
#include "jucebrenviklib/src/toolkit/dialogs/MessageManager.h"

#include <gtest/gtest.h>

#include "basictools/CException.h"
#include "basictools/testing/LogCapture.h"
#include "jucebrenviklib/src/toolkit/dialogs/fixtures/TooltipFixtures.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using testing::BottomBar;
using testing::TextAnswerGenerator;
using testing::TooltipWidget;

constexpr uint32_t kMessageRequestId = 10;
constexpr uint32_t kMessageAnswerId = 11;
constexpr uint32_t kMessageCutoffId = 1;

class MessageManagerTest : public ::testing::Test
{
protected:
    // Sets up JUCE for components and timers. As a member of the base fixture it is built before
    // the members of derived fixtures and destroyed after them.
    juce::ScopedJuceInitialiser_GUI mJuce;
};

TEST_F(MessageManagerTest, ATimedNoticeHoldsTheLabelUntilItExpiresAndClearsTheLinkedManagerToo)
{
    BottomBar main(std::make_unique<MessageManager>("Message Manager"));
    BottomBar slot(std::make_unique<MessageManager>("Message Manager"));
    // The link is one way: the slot's manager shows through the main one, and when its notice
    // expires it also ends the main one's.
    slot.manager->SetLinkedMessageManager(main.manager.get());
    EXPECT_EQ(slot.manager->GetDisplayTarget(), main.manager.get());

    main.manager->ShowTimedMessage("Cutoff Undone !", 2000);
    EXPECT_TRUE(main.manager->isTimerRunning(MessageManager::kNoticeTimer));
    EXPECT_EQ(main.manager->getTimerInterval(MessageManager::kNoticeTimer), 2000);
    // Half a second later the mouse rests on a widget: the notice stays.
    main.manager->ShowTooltipMessage("Cutoff");
    main.manager->ClearTooltip();
    EXPECT_EQ(main.Label(), "Cutoff Undone !");
    // Still a single 1: both the plain text and the clear returned before emitting.
    EXPECT_EQ(*main.emitted, std::vector<int>({1}));

    slot.manager->ShowTimedMessage("Slot notice", 2000);
    // Stands in for the two seconds passing. The callback itself stops the timer, which the next
    // checks rely on.
    main.manager->timerCallback(MessageManager::kNoticeTimer);
    EXPECT_EQ(main.Label(), "");
    EXPECT_FALSE(main.manager->isTimerRunning(MessageManager::kNoticeTimer));
    EXPECT_EQ(*main.emitted, std::vector<int>({1, 0}));
    // The link runs from the slot's manager to the main one, not back.
    EXPECT_EQ(slot.Label(), "Slot notice");
    slot.manager->timerCallback(MessageManager::kNoticeTimer);
    EXPECT_EQ(slot.Label(), "");
    // The second 0 comes through the link. The main manager had nothing left to clear, but it
    // emits on each notice callback.
    EXPECT_EQ(*main.emitted, std::vector<int>({1, 0, 0}));
    // After the notice, texts reach the label again.
    main.manager->ShowTooltipMessage("Resonance");
    EXPECT_EQ(main.Label(), "Resonance");
}

TEST_F(MessageManagerTest, SlotsAndAttributesOfTheBar)
{
    BottomBar bar(std::make_unique<MessageManager>("Message Manager"));
    SignalInfo info;
    ASSERT_TRUE(bar.manager->GetSlot("show-msg-notif", info));
    // any_cast needs the exact std::function type the slot was registered with; another signature
    // throws bad_any_cast.
    boost::any_cast<std::function<void(const std::string&)>>(info.object)("Saved");
    EXPECT_EQ(bar.Label(), "Saved");
    ASSERT_TRUE(bar.manager->GetSlot("ShowDescription", info));
    boost::any_cast<std::function<void(int)>>(info.object)(2);
    EXPECT_EQ(bar.manager->GetShowDescription(), 2);
    ASSERT_TRUE(bar.manager->GetSlot("show-msg-window", info));
    EXPECT_EQ(bar.manager->GetTooltipBox().getName(), "Message Manager_Popup");
}

TEST_F(MessageManagerTest, TheBoxTakesTheScaleAndColoursOfTheManagerBeforeItIsFirstShown)
{
    DeclarativeUI::RenderContext context;
    context.uiScale = 2.0f;
    auto made = std::make_unique<MessageManager>("Message Manager");
    // The context and border colour are set before the bar is built, because the box takes its
    // copy when the manager is updated after loading.
    made->SetRenderContext(&context);
    made->GetBorder().SetColour(juce::Colour(0xFF123456u));
    BottomBar bar(std::move(made));
    TooltipComponent& box = bar.manager->GetTooltipBox();
    // Having no parent shows that the scale of 2 came straight from the manager's context and was
    // not inherited from a container.
    EXPECT_EQ(box.getParentComponent(), nullptr);
    EXPECT_FLOAT_EQ(box.GetScale(), 2.0f);
    EXPECT_EQ(box.GetBorder().GetColour(), juce::Colour(0xFF123456u));
    // Unset on the manager: the drawable model's transparent black.
    EXPECT_EQ(box.GetForeground().GetColour(), juce::Colour(0x00000000u));
}

TEST_F(MessageManagerTest, WithoutASmartComponentParentTheBuildStops)
{
    // A plain juce::Component is a valid JUCE parent, but it fails the cast to SmartComponent,
    // which is the case under test.
    juce::Component plain;
    MessageManager manager("Message Manager");
    plain.addChildComponent(manager);
    try
    {
        manager.UpdateAfterChildrenLoading();
        FAIL() << "no exception";
    }
    catch (const CException& exception)
    {
        EXPECT_STREQ(exception.what(), "The parent component of toplevel Message Manager should be a "
                                       "smartcomponent(src/widgets/MessageManager:66)");
    }
    // Texts go nowhere without the parent, and nothing is emitted.
    const auto emitted = testing::RecordShowingSignal(manager);
    manager.ShowTooltipMessage("text");
    EXPECT_TRUE(emitted->empty());
    plain.removeChildComponent(&manager);
}

// A part of the tooltip box that counts the context notifications it gets.
class ContextCount : public DeclarativeUI::SmartComponent
{
public:
    ContextCount() : SmartComponent("count") {}
    // Counts and does not call the base, since this part has nothing else to set up.
    void OpenGLContextCreated() override { ++created; }
    int created = 0;
};

// A manager made after the OpenGL context came up (a view rebuilt while
// the editor shows) passes the context on to its box at its first render
// pass, once; one told of the context, or built for software painting, does
// not.
TEST_F(MessageManagerTest, TheFirstRenderPassTellsTheBoxOfAContextItMissed)
{
    // The last field is the number of notifications expected after two render passes. In the
    // second row the one call comes from the explicit notification, so the render passes must add
    // none.
    struct Case
    {
        const char* what;
        bool openGL;
        bool toldBefore;
        int created;
    };
    for (const Case& c :
         {Case{"made after the context", true, false, 1}, Case{"told of the context", true, true, 1},
          Case{"software painting", false, false, 0}})
    {
        SCOPED_TRACE(c.what);
        DeclarativeUI::RenderContext context;
        auto made = std::make_unique<MessageManager>("Message Manager");
        made->SetRenderContext(&context);
        made->SetOpenGLEnabled(c.openGL);
        ContextCount count;
        // The counter goes into the box, not the manager, so it counts a notification only if the
        // box was told and passed it on.
        made->GetTooltipBox().addAndMakeVisible(count);
        BottomBar bar(std::move(made));
        if (c.toldBefore)
            bar.manager->OpenGLContextCreated();
        bar.manager->RenderOpenGL({0, 0});
        // The second pass would raise the count to 2 if the manager forgot that it had already
        // passed the context on.
        bar.manager->RenderOpenGL({0, 0});
        EXPECT_EQ(count.created, c.created);
        // The counter is a local that the box does not own, so it is taken out before the bar
        // goes.
        bar.manager->GetTooltipBox().removeChildComponent(&count);
    }
}

// A controlled manager asking the engine through parameters 10 (the id
// asked for) and 11 (the answer), with a Cutoff knob under the mouse.
class MessageManagerControlledTest : public MessageManagerTest
{
protected:
    MessageManagerControlledTest()
    {
        generator.params[kMessageCutoffId].name = "Cutoff";
        generator.params[kMessageCutoffId].value = 0.25f;
        generator.FakeParamOf(kMessageAnswerId);
        auto made = std::make_unique<MessageManagerControlled>("Message Manager", &generator);
        // The order of the ids sets their roles: index 0 is the request, index 1 the answer.
        made->Init({kMessageRequestId, kMessageAnswerId});
        // The raw pointer is taken before the move. It stays valid because the bar then owns the
        // manager.
        manager = made.get();
        bar = std::make_unique<BottomBar>(std::move(made));
        // Text popups are off by default, so with this one off too, answers go to the label
        // instead of the box.
        manager->SetPopupActive(false);
    }

    // Declared first and so destroyed last: the manager and the knob both hold a pointer to the
    // generator.
    TextAnswerGenerator generator;
    MessageManagerControlled* manager = nullptr;
    std::unique_ptr<BottomBar> bar;
    TooltipWidget knob{"knob", &generator, kMessageCutoffId};
};

TEST_F(MessageManagerControlledTest, TheEngineIsAskedEvery20MsAndItsAnswerFillsTheLabel)
{
    bar->manager->ShowTooltipMessage("before");
    manager->SetDisplayedParameter(&knob);
    EXPECT_TRUE(manager->isTimerRunning(MessageManager::kRefreshTimer));
    EXPECT_EQ(manager->getTimerInterval(MessageManager::kRefreshTimer), 20);
    EXPECT_EQ(manager->GetDisplayedValue(), "waitingforengine");
    // Until the answer comes the label keeps what it showed.
    EXPECT_EQ(bar->Label(), "before");

    manager->timerCallback(MessageManager::kRefreshTimer);
    // The id itself travels as the parameter's value, here 1 as 1.0f.
    EXPECT_EQ(generator.params[kMessageRequestId].value, static_cast<float>(kMessageCutoffId));
    generator.Answer(kMessageAnswerId, "12 ms");
    EXPECT_EQ(bar->Label(), "Display Cutoff: 12 ms");

    // Another widget of the same parameter changes nothing.
    TooltipWidget twin("twin", &generator, kMessageCutoffId);
    // The twin has the same parameter id, so the call returns before the value is reset to the
    // placeholder, and the first knob stays the displayed view.
    manager->SetDisplayedParameter(&twin);
    EXPECT_EQ(manager->GetDisplayedValue(), "12 ms");
    EXPECT_EQ(manager->GetDisplayedView(), &knob);

    // Leaving every widget clears the texts and stops asking.
    manager->SetDisplayedParameter(nullptr);
    EXPECT_EQ(manager->GetDisplayedParamId(), -1);
    EXPECT_EQ(manager->GetDisplayedValue(), "");
    EXPECT_FALSE(manager->isTimerRunning(MessageManager::kRefreshTimer));
    EXPECT_EQ(bar->Label(), "");
}

TEST_F(MessageManagerControlledTest, AnswersComposeWithTheTooltipTextByDescriptionMode)
{
    // In the second row the "@" turns into a space and the separator adds another, hence two
    // trailing spaces. In the last row mode 1 writes no answer to the label and lets the plain
    // tooltip through.
    struct Case
    {
        int32_t mode;
        const char* answer;
        const char* tooltip;
        const char* label;
    };
    const Case cases[] = {
        {0, "12 ms@", "tip", "12 ms, tip"},
        {0, "12 ms@", "", "12 ms  "},
        {2, "12 ms", "tip", "Display Cutoff: 12 ms [tip]"},
        {2, "12 ms", "", "Display Cutoff: 12 ms"},
        // A parameter's text keeps the label against plain texts.
        {0, "12 ms", "tip", "Display Cutoff: 12 ms"},
        {1, "12 ms", "tip", "tip"},
    };
    for (const Case& c : cases)
    {
        // Without this reset, displaying the same knob again would return early and carry the
        // previous row's answer over. It also empties the label, so each result comes from its own
        // row.
        manager->SetDisplayedParameter(nullptr);
        manager->SetShowDescription(c.mode);
        manager->SetDisplayedParameter(&knob);
        generator.Answer(kMessageAnswerId, c.answer);
        manager->ShowTooltipMessage(c.tooltip);
        EXPECT_EQ(bar->Label(), c.label) << c.mode << " " << c.answer << " " << c.tooltip;
    }
}

TEST_F(MessageManagerControlledTest, WithPopupsOnTheAnswerGoesToTheBoxAndTheNameToTheLabel)
{
    manager->SetPopupActive(true);
    // Without the pending flag ShowTooltipPopup returns at once and the box stays hidden.
    manager->SetPopupPending(true);
    knob.setBounds(20, 20, 40, 40);
    bar->root.addAndMakeVisible(knob);
    manager->AnchorTooltipPopup(&knob);
    manager->SetDisplayedParameter(&knob);
    generator.Answer(kMessageAnswerId, "1.2 kHz");
    // The value is in the box, so the label carries the name alone, without a colon.
    EXPECT_EQ(bar->Label(), "Display Cutoff");
    TooltipComponent& box = manager->GetTooltipBox();
    EXPECT_TRUE(box.isVisible());
    // No tooltip root was named, so the box has joined the root component.
    EXPECT_EQ(box.getParentComponent(), &bar->root);
    EXPECT_EQ(box.GetText(), "1.2 kHz");
    bar->root.removeChildComponent(&knob);
}

TEST_F(MessageManagerControlledTest, AWidgetGoneWhileDisplayedIsDropped)
{
    auto gone = std::make_unique<TooltipWidget>("gone", &generator, kMessageCutoffId);
    manager->SetDisplayedParameter(gone.get());
    // The manager still holds the raw view pointer at this point. The next tick has to notice the
    // deleted component before it uses that pointer.
    gone.reset();
    manager->timerCallback(MessageManager::kRefreshTimer);
    EXPECT_EQ(manager->GetDisplayedView(), nullptr);
    EXPECT_FALSE(manager->isTimerRunning(MessageManager::kRefreshTimer));
}

TEST_F(MessageManagerControlledTest, AnIdAFloatCannotCarryIsNotSent)
{
    // 16777217 is the first whole number a float cannot hold; it would round to 16777216.
    constexpr uint32_t kHugeId = (1u << 24) + 1u;
    generator.params[kHugeId].name = "Huge";
    TooltipWidget huge("huge", &generator, kHugeId);
    Brenvik::testing::LogCapture log({"gui"});
    manager->SetDisplayedParameter(&huge);
    manager->timerCallback(MessageManager::kRefreshTimer);
    // The request is still written, but with -1 in place of the rounded id.
    EXPECT_EQ(generator.params[kMessageRequestId].value, -1.0f);
    EXPECT_FALSE(log.Matching("cannot be asked for its description").empty());
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
