/*
 * Drives the selector through real widgets: each test lays out a row or column, builds the
 * selector from an XML fragment, and sends mouse events straight to the pressed widget. The events
 * keep coming from that widget while their positions move over its neighbours, as in a real drag.
 * Results are read from toggle states, parameter values, open gestures and GetDragValue. The
 * fixture supplies the button row and the shared component table, in which the slider tests
 * register parents of their own. The last test checks the error messages for faulty descriptions.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ViewFixtures.h"
#include "jucebrenviklib/src/toolkit/actions/ClickAndDragSelector.h"
#include "jucebrenviklib/src/toolkit/actions/SignalDispatcherTestShared.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/Button.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/ButtonTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/ISliderTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/Slider.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using DeclarativeUI::SmartComponent;
using DeclarativeUI::testing::ErrorOf;
using DeclarativeUI::testing::Fragment;

// A row of eight 20 x 20 toggle buttons B0..B7 inside a parent P, all
// clicking on press but B7, plus a plain component N.
class ClickAndDragSelectorTest : public ::testing::Test
{
protected:
    // The buttons fill x 0 to 160 of a parent 200 wide, which leaves a strip at the right where a
    // point hits the parent but no button.
    ClickAndDragSelectorTest()
    {
        parent.setBounds(0, 0, 200, 20);
        parent.setVisible(true);
        // Create finds its parent by name in this table, so the entry must exist before a selector
        // is built.
        shared.mComponents["P"] = &parent;
        for (int i = 0; i < 8; ++i)
        {
            auto* button = new Button("B" + std::to_string(i), true);
            button->setBounds(i * 20, 0, 20, 20);
            // B7 is the one button that AddChild has to refuse; FaultyDescriptionsAreRefused
            // relies on it.
            button->SetClickOnMouseDown(i != 7);
            // Without fill or image a button is hit nowhere.
            button->SetAlphaHitTest(false);
            parent.addAndMakeVisible(button);
            parent.RegisterChild(button);
            buttons.push_back(button);
        }
    }

    // Wraps the given child elements in a selector on P. The fragment lives only for this call,
    // which is enough because the selector keeps components and no XML nodes.
    std::unique_ptr<ClickAndDragSelector> Create(const std::string& children)
    {
        const Fragment fragment(R"(<click_and_drag_selector parent-name="P">)" + children +
                                "</click_and_drag_selector>");
        return std::unique_ptr<ClickAndDragSelector>(
            ClickAndDragSelector::Create(fragment.Node("click_and_drag_selector"), "Sel", shared));
    }

    // An event of the pressed button at x of the parent.
    juce::MouseEvent Event(Button& pressed, float parentX)
    {
        // Turns a parent x into one local to the pressed button: for B2, which starts at 40, a
        // parent x of 50 becomes 10. The y of 10 is the middle of the row.
        const juce::Point<float> at(parentX - static_cast<float>(pressed.getX()), 10.0f);
        return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at,
                                juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier), 0.0f, 0.0f, 0.0f,
                                0.0f, 0.0f, &pressed, &pressed, juce::Time(), {10.0f, 10.0f}, juce::Time(), 1,
                                false);
    }

    // Gives one character per entry of buttons, in order, so the string gets shorter once a button
    // is erased from the vector.
    std::string States() const
    {
        std::string states;
        for (const Button* button : buttons)
            states += button->GetToggleState() ? '1' : '0';
        return states;
    }

    // Declared first, so that JUCE is initialised before the components are built and shut down
    // only after they are destroyed.
    juce::ScopedJuceInitialiser_GUI juceInit;
    SmartComponent parent{"P"};
    std::vector<Button*> buttons;
    testing::ActionsShared shared;
};

TEST_F(ClickAndDragSelectorTest, ButtonsPassedOverTakeThePressedState)
{
    std::string children;
    // Leaves B7 out, since its click on release would make Create throw.
    for (int i = 0; i < 7; ++i)
        children += R"(<children component="B)" + std::to_string(i) + R"("/>)";
    auto selector = Create(children);
    ASSERT_EQ(selector->GetChildren().size(), 7u);
    buttons[6]->SetToggleState(true);

    // The third button switches on as it is pressed; the drag goes over the
    // fifth and sixth, and the seventh, on already.
    Button& third = *buttons[2];
    third.mouseDown(Event(third, 50.0f));
    EXPECT_EQ(selector->GetDragValue(), 1.0f);
    // These points hit B4, B5 and B6. B3, at 60 to 80, gets no event and stays off: the selector
    // acts only where an event lands and does not fill in the path between two of them.
    for (const float x : {90.0f, 110.0f, 130.0f})
        third.mouseDrag(Event(third, x));
    third.mouseUp(Event(third, 130.0f));
    EXPECT_EQ(States(), "00101110");
    // The release has put the drag value back to its idle -1.
    EXPECT_EQ(selector->GetDragValue(), -1.0f);

    // Pressing a button that is on switches it off, and the drag with it.
    Button& sixth = *buttons[5];
    sixth.mouseDown(Event(sixth, 110.0f));
    // The points hit B4, B2 and B6, while 195 lies beyond the last button and changes nothing. The
    // drag value is 0 here, so the buttons hit are switched off.
    for (const float x : {90.0f, 50.0f, 135.0f, 195.0f})
        sixth.mouseDrag(Event(sixth, x));
    sixth.mouseUp(Event(sixth, 195.0f));
    EXPECT_EQ(States(), "00000000");

    // Drags outside the parent, or after the parent went, change nothing.
    third.mouseDown(Event(third, 50.0f));
    // No component of the parent lies at x 500, so the lookup ends without a button.
    third.mouseDrag(Event(third, 500.0f));
    // Deleting a single child makes the selector let go of the others as well. The pointer then
    // leaves the vector, because States would otherwise read a deleted button.
    delete parent.ReleaseChildByName("B0");
    buttons.erase(buttons.begin());
    third.mouseDrag(Event(third, 130.0f));
    // The string now starts at B1, so its second character is B2, switched on by the press. B6
    // under the last drag stays off.
    EXPECT_EQ(States(), "0100000");
    EXPECT_TRUE(selector->GetChildren().empty());
}

// A row of four 20 x 100 sliders S0..S3 in Q, on parameters 1..4.
TEST_F(ClickAndDragSelectorTest, ARowOfSlidersIsPressedInTurnAndReleasedOnce)
{
    // Declared before the row, so that it outlives the sliders that use its controllers.
    SliderTesting::GestureControllerGenerator generator;
    SmartComponent row("Q");
    row.setBounds(0, 0, 80, 100);
    row.setVisible(true);
    shared.mComponents["Q"] = &row;
    std::vector<SliderTesting::OpenSlider*> sliders;
    for (uint32_t i = 0; i < 4; ++i)
    {
        generator.params[i + 1] = {"P", {}, 0.25f, 0.0f, 0, {}};
        auto* slider = new SliderTesting::OpenSlider("S" + std::to_string(i), ISliderAttribute{}, &generator,
                                                     std::vector<uint32_t>{i + 1});
        slider->setBounds(static_cast<int>(i) * 20, 0, 20, 100);
        slider->mDragDistance = 100;
        row.addAndMakeVisible(slider);
        row.RegisterChild(slider);
        sliders.push_back(slider);
    }
    // The older slider kind is freed of its unbounded drag too.
    generator.params[5] = {"P", {}, 0.25f, 0.0f, 0, {}};
    // K starts at x 80, just past the right edge of the row, so the drags below cannot land on it.
    // It is there only for the check of its unbounded drag.
    auto* older = new Slider("K", SSliderAttribute{}, &generator, 5);
    older->SetClickOnMouseDown(true);
    older->setBounds(80, 0, 20, 100);
    row.addAndMakeVisible(older);
    row.RegisterChild(older);
    // Makes sure that the flag is on beforehand; otherwise the later check would pass without
    // AddChild doing anything.
    ASSERT_TRUE(older->IsUnboundedDrag());
    const Fragment fragment(R"(<click_and_drag_selector parent-name="Q"><children component="S0"/>
        <children component="S1"/><children component="S2"/><children component="S3"/>
        <children component="K"/></click_and_drag_selector>)");
    std::unique_ptr<ClickAndDragSelector> selector(
        ClickAndDragSelector::Create(fragment.Node("click_and_drag_selector"), "Sel", shared));
    for (const auto* slider : sliders)
        EXPECT_FALSE(slider->mUnboundedDrag);
    EXPECT_FALSE(older->IsUnboundedDrag());

    // Press S1, drag over S2 and S3, above the row, and back onto S1.
    SliderTesting::OpenSlider& pressed = *sliders[1];
    const juce::Point<float> down(10.0f, 50.0f);
    // Takes x in the row's coordinates and subtracts 20, where S1 starts. The press position is
    // local already: (10, 50) is (30, 50) in the row.
    const auto at = [&](float x, float y)
    {
        return SliderTesting::SliderTestEvent(pressed, x - 20.0f, y, juce::ModifierKeys::leftButtonModifier,
                                              1, down);
    };
    pressed.mouseDown(at(30.0f, 50.0f));
    EXPECT_EQ(selector->GetDragValue(), 0.25f);
    generator.calls.clear();
    // x 50 is over S2, the first target other than S1. From here S1 is driven from outside and S2
    // is pressed.
    pressed.mouseDrag(at(50.0f, 40.0f));
    EXPECT_TRUE(pressed.IsExternallyDriven());
    EXPECT_TRUE(sliders[2]->IsDragInProgress());
    // At y -30 nothing is hit, so the probe combines the pointer's x with the press's y. The point
    // (70, 50) lies on S3.
    pressed.mouseDrag(at(70.0f, -30.0f));
    EXPECT_TRUE(sliders[3]->IsDragInProgress());
    EXPECT_FALSE(sliders[0]->IsDragInProgress());
    // Back on S1, which is pressed again but not added to the visited sliders, as it receives its
    // own mouseUp next.
    pressed.mouseDrag(at(30.0f, 60.0f));
    pressed.mouseUp(at(30.0f, 60.0f));
    // Only S1 is sent a mouseUp by the test; S2 and S3 have to be released by the selector.
    for (const auto* slider : sliders)
        EXPECT_FALSE(slider->HasOpenGesture()) << slider->getName();
    EXPECT_TRUE(sliders[2]->IsTooltipEnabled());
    EXPECT_TRUE(sliders[0]->IsTooltipEnabled());
    EXPECT_EQ(selector->GetDragValue(), -1.0f);
}

// A column of two 100 x 20 horizontal sliders H0 and H1 in C: a drag that
// strays beside the column still finds the slider at its height.
TEST_F(ClickAndDragSelectorTest, AColumnOfHorizontalSlidersIsFoundBesideIt)
{
    SliderTesting::GestureControllerGenerator generator;
    SmartComponent column("C");
    // The column is twice as wide as its sliders, so a point at x 150 hits the column itself,
    // which the lookup does not accept.
    column.setBounds(0, 0, 200, 40);
    column.setVisible(true);
    shared.mComponents["C"] = &column;
    std::vector<SliderTesting::OpenSlider*> sliders;
    for (uint32_t i = 0; i < 2; ++i)
    {
        generator.params[i + 1] = {"P", {}, 0.25f, 0.0f, 0, {}};
        ISliderAttribute attributes;
        // The direction selects the probe: a horizontal slider keeps the x of the press and takes
        // the y of the pointer.
        attributes.mDirection = ISliderAttribute::DragDirection::Horizontal;
        auto* slider = new SliderTesting::OpenSlider("H" + std::to_string(i), attributes, &generator,
                                                     std::vector<uint32_t>{i + 1});
        slider->setBounds(0, static_cast<int>(i) * 20, 100, 20);
        slider->mDragDistance = 100;
        column.addAndMakeVisible(slider);
        column.RegisterChild(slider);
        sliders.push_back(slider);
    }
    const Fragment fragment(R"(<click_and_drag_selector parent-name="C"><children component="H0"/>
        <children component="H1"/></click_and_drag_selector>)");
    std::unique_ptr<ClickAndDragSelector> selector(
        ClickAndDragSelector::Create(fragment.Node("click_and_drag_selector"), "Sel", shared));
    SliderTesting::OpenSlider& pressed = *sliders[0];
    const auto at = [&](float x, float y)
    {
        return SliderTesting::SliderTestEvent(pressed, x, y, juce::ModifierKeys::leftButtonModifier, 1,
                                              {50.0f, 10.0f});
    };
    pressed.mouseDown(at(50.0f, 10.0f));
    // The pointer at (150, 30) hits no slider, but the probe at (50, 30) lies on H1, which spans y
    // 20 to 40.
    pressed.mouseDrag(at(150.0f, 30.0f));
    EXPECT_TRUE(sliders[1]->IsDragInProgress());
    pressed.mouseUp(at(150.0f, 30.0f));
    EXPECT_FALSE(sliders[1]->HasOpenGesture());
}

// A row of four 20 x 100 vertical faders F0..F3 in R, on parameters 1..4:
// F0 reversed and of five values, F3 of five values.
TEST_F(ClickAndDragSelectorTest, ARowOfFadersTakesTheValuesUnderThePointer)
{
    // Its controllers leave the presses to the sliders.
    ButtonTesting::HookedControllerGenerator generator;
    const std::vector<std::string> five{"a", "b", "c", "d", "e"};
    // F0 takes no part in the drag, so its 0.3 must still be there afterwards. It is pressed alone
    // at the end to check the stepped, reversed case.
    generator.params[1] = {"P", five, 0.3f, 0.0f, 0, {}};
    generator.params[2] = {"P", {}, 0.25f, 0.0f, 0, {}};
    generator.params[3] = {"P", {}, 0.25f, 0.0f, 0, {}};
    generator.params[4] = {"P", five, 0.25f, 0.0f, 0, {}};
    SmartComponent row("R");
    row.setBounds(0, 0, 80, 100);
    row.setVisible(true);
    shared.mComponents["R"] = &row;
    std::vector<Slider*> faders;
    for (uint32_t i = 0; i < 4; ++i)
    {
        SSliderAttribute attributes;
        attributes.style = kVerticalFader;
        attributes.styleReverse = i == 0;
        auto* fader = new Slider("F" + std::to_string(i), attributes, &generator, i + 1);
        fader->setBounds(static_cast<int>(i) * 20, 0, 20, 100);
        fader->SetClickOnMouseDown(true);
        row.addAndMakeVisible(fader);
        row.RegisterChild(fader);
        faders.push_back(fader);
    }
    const Fragment fragment(R"(<click_and_drag_selector parent-name="R"><children component="F0"/>
        <children component="F1"/><children component="F2"/><children component="F3"/></click_and_drag_selector>)");
    std::unique_ptr<ClickAndDragSelector> selector(
        ClickAndDragSelector::Create(fragment.Node("click_and_drag_selector"), "Sel", shared));
    for (const Slider* fader : faders)
        EXPECT_FALSE(fader->IsUnboundedDrag());

    // Press F1, drag over F2, over F3 above the row, and back onto F1.
    Slider& pressed = *faders[1];
    // On a fader 100 high, y 75 is a quarter of the way up, which matches the 0.25 that F1 already
    // has.
    const juce::Point<float> down(10.0f, 75.0f);
    const auto at = [&](float x, float y)
    {
        return SliderTesting::SliderTestEvent(pressed, x - 20.0f, y, juce::ModifierKeys::leftButtonModifier,
                                              1, down);
    };
    pressed.mouseDown(at(30.0f, 75.0f));
    EXPECT_EQ(selector->GetDragValue(), 0.25f);
    pressed.mouseDrag(at(50.0f, 40.0f));
    EXPECT_TRUE(pressed.IsExternallyDriven());
    EXPECT_FALSE(pressed.IsTooltipEnabled());
    // Parameter 3 belongs to F2. The fader takes the value at the pointer at once: y 40 of 100,
    // counted from the bottom, is 0.6.
    EXPECT_NEAR(generator.params[3].value, 0.6f, 1e-5f);
    pressed.mouseDrag(at(70.0f, -30.0f));
    // The pointer is above the row, so the probe at (70, 75) finds F3, and the position beyond its
    // top end gives the full value.
    EXPECT_EQ(generator.params[4].value, 1.0f) << "the row is found again above it";
    pressed.mouseDrag(at(30.0f, 60.0f));
    // F1 is pressed again at y 60 and takes 0.4, although it was the start of the gesture.
    EXPECT_NEAR(generator.params[2].value, 0.4f, 1e-5f);
    pressed.mouseUp(at(30.0f, 60.0f));
    for (const Slider* fader : faders)
        EXPECT_FALSE(fader->HasOpenGesture()) << fader->getName();
    EXPECT_EQ(generator.params[1].value, 0.3f);
    EXPECT_TRUE(pressed.IsTooltipEnabled());
    EXPECT_EQ(selector->GetDragValue(), -1.0f);

    // A stepped, reversed fader gives the value it shows: index 1 of 5, 0.25,
    // reversed.
    faders[0]->mouseDown(SliderTesting::SliderTestEvent(
        *faders[0], 10.0f, 50.0f, juce::ModifierKeys::leftButtonModifier, 2, {10.0f, 50.0f}));
    EXPECT_EQ(selector->GetDragValue(), 0.75f);
    // A press without a drag leaves the fader in charge of itself, with both flags as
    // onSmartComponentClicked sets them.
    EXPECT_FALSE(faders[0]->IsExternallyDriven());
    EXPECT_TRUE(faders[0]->IsPressedFirst());
}

// The cases cover a child without a component name, an unknown name, a button that does not click
// on press, and an unknown parent.
TEST_F(ClickAndDragSelectorTest, FaultyDescriptionsAreRefused)
{
    const std::pair<std::string, const char*> cases[] = {
        {"<children/>", "Attribute (component) required not defined"},
        {R"(<children component="Z"/>)", "Child component Z not found for ClickAndDragSelector Sel"},
        {R"(<children component="B7"/>)",
         R"(Button B7 should be istrigonmousedown="1" to be used on ClickAndDragSelector)"},
    };
    for (const auto& [children, message] : cases)
    {
        // The init capture gives the lambda a reference of its own, because C++17 does not allow a
        // structured binding to be captured directly.
        const std::string error = ErrorOf([&, &children = children] { Create(children); });
        // Looks for the message as a part of the error, so any text around it does not matter.
        EXPECT_NE(error.find(message), std::string::npos) << children << " -> " << error;
    }
    // Each test has a fresh fixture, so the Q registered by the slider test is not in this table.
    const Fragment fragment(R"(<click_and_drag_selector parent-name="Q"/>)");
    EXPECT_NE(
        ErrorOf(
            [&]
            { delete ClickAndDragSelector::Create(fragment.Node("click_and_drag_selector"), "Sel", shared); })
            .find("Parentcomponent Q not found for ClickAndDragSelector Sel"),
        std::string::npos);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
