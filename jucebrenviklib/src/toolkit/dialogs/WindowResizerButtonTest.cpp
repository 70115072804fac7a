/*
 * Checks that resizer buttons change the editor's size by their steps and restore it exactly,
 * whether a click, a direct toggle or a parameter change switches them. Some tests construct the
 * buttons themselves and pass them through the fixture's Add, which performs the load step; others
 * let the builder create them from XML and then select resolutions. Results are read as the shown
 * size of the shared view. Timer ticks are called by hand, so no test waits for the message loop.
 */
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>

#include "jucebrenviklib/src/model/Midi/IMidiAssignmentManager.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilder.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ViewComp.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/NamedParamBuilder.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ParamBindingFixtures.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ViewFixtures.h"
#include "jucebrenviklib/src/toolkit/dialogs/WindowResizerButton.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using DeclarativeUI::ViewComp;

// The recorded call "set 12=0 n" further down contains this number, so the two change together.
constexpr uint32_t kResizerParamId = 12;

// An editor root of 1200 x 700 at a scale, and resizers placed in it.
class WindowResizerTest : public ::testing::Test
{
protected:
    WindowResizerTest()
    {
        view.setBounds(0, 0, 1200, 700);
        // Needed besides the bounds, since a resizer computes the new height from the requested
        // height and not from the current one.
        view.SetRequestedHeight(700);
        generator.params[kResizerParamId].name = "Panel";
    }
    // What the builder made reads the model: it goes first.
    ~WindowResizerTest() override { view.ClearRecordedChildren(); }

    // Puts the button in the view and hands it the render context before the load step, so that a
    // button that is already on finds its root at once. With inTree false it has no root, and a
    // resize stays pending.
    template <typename Resizer> Resizer& Add(std::unique_ptr<Resizer> button, bool inTree = true)
    {
        // Taken before the pointer moves into owned; the object itself stays where it is.
        Resizer& made = *button;
        made.setBounds(0, 0, 20, 20);
        if (inTree)
        {
            view.addAndMakeVisible(made);
            made.InheritRenderContext();
        }
        owned.push_back(std::move(button));
        made.InitAfterAllGUILoaded(builder.GetShared());
        return made;
    }

    WindowResizerButton& AddPlain(int width, int height, bool inTree = true)
    {
        ResizerAttributes steps;
        steps.widthStep = width;
        steps.heightStep = height;
        return Add(std::make_unique<WindowResizerButton>("resizer", steps), inTree);
    }

    // As the host sees the editor: its zoom included.
    juce::Point<int> Size() const { return view.GetShownSize(); }

    // Sends press and release to the component directly, without a window or a real mouse.
    static void Click(DeclarativeUI::SmartComponent& target)
    {
        const juce::MouseEvent event = target.MakeSyntheticMouseEvent();
        target.mouseDown(event);
        target.mouseUp(event);
    }

    // Declared first, so it is destroyed last and the toolkit outlives the components below.
    juce::ScopedJuceInitialiser_GUI mJuce;
    DeclarativeUI::testing::ViewFolder folder;
    ViewComp view{"View Component"};
    DeclarativeUI::testing::FakeControllerGenerator generator;
    DeclarativeUI::testing::NamedParamBuilder builder{view, generator, {{"Panel", kResizerParamId}}};
    // Declared last, so the buttons go before the view, generator and builder they work with.
    std::vector<std::unique_ptr<DeclarativeUI::SmartComponent>> owned;
};

TEST_F(WindowResizerTest, StepsScaleWithTheEditorAndOnAndOffCancel)
{
    struct Case
    {
        float scale;
        int widthStep;
        int heightStep;
        juce::Point<int> grown;
    };
    // The first case adds 300 * 1.5 = 450 to 1200. The second floors 3 * 1.25 = 3.75 to 3. The
    // third has a negative step, so being on makes the editor narrower while it gets taller.
    const Case cases[] = {
        {1.5f, 300, 0, {1650, 700}},
        {1.25f, 3, 3, {1203, 703}},
        {1.0f, -100, 50, {1100, 750}},
    };
    for (const Case& c : cases)
    {
        // Each case starts from the same size, so an error in one does not carry over to the next.
        view.setBounds(0, 0, 1200, 700);
        view.SetRequestedHeight(700);
        view.GetDrawingContext().uiScale = c.scale;
        WindowResizerButton& button = AddPlain(c.widthStep, c.heightStep);
        EXPECT_EQ(Size(), juce::Point<int>(1200, 700)) << "an off button leaves the editor";
        Click(button);
        EXPECT_TRUE(button.IsResizerOn());
        EXPECT_EQ(Size(), c.grown) << c.scale;
        Click(button);
        EXPECT_EQ(Size(), juce::Point<int>(1200, 700)) << c.scale;
        // The fixture still owns the button; it merely leaves the view before the next case adds
        // its own at the same place.
        view.removeChildComponent(&button);
    }
}

TEST_F(WindowResizerTest, WithoutRootViewTheResizeWaitsAndNeverShrinksAnUngrownEditor)
{
    WindowResizerButton& button = AddPlain(100, 40, false);
    // The load step has already run, so this toggle reaches FollowState, which finds no root and
    // starts the retry timer.
    button.SetToggleState(true);
    EXPECT_TRUE(button.IsResizePending());
    EXPECT_EQ(button.getTimerInterval(), IWindowResizer::kRetryIntervalMs);
    button.timerCallback();
    EXPECT_TRUE(button.IsResizePending()) << "still no root view";

    view.addAndMakeVisible(button);
    button.InheritRenderContext();
    // The first tick with a root in reach applies the whole step, 1200 + 100 by 700 + 40, and ends
    // the waiting.
    button.timerCallback();
    EXPECT_EQ(Size(), juce::Point<int>(1300, 740));
    EXPECT_FALSE(button.IsResizePending());
    EXPECT_FALSE(button.isTimerRunning()) << "done: the retry stops";

    // On then off before the root exists: nothing to undo.
    WindowResizerButton& early = AddPlain(100, 40, false);
    early.SetToggleState(true);
    // Turning it off returns to the applied state, which is still off, so the pending flag is
    // cleared and the tick below has nothing to do.
    early.SetToggleState(false);
    view.addAndMakeVisible(early);
    early.InheritRenderContext();
    early.timerCallback();
    EXPECT_EQ(Size(), juce::Point<int>(1300, 740));
    EXPECT_FALSE(early.isTimerRunning());
}

TEST_F(WindowResizerTest, ButtonOnAtLoadGrowsOnceAndEachResolutionReappliesIt)
{
    const std::string main =
        folder.Write("main.xml", R"(<rootnode syntax_version="2"><predefined-styles/><components>
            <windowresizerbutton title="Panel Resizer" x="0" y="0" w="20" h="20" width-resize="200" height-resize="30*2"/>
          </components><actions/></rootnode>)");
    builder.BuildUI(main);
    ASSERT_EQ(builder.GetLastError(), "");
    builder.Resolutions().SetResolutions({{"100%", "100/", 1000, 600}, {"150%", "150/", 1500, 900}});
    ASSERT_EQ(builder.Resolutions().GetWindowResizers().size(), 1u);
    auto* button =
        dynamic_cast<WindowResizerButton*>(builder.Resolutions().GetWindowResizers()[0].getComponent());
    ASSERT_NE(button, nullptr);
    // The steps are numbers by now: the expression 30*2 was evaluated to 60 when the element was
    // read.
    EXPECT_EQ(button->widthStep, 200);
    EXPECT_EQ(button->heightStep, 60);

    builder.SetResolution("150%");
    ASSERT_EQ(Size(), juce::Point<int>(1500, 900));
    // At 1500 x 900 the steps count in full: 200 wider and 60 taller.
    button->SetToggleState(true);
    EXPECT_EQ(Size(), juce::Point<int>(1700, 960));
    // The new size resets the root; the resizer adds its share again.
    builder.SetResolution("100%");
    // 1000 is two thirds of 1500, and the steps shrink with it: 200 becomes 133 and 60 becomes 40.
    EXPECT_EQ(Size(), juce::Point<int>(1000 + 133, 600 + 40));
    // Takes away the 133 and 40 that were added at this resolution, not the 200 and 60 of the
    // earlier one, so the size is exact again.
    button->SetToggleState(false);
    EXPECT_EQ(Size(), juce::Point<int>(1000, 600));
}

TEST_F(WindowResizerTest, BuiltResizersShowTheirStateWithTheButtonsToggleLook)
{
    const std::string main =
        folder.Write("main.xml", R"(<rootnode syntax_version="2"><predefined-styles/><components>
            <windowresizerbutton title="Plain Resizer" x="0" y="0" w="20" h="20" width-resize="100"
                                 text="More" text-active="Less"/>
            <windowresizerbuttoncontrolled title="Bound Resizer" x="30" y="0" w="20" h="20"
                                           height-resize="50" param="Panel" text="Open" text-active="Close"/>
          </components><actions/></rootnode>)");
    builder.BuildUI(main);
    ASSERT_EQ(builder.GetLastError(), "");
    builder.Resolutions().SetResolutions({{"100%", "100/", 1000, 600}});
    builder.SetResolution("100%");
    const auto find = [&](const char* name) { return builder.GetShared().mComponents.at(name); };
    auto* plain = dynamic_cast<WindowResizerButton*>(find("Plain Resizer"));
    auto* bound = dynamic_cast<WindowResizerButtonControlled*>(find("Bound Resizer"));
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(bound, nullptr);
    EXPECT_EQ(plain->GetText(), "More");
    EXPECT_EQ(bound->GetText(), "Open");

    // The two resizers act on different dimensions, which shows whose step is applied: the plain
    // one adds 100 to the width, the bound one 50 to the height.
    Click(*plain);
    EXPECT_TRUE(plain->GetToggleState());
    EXPECT_EQ(plain->GetText(), "Less");
    EXPECT_EQ(Size(), juce::Point<int>(1100, 600));

    generator.ChangeFromHost(kResizerParamId, 1.0f);
    EXPECT_TRUE(bound->GetToggleState());
    EXPECT_EQ(bound->GetText(), "Close");
    EXPECT_EQ(Size(), juce::Point<int>(1100, 650));
    // A bound resizer is a parameter-bound button: it shows MIDI learn.
    BasicMidiAssignmentManager manager;
    bound->GetMidiAssignable(-1).SetManager(&manager);
    bound->GetMidiAssignable(-1).SetLearnModeOn(true);
    // The button is 20 x 20, so this samples the pixel at its centre.
    const juce::Colour learning =
        bound->createComponentSnapshot(bound->getLocalBounds(), true, 1.0f).getPixelAt(10, 10);
    // Unpremultiplied pixels round by a step.
    EXPECT_NEAR(learning.getAlpha(), 0x80, 1);
    EXPECT_NEAR(learning.getRed(), juce::Colours::blueviolet.getRed(), 2);
    EXPECT_NEAR(learning.getBlue(), juce::Colours::blueviolet.getBlue(), 2);
    bound->GetMidiAssignable(-1).SetLearnModeOn(false);

    // Each resizer remembers its own applied state, so switching this one off takes back its 100
    // of width and leaves the 50 of height from the other.
    Click(*plain);
    EXPECT_EQ(plain->GetText(), "More");
    EXPECT_EQ(Size(), juce::Point<int>(1000, 650));
}

TEST_F(WindowResizerTest, BoundResizerFollowsItsParameterFromHostAndToggle)
{
    ResizerAttributes steps;
    steps.widthStep = 300;
    view.GetDrawingContext().uiScale = 1.0f;
    auto made =
        std::make_unique<WindowResizerButtonControlled>("resizer", steps, &generator, kResizerParamId);
    WindowResizerButtonControlled& button = *made;
    Add(std::move(made));
    generator.ChangeFromHost(kResizerParamId, 1.0f);
    EXPECT_EQ(Size(), juce::Point<int>(1500, 700));
    // The parameter reports on again, but the applied state already matches, so the size stays.
    generator.ChangeFromHost(kResizerParamId, 1.0f);
    EXPECT_EQ(Size(), juce::Point<int>(1500, 700)) << "the same state twice resizes once";
    // Emptied so that the list compared below holds just what the next toggle sends.
    generator.calls.clear();
    // What a click does once the parameter's controller leaves it the press.
    button.SetToggleState(false);
    EXPECT_EQ(generator.calls, std::vector<std::string>{"set 12=0 n"});
    EXPECT_FALSE(button.IsResizerOn());
    EXPECT_EQ(Size(), juce::Point<int>(1200, 700));

    // A parameter already on when the editor opens grows it once.
    generator.params[kResizerParamId].value = 1.0f;
    // Writing the field directly notifies nobody, so the first button stays off and the 300 gained
    // below come from the second one alone.
    auto second =
        std::make_unique<WindowResizerButtonControlled>("second", steps, &generator, kResizerParamId);
    EXPECT_EQ(Size(), juce::Point<int>(1200, 700)) << "not before the view is loaded";
    Add(std::move(second));
    EXPECT_EQ(Size(), juce::Point<int>(1500, 700));
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
